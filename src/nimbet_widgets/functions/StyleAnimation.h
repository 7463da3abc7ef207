#pragma once
// Time-based effects drawn by a widget style, such as the moving bar of a busy progress bar. The
// animation does not paint: on each tick it sends its target a style-animation update event, and
// the style repaints the target reading the animation's current step.

#include <QtCore/QAbstractAnimation>
#include <QtCore/QTime>

class StyleAnimation : public QAbstractAnimation {
    Q_OBJECT
public:
    explicit StyleAnimation(QObject* target);

    QObject* target() const { return parent(); }
    int duration() const override { return m_duration; }
    void setDuration(int duration) { m_duration = duration; }
    int delay() const { return m_delay; }
    void setDelay(int delay) { m_delay = delay; }
    QTime startTime() const { return m_startTime; }
    void setStartTime(const QTime& time) { m_startTime = time; }
    void updateTarget();

    virtual bool isUpdateNeeded() const;

protected:
    void updateCurrentTime(int time) override;

private:
    int m_delay = 0;
    int m_duration = -1;
    QTime m_startTime;
};

class ProgressStyleAnimation : public StyleAnimation {
    Q_OBJECT
public:
    ProgressStyleAnimation(int speed, QObject* target);

    int speed() const { return m_speed; }
    void setSpeed(int speed) { m_speed = speed; }
    int animationStep() const;
    // A triangle wave between 0 and width: the offset of the moving bar in a busy progress bar.
    int progressStep(int width) const;

    bool isUpdateNeeded() const override;

private:
    int m_speed;
    mutable int m_step = -1;
};
