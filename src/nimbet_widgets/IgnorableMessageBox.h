#pragma once
// A window-modal question whose asking the user can switch off: a bold message line, an
// informative line, the check box "Don't show this again" and a row of buttons. The box stores
// nothing; the caller reads the check box after exec and records the choice.
//
// exec answers with the pressed button: a standard button gives its QDialogButtonBox value, a
// text button its position among the text buttons (0 for the first). Closing the box without a
// button gives the value of its standard reject button (Cancel, ...), or -1 without one.

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>

#include <memory>

class QCheckBox;
class QEventLoop;
class QLabel;
class QPushButton;

class IgnorableMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit IgnorableMessageBox(QWidget* parent = nullptr);
    ~IgnorableMessageBox() override;

    void setText(const QString& text);
    void setInformativeText(const QString& text);
    QPushButton* addStandardButton(QDialogButtonBox::StandardButton button);
    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role);
    bool isIgnoreChecked() const;

    QCheckBox* ignoreCheckBox() const;
    QDialogButtonBox* buttonBox() const;
    QAbstractButton* clickedButton() const { return m_clickedButton; }

public slots:
    // Shows the box and waits in a local event loop until a button is pressed or it is closed.
    int exec() override;
    void buttonClicked(QAbstractButton* button);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Form;

    int codeOf(QAbstractButton* button) const;

    QList<QAbstractButton*> m_customButtons;
    QAbstractButton* m_clickedButton = nullptr;
    QEventLoop* m_eventLoop = nullptr;
    bool m_noButtonsYet = true;
    std::unique_ptr<Form> m_form;
};
