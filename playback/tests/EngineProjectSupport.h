#pragma once
// A project database for the engine tests, and run-time objects that record what the engine asks
// of the output drivers, compositor and audio (their working classes live elsewhere). The change
// signals of real commits reach the engine through array and object transponders, as the
// application installs them.

#include "playback/PlaybackAPI.h"
#include "playback/PlaybackEngine.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/Group.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Cuelist.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace EngineTest {

// Every call the engine makes on the drivers of one controller, as text.
class RecordingDrivers : public DriverGroup {
public:
    explicit RecordingDrivers(std::vector<std::string>& log, quint32 controller) : m_log(log), m_controller(controller) {}
    void addUniverse(const Universe& u, bool) override { note("add universe", u); }
    void removeUniverse(const Universe& u) override { note("remove universe", u); }
    void addChannelSource(const Universe& u, quint32 element, const Patch::FixtureRecord&, PlayFixElement*) override
    {
        note("add source " + std::to_string(element), u);
    }
    void removeChannelSource(const Universe& u, const Patch::FixtureRecord& r) override
    {
        note("remove source " + std::to_string(r.elementId), u);
    }
    void swapChannelSources(const Universe& u, ChannelSourceList&) override { note("swap", u); }
    void refresh() override { m_log.push_back("refresh " + std::to_string(m_controller)); }

private:
    void note(const std::string& what, const Universe& u)
    {
        m_log.push_back(what + " u" + std::to_string(Archive::objectIdOf(u)) + " c" + std::to_string(m_controller));
    }
    std::vector<std::string>& m_log;
    quint32 m_controller;
};

// A composition element with the content targets it was given; it counts fader links per target.
class RecordingComposition : public CompositionElement {
public:
    explicit RecordingComposition(std::vector<quint8> targets) : m_targets(std::move(targets)) {}
    std::vector<quint8> contentTargets() const override { return m_targets; }
    bool attachFader(IntensityMaster* master, quint8 target) override
    {
        for (const auto& [m, t] : links)
            if (m == master && t == target)
                return false;
        links.emplace_back(master, target);
        ++master->userCount;
        return true;
    }
    void detachFader(IntensityMaster* master, quint8 target) override
    {
        for (auto it = links.begin(); it != links.end(); ++it)
            if (it->first == master && it->second == target) {
                links.erase(it);
                --master->userCount;
                return;
            }
    }
    std::vector<std::pair<IntensityMaster*, quint8>> links;

private:
    std::vector<quint8> m_targets;
};

class RecordingAudio : public PlayAudio {
public:
    void setVolume(int percent) override { volume = percent; }
    void setMuted(bool m) override { muted = m; }
    int volume = -1;
    bool muted = false;
};

// Remembers the DALI flag the engine built each element with.
class MadeElement : public PlayFixElement {
public:
    explicit MadeElement(bool d) : dali(d) {}
    bool dali;
    std::atomic<qint32> releaseFade{-1};
    void releasePlayback(const PlaybackBase&, qint32, qint32 fade) override { releaseFade = fade; }
};

// A project with the engine's arrays and the engine's listeners on them.
class EngineProjectTest : public ModelTest::ProjectDatabase {
protected:
    // The tests of the facade use the process's engine, the others one of their own.
    explicit EngineProjectTest(bool processEngine = false)
        : engine(processEngine ? PlaybackEngine::get() : m_ownEngine)
    {
    }

    void SetUp() override
    {
        ProjectDatabase::SetUp();
        engine.setTestOptions(false, 0, true, true);
        engine.setHooks(hooks());
    }
    void TearDown() override
    {
        engine.stop();
        engine.deactivate();
        engine.clearElementState();
        engine.setHooks({});
        engine.setObserver(nullptr);
        engine.setTriggers(nullptr);
        engine.setHalted(false);
        engine.setSingleTimelineMode(false);
        listeners.clear();
        objectListener.reset();
        ProjectDatabase::TearDown();
    }

    virtual EngineHooks hooks()
    {
        EngineHooks h;
        h.driverGroup = [this](const Archive::ConstObjectPtr<Controller>&, quint32 id) {
            return std::make_unique<RecordingDrivers>(driverLog, id);
        };
        h.compositionElement = [](const Archive::ConstObjectPtr<Controller>&, quint32) {
            return std::make_unique<RecordingComposition>(std::vector<quint8>{0, 2, 5});
        };
        h.audioPlayer = [](qint32) { return std::make_unique<RecordingAudio>(); };
        h.playFixElement = [this](const Archive::ConstObjectPtr<FixtureElement>& e, const Fixture&, bool dali) {
            if (failElement >= 0 && Archive::objectIdOf(*e) == quint32(failElement))
                throw std::runtime_error("element cannot be built");
            return std::make_unique<MadeElement>(dali);
        };
        h.applyOverride = [this](PlaybackBase&, const std::vector<quint32>& elements, UserApi::OverrideData& data) {
            std::lock_guard<std::mutex> lock(overrideMutex);
            overrides.push_back({elements, data.intensity});
        };
        return h;
    }

    // The engine follows the project's arrays from now on (every array it is told of).
    void listen()
    {
        for (quint32 array : {0u, 2u, 3u, 5u, 6u, 8u, 14u, 15u, 19u, 23u, 30u, 31u, 32u, 33u, 36u, 38u, 43u, 54u}) {
            auto t = std::make_unique<Archive::ArrayTransponder>(array);
            t->callback = [this](const Archive::ArrayChangeSignal& s) { engine.onArrayChanged(s); };
            listeners.push_back(std::move(t));
        }
    }

    template <class T>
    void edit(quint32 arrayId, quint32 id, const std::function<void(T&)>& change)
    {
        Archive::EditTransaction t;
        change(*Archive::editObject(arrayId, id).template as<T>());
        t.commit();
    }
    void removeObject(quint32 arrayId, quint32 id)
    {
        Archive::EditTransaction t;
        Archive::removeObject(arrayId, Archive::getObjectInContext(arrayId, id));
        t.commit();
    }

    quint32 addController(quint8 type) { return add(Controller::ArrayId, Controller(type)); }
    quint32 addUniverse(qint32 controller, std::vector<Patch::FixtureRecord> patch = {}, quint16 protocol = Patch::ProtocolDmx)
    {
        Universe u(1, {protocol, 0, 0}, controller);
        for (const auto& r : patch)
            u.addPatchRecord(r);
        return add(Universe::ArrayId, u);
    }
    quint32 addTimeline(qint32 number, const QString& name = QString(), quint32 group = 0xFFFFFFFFu)
    {
        Timeline t;
        t.setUserObjectId(UserObjectId(number, name));
        t.setPlaybackGroup(group);
        return add(Timeline::ArrayId, t);
    }
    // A timeline with its cue list (same id) in one edit.
    quint32 addTimelineWithCues(qint32 number)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr timeline(new Timeline());
        timeline.as<Timeline>()->setUserObjectId(UserObjectId(number, QString()));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Timeline::ArrayId, id, timeline);
        Archive::ObjectPtr cues(new Cuelist());
        cues.as<Cuelist>()->cues().push_back(Cue(0));
        cues.as<Cuelist>()->cues().push_back(Cue(500));
        Archive::ObjectId same = id;
        Archive::addObject(Cuelist::ArrayId, same, cues);
        t.commit();
        return id;
    }
    quint32 addScene(qint32 number, quint32 group = 0xFFFFFFFFu)
    {
        StaticScene s;
        s.userObjectId = UserObjectId(number, QString());
        s.playbackGroup = group;
        return add(StaticScene::ArrayId, s);
    }
    quint32 addGroupOf(qint32 number, const std::vector<quint32>& fixtures)
    {
        Group g;
        g.setUserNumber(number);
        for (quint32 f : fixtures)
            g.insertKey(FixOrGroupKey::fixture(quint16(f)));
        return add(Group::ArrayId, g);
    }

    // Starts the playback thread, not halted, so that every sync waits for passes.
    void run()
    {
        engine.setHalted(false);
        ASSERT_TRUE(engine.start());
        engine.setHalted(false);
    }
    // The engine runs its passes on its thread; each sync waits for two of them.
    void sync() { engine.postCommand(EngineCommand(CommandKind::Sync), true); }

private:
    PlaybackEngine m_ownEngine;

protected:
    PlaybackEngine& engine;
    std::vector<std::string> driverLog;
    qint32 failElement = -1;
    struct Override {
        std::vector<quint32> elements;
        qint32 intensity;
    };
    std::mutex overrideMutex;
    std::vector<Override> overrides;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> listeners;
    std::unique_ptr<Archive::ObjectTransponder> objectListener;
};

} // namespace EngineTest
