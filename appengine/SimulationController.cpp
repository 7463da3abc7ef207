#include "appengine/SimulationController.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/SetSimulationAudioEnabledCommand.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/GuiFeature.h"
#include "model/ProjectProperties.h"
#include "playback/Metronome.h"
#include "playback/PlaybackAPI.h"
#include "programming/Timeline.h"
#include "programming/TimelineEl.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QWidget>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcSimulation, "orchelin.simulation")

constexpr qint32 DefaultFade = 0x7FFFFFFF;
constexpr qint64 NsPerMs = 1000000;
constexpr qint64 SyncTolerance = 100000000;
// The usage tracker's key of the simulation audio target (kind, then the id big-endian).
constexpr quint64 SimulationAudioTarget =
    quint64(RowKind::AudioOutput) | quint64(TimelineEl::SimulationAudio >> 8) << 8 | quint64(TimelineEl::SimulationAudio & 0xFF) << 16;

QString tr(const char* text)
{
    return QCoreApplication::translate("SimulationController", text);
}

QAction* makeAction(QObject* parent, const char* text, const char* icon, const char* tip,
                    const QKeySequence& shortcut = {})
{
    auto* action = new QAction(tr(text), parent);
    if (icon)
        action->setIcon(QIcon(QString::fromLatin1(icon)));
    QString toolTip = tr(tip);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setAutoRepeat(false);
        toolTip += QStringLiteral("   ") + shortcut.toString(QKeySequence::NativeText);
    }
    action->setToolTip(toolTip);
    return action;
}

Archive::ConstObjectPtr<Timeline> timelineObject(qint32 id)
{
    if (id < 0 || !Archive::databaseExists())
        return {};
    return Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, Archive::ObjectId(id)));
}

} // namespace

SimulationController::Engine SimulationController::playbackEngine()
{
    Engine e;
    e.freeze = [] { PlaybackAPI::halt(); };
    e.unfreeze = [] { PlaybackAPI::unhalt(); };
    e.isFrozen = [] { return PlaybackAPI::isHalted(); };
    e.synchronise = [] { PlaybackAPI::sync(); };
    e.startProject = [] { PlaybackAPI::startSimulation(); };
    e.startTimeline = [](qint32 id, qint32 fade) { PlaybackAPI::startTimelineAndWait(id, fade); };
    e.setPaused = [](bool paused) { PlaybackAPI::setClockPaused(paused); };
    e.reset = [](bool wait) { PlaybackAPI::resetSimulation(wait); };
    e.jump = [](qint32 id, qint32 ticks) { PlaybackAPI::jumpClock(id, ticks); };
    e.setRate = [](qint32 rate) { PlaybackAPI::setClockRate(rate); };
    e.setTimeSourceMode = [](qint32 mode) { PlaybackAPI::setTimeSourceMode(mode); };
    e.setTimelineMode = [](bool on) { PlaybackAPI::setSingleTimelineMode(on); };
    e.setAudioMuted = [](bool muted) { PlaybackAPI::setAudioMuted(muted); };
    e.currentTime = [] { return PlaybackAPI::currentTime(); };
    e.playbackTime = [](qint32 id) { return PlaybackAPI::timelinePosition(id); };
    e.isPlaybackRunning = [](qint32 id) { return PlaybackAPI::isTimelineRunningOrActive(id); };
    e.hasPlaybackFinished = [](qint32 id) { return !PlaybackAPI::isTimelineRunningOrActive(id); };
    // Released and still on stage: its fade-out is still running.
    e.isPlaybackOutputChanging = [](qint32 id) {
        return PlaybackAPI::isTimelineReleased(id) && PlaybackAPI::isTimelineOnstage(id);
    };
    return e;
}

SimulationController::SimulationController(GuiFeaturesManager& features, Engine engine, QObject* parent)
    : QObject(parent), GuiFeatureListener(features), m_engine(std::move(engine)),
      m_abLoop(std::make_unique<TimelineAbLoop>()), m_metronome(std::make_unique<Metronome>())
{
    watchFeature(GuiFeature::TimelineAudio, true);
    m_freezeTimer.setInterval(1000);
    m_tickTimer.setInterval(100);
    connect(&m_freezeTimer, &QTimer::timeout, this, &SimulationController::freezeCheck);
    connect(&m_tickTimer, &QTimer::timeout, this, &SimulationController::tick);

    m_timelineStart = makeAction(this, "Start", "vlmr:/icons/simulate_play.svg", "Start/pause simulation",
                                 QKeySequence(Qt::Key_Space));
    m_timelineRewind = makeAction(this, "Rewind", "vlmr:/icons/simulate_bck.svg", "Jump simulation back");
    m_timelineForward = makeAction(this, "Forward", "vlmr:/icons/simulate_fwd.svg", "Jump simulation forward");
    m_timelineStop = makeAction(this, "Stop", "vlmr:/icons/simulate_stop.svg", "Stop simulation");
    m_simulateStart = makeAction(this, "Start", "vlmr:/icons/simulate_play.svg", "Start/pause simulation",
                                 QKeySequence(Qt::Key_Space));
    m_simulateRewind = makeAction(this, "Rewind", "vlmr:/icons/simulate_bck.svg", "Jump simulation back");
    m_simulateForward = makeAction(this, "Forward", "vlmr:/icons/simulate_fwd.svg", "Jump simulation forward");
    m_simulateStop = makeAction(this, "Stop", "vlmr:/icons/simulate_stop.svg", "Stop simulation",
                                QKeySequence(Qt::Key_Escape));
    m_audioAction = makeAction(this, "Enable simulation audio", nullptr, "Add a timeline row for simulation audio");
    m_audioAction->setCheckable(true);
    m_metronomeAction = makeAction(this, "Metronome", "vlmr:/icons/metronome.svg",
                                   "Toggle output of metronome ticks on music timelines");
    m_metronomeAction->setCheckable(true);
    m_muteAction = makeAction(this, "Mute simulation audio", "vlmr:/icons/mute.svg", "Mute simulation audio");
    m_muteAction->setCheckable(true);

    connect(m_timelineStart, &QAction::triggered, this, [this] {
        if (m_simulatingProject)
            simulateTimeline();
        toggleStartPause();
    });
    connect(m_simulateStart, &QAction::triggered, this, &SimulationController::toggleStartPause);
    for (QAction* a : {m_timelineRewind, m_simulateRewind})
        connect(a, &QAction::triggered, this, &SimulationController::jumpBackward);
    for (QAction* a : {m_timelineForward, m_simulateForward})
        connect(a, &QAction::triggered, this, &SimulationController::jumpForward);
    for (QAction* a : {m_timelineStop, m_simulateStop})
        connect(a, &QAction::triggered, this, &SimulationController::reset);
    connect(m_audioAction, &QAction::toggled, this, &SimulationController::onAudioToggled);
    connect(m_metronomeAction, &QAction::toggled, this, [this] { applyMetronomeRule(); });
    connect(m_muteAction, &QAction::toggled, this, &SimulationController::setAudioMuted);
    updateMetronome();
    applyLoopRule();
}

SimulationController::~SimulationController()
{
    m_metronome->stop();
}

// ---- Queries

SimulationController::millisecs SimulationController::currentTime() const
{
    if (!m_running)
        return NoTime;
    if (m_simulatingProject) {
        const qint64 ms = m_engine.currentTime() * 10;
        return ms >= NoTime ? NoTime - 1 : millisecs(ms);
    }
    if (m_timelineId >= 0 && m_engine.isPlaybackRunning(m_timelineId))
        return m_engine.playbackTime(m_timelineId);
    return NoTime;
}

int SimulationController::timecodeFrameRate() const
{
    if (m_simulatingProject)
        return 0;
    const auto timeline = timelineObject(m_timelineId);
    return timeline ? timeline->getTimecodeFrameRate() : 0;
}

// ---- Transport

void SimulationController::ioNotice(const char* what, const std::function<void()>& notice) const
{
    // Without a running IO module runtime there is nobody to tell; that is no reason to stop.
    if (!m_ioModules || !notice) {
        qCDebug(lcSimulation) << "no IO module runtime: skipping" << what;
        return;
    }
    notice();
}

void SimulationController::start()
{
    if (!m_running)
        toggleStartPause();
}

void SimulationController::toggleStartPause()
{
    if (m_paused) {
        if (!m_running) {
            if (!m_simulatingProject && m_timelineId < 0)
                return;
            if (m_holdCount == 0) {
                m_engine.unfreeze();
                m_engine.synchronise();
                m_engineReleased = true;
            }
            if (m_simulatingProject) {
                ioNotice("simulationStarted", m_ioModules ? m_ioModules->simulationStarted : nullptr);
                m_engine.startProject();
            } else {
                m_engine.startTimeline(m_timelineId, DefaultFade);
            }
            m_freezeTimer.stop();
            m_running = true;
        }
        m_paused = false;
        m_engine.setPaused(false);
        if (m_simulatingProject && m_ioModules && m_ioModules->simulationResumed)
            m_ioModules->simulationResumed(true);
        showStarts(true);
        stateChange(true);
        return;
    }
    m_engine.setPaused(true);
    if (m_simulatingProject && m_ioModules && m_ioModules->simulationPaused)
        m_ioModules->simulationPaused(true);
    m_paused = true;
    showStarts(false);
    stateChange(false);
}

void SimulationController::reset()
{
    m_engine.reset(m_holdCount == 0);
    if (m_holdCount == 0) {
        m_engine.freeze();
        m_engineReleased = false;
    }
    if (m_running && m_simulatingProject) {
        if (m_ioModules && m_ioModules->simulationPaused)
            m_ioModules->simulationPaused(true);
        ioNotice("simulationStopped", m_ioModules ? m_ioModules->simulationStopped : nullptr);
    }
    m_running = false;
    m_paused = true;
    m_freezeTimer.stop();
    showStarts(false);
    stateChange(false);
    emit simulationTimeChanged(NoTime);
}

void SimulationController::showStart(QAction* action, bool playing)
{
    action->setText(playing ? tr("Pause") : tr("Start"));
    action->setIcon(QIcon(playing ? QStringLiteral("vlmr:/icons/simulate_pause.svg")
                                  : QStringLiteral("vlmr:/icons/simulate_play.svg")));
}

void SimulationController::showStarts(bool playing)
{
    showStart(m_simulateStart, playing);
    if (!m_simulatingProject)
        showStart(m_timelineStart, playing);
}

void SimulationController::stateChange(bool running)
{
    emit stateChanged(running);
    if (running)
        m_tickTimer.start();
    else
        m_tickTimer.stop();
    applyMetronomeRule();
}

void SimulationController::tick()
{
    if (m_running && !m_simulatingProject && !m_engine.isPlaybackRunning(m_timelineId)) {
        // The timeline ended by itself.
        m_running = false;
        m_paused = true;
        if (m_engineReleased && m_holdCount == 0)
            m_freezeTimer.start();
        showStart(m_simulateStart, false);
        showStart(m_timelineStart, false);
        stateChange(false);
    }
    const millisecs t = currentTime();
    // No time is never a position for the metronome.
    if (t != NoTime)
        m_metronome->synchronise(qint64(t) * NsPerMs, SyncTolerance);
    emit simulationTimeChanged(t);
}

void SimulationController::freezeCheck()
{
    if (m_timelineId < 0) {
        m_freezeTimer.stop();
        return;
    }
    if (m_engine.hasPlaybackFinished(m_timelineId) && !m_engine.isPlaybackOutputChanging(m_timelineId)) {
        m_engine.freeze();
        m_engineReleased = false;
        m_freezeTimer.stop();
    }
}

void SimulationController::jump(qint32 ticks)
{
    m_engine.jump(m_timelineId, ticks);
    emit simulationTimeChanged(currentTime());
}

void SimulationController::jumpBackward()
{
    jump(-JumpTicks);
}

void SimulationController::jumpForward()
{
    jump(JumpTicks);
}

void SimulationController::setSimulationTime(millisecs t)
{
    const millisecs now = m_timelineId >= 0 ? m_engine.playbackTime(m_timelineId) : 0;
    jump(qint32((qint64(t) - qint64(now)) / 10));
}

void SimulationController::setViewerPaused(bool paused)
{
    m_engine.setPaused(paused);
    if (paused) {
        m_viewerPaused = !m_paused;
    } else {
        if (!m_running)
            reset();
        m_viewerPaused = false;
    }
    applyMetronomeRule();
}

void SimulationController::setRate(float rate)
{
    if (rate == m_rate)
        return;
    m_rate = rate;
    m_engine.setRate(qint32(std::floor(double(rate) * 65536.0 + 0.5)));
    applyMetronomeRule();
}

void SimulationController::setTimeSourceMode(qint32 mode)
{
    if (mode == m_timeSourceMode)
        return;
    m_timeSourceMode = mode;
    reset();
    m_engine.setTimeSourceMode(mode);
    applyLoopRule();
}

void SimulationController::setSimulatingProject(bool project)
{
    if (project == m_simulatingProject)
        return;
    reset();
    m_simulatingProject = project;
    m_engine.setTimelineMode(!project);
    for (QAction* a : {m_timelineRewind, m_timelineForward, m_timelineStop})
        a->setEnabled(!project);
    m_abLoop->setTimeline(project ? -1 : m_timelineId);
    applyLoopRule();
    emit simulatingProject(project);
}

void SimulationController::selectTimeline(qint32 timelineId)
{
    if (timelineId < 0)
        timelineId = -1;
    if (timelineId == m_timelineId)
        return;
    m_timelineId = timelineId;
    if (!m_simulatingProject)
        reset();
    m_abLoop->setTimeline(m_simulatingProject ? -1 : m_timelineId);
    applyLoopRule();
    updateMetronome();
}

void SimulationController::setEngineHeld(bool held)
{
    const qint32 before = m_holdCount;
    m_holdCount = std::max(0, m_holdCount + (held ? 1 : -1));
    if (m_running)
        return;
    if (before == 0 && m_holdCount > 0) {
        m_freezeTimer.stop();
        m_engine.unfreeze();
        m_engine.setPaused(false);
        m_engineReleased = true;
    } else if (before > 0 && m_holdCount == 0) {
        m_engine.synchronise();
        m_engine.freeze();
        m_engine.setPaused(true);
        m_engineReleased = false;
    }
}

void SimulationController::setAudioMuted(bool muted)
{
    m_engine.setAudioMuted(muted);
}

void SimulationController::addTimelineActions(QWidget* toolBar)
{
    if (!toolBar)
        return;
    toolBar->addAction(m_timelineStart);
    toolBar->addAction(m_timelineRewind);
    toolBar->addAction(m_timelineForward);
    toolBar->addAction(m_timelineStop);
    toolBar->addAction(m_abLoop->action());
    auto* separator = new QAction(toolBar);
    separator->setSeparator(true);
    toolBar->addAction(separator);
    toolBar->addAction(m_muteAction);
    toolBar->addAction(m_metronomeAction);
}

// ---- Loop and metronome

void SimulationController::applyLoopRule()
{
    // The time-source conditions need the timecode and audio bus states, which the engine's
    // time-source table owns; with the default clock the loop follows the timeline only.
    const bool disabled = m_simulatingProject || !timelineObject(m_timelineId);
    m_abLoop->setLoopDisabled(disabled);
}

void SimulationController::updateMetronome()
{
    const auto timeline = timelineObject(m_timelineId);
    if (timeline && (timeline->options().flags & TimelineOptions::MusicEnabled)) {
        m_metronome->setTempo(timeline->options().tempo);
        m_metronome->setTimeSignature(quint16(timeline->options().beatUnit) << 8 | timeline->options().beatsPerBar);
        m_metronomeAction->setEnabled(true);
    } else {
        m_metronomeAction->setEnabled(false);
        QSignalBlocker block(m_metronomeAction);
        m_metronomeAction->setChecked(false);
    }
    applyMetronomeRule();
}

void SimulationController::applyMetronomeRule()
{
    if (!m_simulatingProject && m_metronomeAction->isChecked() && m_running && !m_paused && !m_viewerPaused
        && m_rate == 1.0f) {
        const millisecs t = m_engine.isPlaybackRunning(m_timelineId) ? m_engine.playbackTime(m_timelineId) : NoTime;
        // A playback that is not running has no position to start from.
        if (t != NoTime) {
            m_metronome->start(qint64(t) * NsPerMs);
            return;
        }
    }
    m_metronome->stop();
}

// ---- Simulation audio

void SimulationController::onAudioToggled(bool checked)
{
    // A refused command (the project already has the value) is deleted unpushed.
    UndoController::instance().push(new SetSimulationAudioEnabledCommand(checked));
}

void SimulationController::guiFeaturesChanged()
{
    m_muteAction->setVisible(isFeatureEnabled(GuiFeature::TimelineAudio));
    m_audioAction->setVisible(!isFeatureDisabled(GuiFeature::TimelineAudio));
}

void SimulationController::onProjectPropertiesChanged()
{
    const Archive::ConstObjectPtr<ProjectProperties> properties(Archive::getObject(0, 0));
    QSignalBlocker block(m_audioAction);
    m_audioAction->setChecked(properties && properties->isSimulationAudioEnabled());
}

void SimulationController::onTimelineUsageChanged()
{
    m_audioAction->setEnabled(UsageTracker::timelineUsers(SimulationAudioTarget).empty());
}

void SimulationController::onTimelinesChanged()
{
    m_abLoop->refreshRegion();
    applyLoopRule();
    updateMetronome();
}

void SimulationController::onTimeSourceStateChanged(qint32 source, bool active)
{
    if (m_timeSourceMode != 1 || m_timelineId < 0)
        return;
    const auto timeline = timelineObject(m_timelineId);
    if (timeline && qint32(timeline->options().timeSource) == source)
        m_abLoop->setLoopDisabled(active);
}

// ---- Lifecycle

void SimulationController::activate()
{
    QSignalBlocker block(this);
    m_engine.setTimelineMode(true);
    setTimeSourceMode(0);
    setAudioMuted(m_muteAction->isChecked());
    onProjectPropertiesChanged();
    onTimelineUsageChanged();
    guiFeaturesChanged();
}

void SimulationController::deactivate()
{
    if (m_timelineId >= 0) {
        m_timelineId = -1;
        if (!m_simulatingProject)
            reset();
        applyLoopRule();
        updateMetronome();
    }
}

// ---- A/B loop

TimelineAbLoop::TimelineAbLoop(QObject* parent)
    : QObject(parent), m_action(new QAction(QCoreApplication::translate("TimelineAbLoop", "A/B loop"), this))
{
    m_action->setCheckable(true);
}

void TimelineAbLoop::setLoopDisabled(bool disabled)
{
    m_action->setEnabled(!disabled);
    if (disabled)
        m_action->setChecked(false);
}

bool TimelineAbLoop::isLoopDisabled() const
{
    return !m_action->isEnabled();
}
