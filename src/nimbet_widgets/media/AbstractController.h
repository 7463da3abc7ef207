#pragma once
// Connects media transport controls to something that plays media: the controls' signals become
// calls of six playback operations, and the controls follow the playback state. The media is
// opened lazily on the first play (or jump forwards) after a path was given; stopping forgets
// it, so the next play opens it again from the start.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

namespace MediaWidgets {

class ControlsWidget;

class AbstractController : public QObject {
public:
    // The controls are not owned.
    AbstractController(qint64 skipStep, ControlsWidget* controls, QObject* parent = nullptr);

    // Opens the media to show its duration; does not play.
    void setMedia(const QString& path);
    // Opens the media and plays it.
    void playMedia(const QString& path);

    const QString& mediaPath() const { return m_mediaPath; }
    bool isLoadPending() const { return m_loadPending; }
    bool isPositionGrabbed() const { return m_positionGrabbed; }
    ControlsWidget* controls() const { return m_controls; }

protected:
    // The duration in milliseconds, 0 when the media cannot be opened.
    virtual qint64 openMedia(const QString& path) = 0;
    // Stops and releases the media.
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void play() = 0;
    // To ms, or by ms (negative: backwards) when relative.
    virtual void seek(qint64 ms, bool relative) = 0;
    virtual bool isPlaying() = 0;

    // The subclass reports the position to show, and the end of the media.
    void reportPosition(int ms);
    void mediaFinished();

    // At the end of the media, start again instead of pausing.
    bool loop = false;

private:
    void open();
    void loadIfPending();

    void onPositionGrabbed();
    void onPositionMoved(int ms);
    void onPositionReleased();
    void onPlayClicked();
    void onPauseClicked();
    void onStopped();
    void onSkipForwards();
    void onSkipBackwards();

    QPointer<ControlsWidget> m_controls;
    QString m_mediaPath;
    bool m_loadPending = true;
    bool m_positionGrabbed = false;
    bool m_resumeAfterGrab = false;
    qint64 m_skipStep;
};

} // namespace MediaWidgets
