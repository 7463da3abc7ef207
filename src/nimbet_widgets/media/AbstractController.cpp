#include "nimbet_widgets/media/AbstractController.h"

#include "nimbet_widgets/media/ControlsWidget.h"

#include <algorithm>
#include <limits>

namespace MediaWidgets {

namespace {

int sliderMilliseconds(qint64 ms)
{
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

} // namespace

AbstractController::AbstractController(qint64 skipStep, ControlsWidget* controls, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_skipStep(skipStep)
{
    if (!controls)
        return;
    connect(controls, &ControlsWidget::positionControlGrabbed, this, [this] { onPositionGrabbed(); });
    connect(controls, &ControlsWidget::positionControlMoved, this, [this](int ms) { onPositionMoved(ms); });
    connect(controls, &ControlsWidget::positionControlReleased, this, [this] { onPositionReleased(); });
    connect(controls, &ControlsWidget::playClicked, this, [this] { onPlayClicked(); });
    connect(controls, &ControlsWidget::pauseClicked, this, [this] { onPauseClicked(); });
    connect(controls, &ControlsWidget::stopped, this, [this] { onStopped(); });
    connect(controls, &ControlsWidget::skipForwards, this, [this] { onSkipForwards(); });
    connect(controls, &ControlsWidget::skipBackwards, this, [this] { onSkipBackwards(); });
}

void AbstractController::setMedia(const QString& path)
{
    m_mediaPath = path;
    const qint64 duration = openMedia(path);
    if (m_controls)
        m_controls->setDuration(sliderMilliseconds(duration));
}

void AbstractController::playMedia(const QString& path)
{
    m_loadPending = false;
    m_mediaPath = path;
    open();
}

// Media that cannot be opened leaves the controls stopped at 0: showing "playing" there would
// offer a pause for something that never started.
void AbstractController::open()
{
    const qint64 duration = openMedia(m_mediaPath);
    if (duration != 0) {
        if (m_controls)
            m_controls->setDuration(sliderMilliseconds(duration));
        play();
        if (m_controls)
            m_controls->setPlaying();
    } else if (m_controls) {
        m_controls->setDuration(0);
    }
}

void AbstractController::loadIfPending()
{
    m_loadPending = false;
    open();
}

void AbstractController::reportPosition(int ms)
{
    if (m_controls)
        m_controls->setPosition(ms);
}

void AbstractController::mediaFinished()
{
    if (m_positionGrabbed)
        return;
    seek(0, false);
    if (loop) {
        play();
    } else {
        pause();
        if (m_controls)
            m_controls->setPaused();
    }
}

void AbstractController::onPositionGrabbed()
{
    m_resumeAfterGrab = isPlaying();
    if (m_resumeAfterGrab)
        pause();
    m_positionGrabbed = true;
}

void AbstractController::onPositionMoved(int ms) { seek(ms, false); }

void AbstractController::onPositionReleased()
{
    if (m_resumeAfterGrab)
        play();
    m_positionGrabbed = false;
}

void AbstractController::onPlayClicked()
{
    if (m_loadPending && !m_mediaPath.isEmpty())
        loadIfPending();
    else
        play();
}

void AbstractController::onPauseClicked()
{
    pause();
    if (m_controls)
        m_controls->setPaused();
}

void AbstractController::onStopped()
{
    m_loadPending = true;
    if (m_controls)
        m_controls->setDuration(0);
    stop();
}

void AbstractController::onSkipForwards()
{
    if (m_loadPending && !m_mediaPath.isEmpty())
        loadIfPending();
    seek(m_skipStep, true);
}

void AbstractController::onSkipBackwards() { seek(-m_skipStep, true); }

} // namespace MediaWidgets
