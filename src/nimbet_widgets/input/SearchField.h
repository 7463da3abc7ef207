#pragma once
// The kit's search line: a magnifier inside the left edge, the placeholder "Search", a clear
// button, Escape to clear, and Up and Down reported as signals so a list beside it can be driven
// from the keyboard. Undo and Redo shortcuts stay the application's.

#include <QtGui/QPixmap>
#include <QtWidgets/QLineEdit>

class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

signals:
    void upPressed();
    void downPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadIcon();
    int frameWidth() const;

    QPixmap m_icon;
};
