#pragma once
// A real project for the panel tests: the project database with the usage index built (so the
// user-number pools are real), the undo controller's stack emptied around each test, the item
// models of playback groups and timelines activated and fed by real transponders, and message
// boxes answered by a recorder.

#include "appengine/ArchiveCommand.h"
#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "archive/Transponders.h"
#include "models/GenericObjectModel.h"
#include "models/PlaybackGroupModel.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace PanelTest {

class RecordingPrompts : public UserPrompts {
public:
    void information(const QString& title, const QString& text) override { messages << title + u'|' + text; }
    void critical(const QString& title, const QString& text) override { messages << title + u'|' + text; }
    bool question(const QString& title, const QString& text) override
    {
        messages << title + u'|' + text;
        return false;
    }
    void messageList(const QString&, const QString& title, const QStringList&) override { messages << title; }
    QStringList messages;
};

class PanelProject : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        UndoController::instance().clear();
        m_prompts = std::make_unique<ScopedUserPrompts>(&prompts);
    }
    void TearDown() override
    {
        m_transponders.clear();
        UndoController::instance().clear();
        PlaybackGroupModel::instance()->deactivateProject();
        GenericObjectModel<Timeline>::get()->deactivateProject();
        m_prompts.reset();
        UsageDatabase::TearDown();
    }

    // Builds the usage index (and so the number pools) from what the project holds, then fills
    // the item models and hands them every later commit.
    void activate()
    {
        edit([] { UsageTracker::activateProject(); });
        PlaybackGroupModel::instance()->activateProject();
        GenericObjectModel<Timeline>::get()->activateProject();
        follow(PlaybackGroup::ArrayId,
               [](const Archive::ArrayChangeSignal& s) { PlaybackGroupModel::instance()->onArrayChanged(s); });
        follow(Timeline::ArrayId, [](const Archive::ArrayChangeSignal& s) { GenericObjectModel<Timeline>::get()->onArrayChanged(s); });
    }

    void follow(quint32 arrayId, std::function<void(const Archive::ArrayChangeSignal&)> handler)
    {
        auto transponder = std::make_unique<Archive::ArrayTransponder>(arrayId);
        transponder->callback = std::move(handler);
        m_transponders.push_back(std::move(transponder));
    }

    quint32 addGroup(qint32 number, const QString& name = QString(), quint32 wanted = Archive::INVALID_OBJECT)
    {
        PlaybackGroup group;
        group.setUserNumber(number);
        group.setUserName(name);
        return add(PlaybackGroup::ArrayId, group, wanted);
    }

    quint32 addTimeline(qint32 number, const QString& name)
    {
        Timeline timeline;
        timeline.setUserObjectId(UserObjectId(number, name));
        return add(Timeline::ArrayId, timeline);
    }

    static Archive::ConstObjectPtr<PlaybackGroup> group(quint32 id)
    {
        return Archive::ConstObjectPtr<PlaybackGroup>(Archive::getObject(PlaybackGroup::ArrayId, id));
    }

    static QUndoStack& stack() { return UndoController::instance().stack(); }

    RecordingPrompts prompts;

private:
    std::unique_ptr<ScopedUserPrompts> m_prompts;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_transponders;
};

} // namespace PanelTest
