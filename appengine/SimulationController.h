#pragma once
// The transport of the workstation simulation: starts, pauses, stops, jumps and rates the
// simulation of the whole project or of the timeline open in the timeline view, reports the
// simulation time, drives the metronome on music timelines, offers the simulation-audio switch,
// freezes the playback engine while nothing needs it and keeps it running while a live editor
// holds it. It reaches the engine only through its control functions (Engine below; by default
// the engine's facade). GUI thread only; one instance per process.

#include "appengine/GuiFeaturesManager.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

class Metronome;
class QAction;
class QWidget;
class TimelineAbLoop;

class SimulationController : public QObject, public GuiFeatureListener {
    Q_OBJECT
public:
    using millisecs = qint32;
    static constexpr millisecs NoTime = 0x7FFFFFFF;
    static constexpr qint32 JumpTicks = 1000; // 10 s

    // The engine control functions the controller uses. "Wait" calls return after the engine
    // has run two more frames.
    struct Engine {
        std::function<void()> freeze, unfreeze;
        std::function<bool()> isFrozen;
        std::function<void()> synchronise;                 // wait
        std::function<void()> startProject;                // wait
        std::function<void(qint32 timeline, qint32 fade)> startTimeline;
        std::function<void(bool paused)> setPaused;
        std::function<void(bool wait)> reset;
        std::function<void(qint32 timeline, qint32 ticks)> jump; // wait
        std::function<void(qint32 rate)> setRate;          // 16.16
        std::function<void(qint32 mode)> setTimeSourceMode;
        std::function<void(bool timelineMode)> setTimelineMode;
        std::function<void(bool muted)> setAudioMuted;
        std::function<qint64()> currentTime;               // ticks of 10 ms
        std::function<millisecs(qint32 timeline)> playbackTime;
        std::function<bool(qint32 timeline)> isPlaybackRunning;
        std::function<bool(qint32 timeline)> hasPlaybackFinished;
        std::function<bool(qint32 timeline)> isPlaybackOutputChanging;
    };
    static Engine playbackEngine();

    // The IO module runtime's simulation notices; absent while no runtime runs.
    struct IoModuleRuntime {
        std::function<void()> simulationStarted, simulationStopped;
        std::function<void(bool)> simulationResumed, simulationPaused;
    };

    explicit SimulationController(GuiFeaturesManager& features, Engine engine = playbackEngine(),
                                  QObject* parent = nullptr);
    ~SimulationController() override;

    void setIoModuleRuntime(std::shared_ptr<IoModuleRuntime> runtime) { m_ioModules = std::move(runtime); }
    // The metronome's own time base (tests); by default the steady clock.
    Metronome& metronome() { return *m_metronome; }

    millisecs currentTime() const;
    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }
    bool isViewerPaused() const { return m_viewerPaused; }
    bool isSimulatingProject() const { return m_simulatingProject; }
    bool isEngineReleased() const { return m_engineReleased; }
    int holdCount() const { return m_holdCount; }
    float rate() const { return m_rate; }
    qint32 timeline() const { return m_timelineId; }
    int timecodeFrameRate() const;

    void setSimulatingProject(bool project);
    void simulateProject() { setSimulatingProject(true); }
    void simulateTimeline() { setSimulatingProject(false); }
    void selectTimeline(qint32 timelineId);
    void setTimeSourceMode(qint32 mode);
    void setRate(float rate);
    void setSimulationTime(millisecs t);
    void setViewerPaused(bool paused);
    void setEngineHeld(bool held);
    void setAudioMuted(bool muted);
    void addTimelineActions(QWidget* toolBar);

    // Project lifecycle and change handlers.
    void activate();
    void deactivate();
    void onProjectPropertiesChanged();
    void onTimelineUsageChanged();
    void onTimelinesChanged();
    // A timecode or audio bus became active or idle: with each timeline's own time source, the
    // loop cannot be used while the selected timeline's source runs.
    void onTimeSourceStateChanged(qint32 source, bool active);

    // The process-wide actions.
    QAction* timelineStartAction() const { return m_timelineStart; }
    QAction* simulateStartAction() const { return m_simulateStart; }
    QAction* simulateStopAction() const { return m_simulateStop; }
    QAction* simulationAudioAction() const { return m_audioAction; }
    QAction* metronomeAction() const { return m_metronomeAction; }
    QAction* muteAudioAction() const { return m_muteAction; }
    TimelineAbLoop& abLoop() const { return *m_abLoop; }

    // The timers' bodies, public so that tests can run them without waiting.
    void tick();
    void freezeCheck();
    bool isTickTimerActive() const { return m_tickTimer.isActive(); }
    bool isFreezeTimerActive() const { return m_freezeTimer.isActive(); }

    void guiFeaturesChanged() override;

public slots:
    void start();
    void toggleStartPause();
    void reset();
    void jumpBackward();
    void jumpForward();

signals:
    void stateChanged(bool running);
    void simulationTimeChanged(qint32 time);
    void simulatingProject(bool project);

private:
    void stateChange(bool running);
    void showStart(QAction* action, bool playing);
    void showStarts(bool playing);
    void jump(qint32 ticks);
    void applyLoopRule();
    void updateMetronome();
    void applyMetronomeRule();
    void onAudioToggled(bool checked);
    void ioNotice(const char* what, const std::function<void()>& notice) const;

    Engine m_engine;
    std::shared_ptr<IoModuleRuntime> m_ioModules;
    qint32 m_timelineId = -1;
    bool m_timelineExists = false;
    bool m_simulatingProject = true;
    bool m_running = false;
    bool m_paused = true;
    bool m_viewerPaused = false;
    bool m_engineReleased = false;
    qint32 m_holdCount = 0;
    float m_rate = 1.0f;
    qint32 m_timeSourceMode = 2;
    QTimer m_freezeTimer;
    QTimer m_tickTimer;
    std::unique_ptr<TimelineAbLoop> m_abLoop;
    std::unique_ptr<Metronome> m_metronome;
    QAction* m_timelineStart = nullptr;
    QAction* m_timelineRewind = nullptr;
    QAction* m_timelineForward = nullptr;
    QAction* m_timelineStop = nullptr;
    QAction* m_simulateStart = nullptr;
    QAction* m_simulateRewind = nullptr;
    QAction* m_simulateForward = nullptr;
    QAction* m_simulateStop = nullptr;
    QAction* m_audioAction = nullptr;
    QAction* m_metronomeAction = nullptr;
    QAction* m_muteAction = nullptr;
};

// The A/B loop of the simulated timeline: its action, the timeline it follows and whether the
// loop may be used now.
class TimelineAbLoop : public QObject {
    Q_OBJECT
public:
    explicit TimelineAbLoop(QObject* parent = nullptr);
    QAction* action() const { return m_action; }
    void setTimeline(qint32 timelineId) { m_timelineId = timelineId; }
    qint32 timeline() const { return m_timelineId; }
    // Disabling also unchecks the loop.
    void setLoopDisabled(bool disabled);
    bool isLoopDisabled() const;
    void refreshRegion() {}

private:
    QAction* m_action;
    qint32 m_timelineId = -1;
};
