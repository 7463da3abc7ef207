#pragma once
// A frame holding one widget whose size hint moves smoothly to the widget's whenever that changes
// by more than a few pixels, so that a window or popover holding it grows and shrinks gradually.

#include <QtCore/QEasingCurve>
#include <QtWidgets/QFrame>

class QPropertyAnimation;

class SmoothResizingContainer : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QSize currentSizeHint READ sizeHint WRITE setCurrentSizeHint)
public:
    explicit SmoothResizingContainer(QWidget* parent = nullptr);
    ~SmoothResizingContainer() override;

    void setWidget(QWidget* widget);
    QWidget* widget() const { return m_widget; }
    void clearWidget();
    void setAnimationDuration(int milliseconds);
    int animationDuration() const { return m_animationDuration; }
    void setEasingCurve(QEasingCurve::Type type);
    void setCurrentSizeHint(const QSize& size);
    QSize targetSizeHint() const { return m_targetSizeHint; }
    QPropertyAnimation* sizeAnimation() const { return m_sizeAnimation; }
    // Moves the reported hint to the widget's, animated when smooth and the change is large.
    void updateTargetSize(bool smooth);

    QSize sizeHint() const override;
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void fitWidget(const QSize& hint);
    void forgetWidget();

    QWidget* m_widget = nullptr;
    int m_animationDuration = 200;
    QSize m_currentSizeHint{-1, -1};
    QSize m_targetSizeHint{-1, -1};
    QPropertyAnimation* m_sizeAnimation;
};
