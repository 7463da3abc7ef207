#pragma once
// Media transport controls: play/pause, jump backwards and forwards, an optional stop button, a
// position slider in milliseconds and a time label. The controls only report what the user does;
// a controller drives the media and tells the controls what to show.

#include <QtWidgets/QWidget>

class QAbstractSlider;
class QLabel;
class QToolButton;

namespace MediaWidgets {

class ControlsWidget : public QWidget {
    Q_OBJECT
public:
    enum State { Stopped = 0, Paused = 1, Playing = 2 };

    explicit ControlsWidget(QWidget* parent = nullptr, bool withStopButton = true);

    int state() const { return m_state; }
    // Set while the user drags the position slider.
    bool isPositionGrabbed() const { return m_positionGrabbed; }

    QAbstractSlider* positionSlider() const { return m_slider; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QToolButton* playPauseButton() const { return m_playPause; }
    QToolButton* skipForwardsButton() const { return m_skipForwards; }
    QToolButton* skipBackwardsButton() const { return m_skipBackwards; }
    QToolButton* stopButton() const { return m_stop; }

    // Stopped at position 0, with the slider range 0..milliseconds.
    void setDuration(int milliseconds);
    // Moves the slider unless the user holds it or the controls are stopped; the time label
    // follows in every case.
    void setPosition(int milliseconds);
    void setPlaying();
    void setPaused();
    void updateButtons();

signals:
    void positionControlGrabbed();
    void positionControlMoved(int milliseconds);
    void positionControlReleased();
    void playClicked();
    void pauseClicked();
    void stopped();
    void skipForwards();
    void skipBackwards();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTime(int milliseconds);

    int m_state = Stopped;
    bool m_positionGrabbed = false;
    QAbstractSlider* m_slider;
    QLabel* m_timeLabel;
    QToolButton* m_playPause;
    QToolButton* m_skipForwards;
    QToolButton* m_skipBackwards;
    QToolButton* m_stop = nullptr;
};

} // namespace MediaWidgets
