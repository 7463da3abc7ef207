#pragma once
// A property animation that moves one property of one object from its start value to its end
// value and back once per period, without a clock of its own: every running animation of one
// period is driven by one shared timeline, so all of them move in phase however late each one
// started (the blinking controls of a touch-interface page blink together). A stopped animation
// writes its off value to the property. GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QVariant>

class QTimeLine;

class SyncPropertyAnimation : public QObject {
    Q_OBJECT
public:
    // Frames of the shared timelines per period: up to the end value and back.
    static constexpr int LastFrame = 511;

    explicit SyncPropertyAnimation(QObject* parent = nullptr);
    ~SyncPropertyAnimation() override;

    // Target, property name, start and end values and easing are set here directly.
    QPropertyAnimation* animation() const { return m_animation; }

    bool isRunning() const;
    void setRunning(bool running);
    int period() const { return m_animation->duration(); }
    // Keeps a running animation running, in phase with the others of the new period.
    void setPeriod(int milliseconds);
    QVariant offValue() const { return m_offValue; }
    // Written at once when stopped, otherwise at the next stop.
    void setOffValue(const QVariant& value);
    void applyValueIfRunning(const QVariant& value);

    // The animation time of a timeline frame: up to the period at the middle frame, back to 0 at
    // the last one.
    static int timeForFrame(int period, int frame);
    // The shared timeline of the period, null when no animation of that period runs.
    static QTimeLine* sharedTimeLine(int period);
    static int sharedTimeLineCount();

public slots:
    void frameChanged(int frame);

private:
    void attach();
    void detach();
    void writeProperty(const QVariant& value) const;

    QPropertyAnimation* m_animation;
    QVariant m_offValue;
    bool m_attached = false;
};
