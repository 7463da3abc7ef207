#pragma once
// The find bar of the source view: a find field, three option toggles, "Find" and
// "Find Previous". It searches nothing itself: it emits find with the text and the options, and
// its owner searches and reports back with setNotFound.

#include <QtWidgets/QToolBar>

class QAction;
class QComboBox;

class FindTextToolBar : public QToolBar {
    Q_OBJECT

public:
    enum Flag {
        MatchCase = 1,
        WholeWord = 2,
        RegularExpression = 4,
        Backward = 8,    // sent by "Find Previous"
        Incremental = 16, // the text or an option changed: search again from the current match's start
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit FindTextToolBar(QWidget* parent = nullptr);
    ~FindTextToolBar() override;

    // When true, every change of the find field's text emits find.
    bool findAsYouType = false;

    Flags flags() const;
    QString text() const;
    // Puts the text into the field, focuses it and selects all of it.
    void setText(const QString& text);
    // Shows the field's text in red while nothing is found.
    void setNotFound(bool notFound);
    void showPopup();

    QComboBox* findField() const { return m_field; }
    QAction* matchCaseAction() const { return m_matchCase; }
    QAction* wholeWordAction() const { return m_wholeWord; }
    QAction* regularExpressionAction() const { return m_regularExpression; }
    QAction* findAction() const { return m_find; }
    QAction* findPreviousAction() const { return m_findPrevious; }

signals:
    void find(const QString& text, FindTextToolBar::Flags flags);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void textChanged();
    void optionToggled();

    QComboBox* m_field = nullptr;
    QAction* m_matchCase = nullptr;
    QAction* m_wholeWord = nullptr;
    QAction* m_regularExpression = nullptr;
    QAction* m_find = nullptr;
    QAction* m_findPrevious = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FindTextToolBar::Flags)
