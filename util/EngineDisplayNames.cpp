#include "util/EngineDisplayNames.h"

#include "model/Composition.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <iterator>

namespace {

constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;

template <class T>
Archive::ConstObjectPtr<T> lookup(quint32 arrayId, qint32 id)
{
    if (id < 0 || !Archive::databaseExists() || !Archive::findArray(arrayId))
        return {};
    return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, quint32(id)));
}

QString compose(qint32 number, const QString& name, const char* defaultText, bool withNumber, bool* usedDefault)
{
    const bool generated = name.isEmpty();
    if (usedDefault)
        *usedDefault = generated;
    const QString text = generated ? QCoreApplication::translate("DisplayNames", defaultText).arg(number) : name;
    return withNumber ? QStringLiteral("%1: %2").arg(number).arg(text) : text;
}

} // namespace

QString timelineDisplayName(qint32 id, bool withNumber, bool* usedDefault)
{
    const auto t = lookup<Timeline>(Timeline::ArrayId, id);
    if (!t)
        return {};
    return compose(t->userObjectId().getUserNumber(), t->userObjectId().getUserName(), "Timeline %1", withNumber,
                   usedDefault);
}

QString sceneDisplayName(qint32 id, bool withNumber, bool* usedDefault)
{
    const auto s = lookup<StaticScene>(StaticScene::ArrayId, id);
    if (!s)
        return {};
    return compose(s->userObjectId.getUserNumber(), s->userObjectId.getUserName(), "Scene %1", withNumber, usedDefault);
}

QString groupDisplayName(qint32 id, bool withNumber, bool* usedDefault)
{
    static const char* const reserved[] = {"Audio", "Controllers", "Scenes", "DALI"};
    if (id >= 0xfffc && id <= 0xffff) {
        if (usedDefault)
            *usedDefault = false;
        return QCoreApplication::translate("DisplayNames", reserved[id - 0xfffc]);
    }
    const auto g = lookup<Group>(Group::ArrayId, id);
    if (!g)
        return {};
    return compose(g->getUserNumber(), g->getUserName(), "Group %1", withNumber, usedDefault);
}

QString fixtureDisplayName(qint32 id, bool withNumber, bool* usedDefault)
{
    const auto f = lookup<Fixture>(Fixture::ArrayId, id);
    if (!f)
        return {};
    return compose(f->getUserNumber(), f->getUserName(), "Fixture %1", withNumber, usedDefault);
}

QString compositionDisplayName(qint32 id, bool withNumber, bool* usedDefault)
{
    const auto c = lookup<Composition>(CompositionArray, id);
    if (!c)
        return {};
    return compose(c->userId().getUserNumber(), c->getUserName(), "Composition %1", withNumber, usedDefault);
}

QString adjustmentDisplayName(qint32 id, bool withNumber, bool* usedDefault)
{
    const auto a = lookup<Adjustment>(AdjustmentArray, id);
    if (!a)
        return {};
    return compose(a->userId().getUserNumber(), a->getUserName(), "Adjustment %1", withNumber, usedDefault);
}

QString playbackGroupNumberDisplayName(qint32 number, bool withNumber, bool* usedDefault)
{
    if (number == -1)
        return {};
    QString name;
    if (Archive::databaseExists() && Archive::findArray(PlaybackGroup::ArrayId)) {
        Archive::ObjectIterator<PlaybackGroup> it(Archive::getArray(PlaybackGroup::ArrayId));
        while (it.next()) {
            if (it.current()->userObjectId.getUserNumber() == number) {
                name = it.current()->userObjectId.getUserName();
                break;
            }
        }
    }
    return compose(number, name, "Group %1", withNumber, usedDefault);
}

QString triggerScriptDisplayName(qint32 number, const QString& name)
{
    return compose(number, name, "Trigger Script %1", false, nullptr);
}

QString triggerScriptDisplayName(qint32 id)
{
    const auto s = lookup<TriggerScript>(TriggerScript::ArrayId, id);
    if (!s)
        return {};
    return triggerScriptDisplayName(s->userObjectId().getUserNumber(), s->getUserName());
}

QString triggerActionTypeName(qint32 type)
{
    static const char* const names[] = {
        "Start Timeline", "Release Timeline", "Toggle Timeline", "Release All", "Pause Timeline",
        "Resume Timeline", "Pause All", "Resume All", "Set Timeline Rate", "Set Timeline Position",
        "Enqueue Trigger", "Run Script", "Hardware Reset", "Master Intensity", "Increase Intensity",
        "Decrease Intensity", "Set RGB", "Clear RGB", "Set Text Slot", "Set Timecode", "Output Serial",
        "Output Ethernet", "Output MIDI", "Output Digital", "Set DALI Output", "Recall DALI Scene",
        "Send DALI Command", "Start DALI Emergency Test", "Stop DALI Emergency Test", "Toggle Audio",
        "Set %1 Button LED", "Set Touch Control Value", "Set Touch Control State", "Set Touch Control Caption",
        "Set Touch Page", "Disable Touch Device", "Set Screen Brightness", "Lock Touch Device",
        "Toggle eDMX Pass-Through", "Send Verezizi Action", "Mark DALI Ballast Fixed", "Start Scene",
        "Release Scene", "Toggle Scene", "Transition Target", "Set Content Target Blur", "IO Module",
        "Disable Output", "", "Set Volume", "Log Message", "Remote Site Notification", "Run Remote Site Task",
        "Set Touch Button Pressed", "Start RDM Poll", "Rerun Event from Remote Site", "Set DALI Feedback State",
        "Disable %1", "Set sACN Universe Priority"};
    if (type < 0 || type >= qint32(std::size(names)) || !*names[type])
        return {};
    return QCoreApplication::translate("ActionTypeName", names[type]);
}
