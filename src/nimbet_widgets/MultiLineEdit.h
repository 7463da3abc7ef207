#pragma once
// A small plain-text editor for a text of a few lines that floats over another widget (an item
// view's inline editor, for instance). Return or losing the focus ends editing. With autoResize
// on it grows and shrinks vertically with its text between two limits in its parent's
// coordinates, starting at a preferred top edge and moving up when the text would not fit below.

#include <QtWidgets/QPlainTextEdit>

class MultiLineEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MultiLineEdit(const QString& text, QWidget* parent = nullptr);
    explicit MultiLineEdit(QWidget* parent = nullptr);
    ~MultiLineEdit() override;

    // Set by the owner, followed by updateSize.
    bool autoResize = false;
    int topLimit = 0;     // highest top edge
    int bottomLimit = 100; // lowest bottom edge (last pixel row)
    int anchorTop = 0;    // preferred top edge

    void updateSize();

public slots:
    void onTextChanged();

signals:
    void editingFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect textBoundingRect() const;
    void applySize();
};
