// The checks of supplies, scripts, fonts, IO modules, masks, universes, playback groups and
// recordings. File tests only ask whether a file exists: nothing is opened or read.

#include "appengine/issues/IssueTexts.h"
#include "appengine/issues/IssueTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "interface/InterfacePage.h"
#include "io_modules/IoModule.h"
#include "model/Composition.h"
#include "output/Controller.h"
#include "output/DmxRecording.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"
#include "programming/FontData.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"
#include "script/LuaController.h"
#include "util/TriggerTypeNames.h"

using IssueText::tr;

ObjectIssues IssueTracker::checkKinetPowerSupply(quint32 supplyId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<KinetPowerSupply> supply(Archive::getObject(KinetPowerSupply::ArrayId, supplyId));
    if (supply && supply->getAddress() == 0)
        record.messages << tr("Power supply has an invalid IP address");
    return record;
}

ObjectIssues IssueTracker::checkTriggerScript(quint32 scriptId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<TriggerScript> script(Archive::getObject(TriggerScript::ArrayId, scriptId));
    if (!script)
        return record;
    if (script->source().isEmpty()) {
        record.messages << tr("The script has no source");
    } else if (!LuaController::instance().hasCompiled(TriggerScript::ArrayId, scriptId)) {
        record.messages << tr("The script has not compiled. %1")
                               .arg(LuaController::instance().compileErrorText(TriggerScript::ArrayId, scriptId));
    }
    return record;
}

ObjectIssues IssueTracker::checkDynamicTextFont(quint32 fontId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<FontData> font(Archive::getObject(11, fontId));
    if (font && font->characterSets == 0)
        record.messages << tr("This font has no character ranges set");
    return record;
}

ObjectIssues IssueTracker::checkIoModule(quint32 moduleId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<IoModule> module(Archive::getObject(40, moduleId));
    if (module && m_services.ioModulePackageMessages) {
        for (const QStringList& list : m_services.ioModulePackageMessages(moduleId))
            record.messages += list;
    }
    // The shared-resource messages follow in checkOne.
    return record;
}

ObjectIssues IssueTracker::checkIoModuleInstance(quint32) const
{
    // Only the shared-resource messages, which checkOne appends.
    return {};
}

bool IssueTracker::isOutputMaskPresent(quint8 kind, const QString& path, const QUuid& resourceId)
{
    if (kind != OutputMask::ImageMask || path.isEmpty())
        return true;
    if (resourceId.isNull())
        return IssueText::projectFileExists(path);
    return IssueText::resourceFileExists(resourceId);
}

ObjectIssues IssueTracker::checkAdjustment(quint32 adjustmentId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<Adjustment> adjustment(Archive::getObject(43, adjustmentId));
    if (adjustment && !isOutputMaskPresent(adjustment->mask.kind, adjustment->mask.path, adjustment->mask.resourceId))
        record.messages << tr("Output mask image not found");
    return record;
}

ObjectIssues IssueTracker::checkComposition(quint32 compositionId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<Composition> composition(Archive::getObject(36, compositionId));
    if (!composition)
        return record;
    // Packed ids (target << 4 | instance) run up to 255; each step moves forward, so the walk ends.
    for (quint32 packed = composition->getFirstContentTargetInstance(); packed < 255;) {
        const quint8 targetIndex = quint8(packed >> 4);
        if (const ContentTarget* target = composition->getContentTarget(targetIndex)) {
            if (!isOutputMaskPresent(target->mask.kind, target->mask.path, target->mask.resourceId))
                record.messages << tr("%1 output mask image not found").arg(contentTargetName(targetIndex));
        }
        const quint32 next = composition->getNextContentTargetInstance(packed);
        if (next <= packed)
            break;
        packed = next;
    }
    return record;
}

ObjectIssues IssueTracker::checkUniverse(quint32 universeId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
    if (!universe)
        return record;
    const Patch::UniverseKey& key = universe->getKey();
    if (key.type == Patch::ProtocolArtNet || key.type == Patch::ProtocolSacn) {
        if (universe->getAddressClass() == 2 && universe->getUnicastAddresses().empty())
            record.messages << tr("%1 is set to unicast but no addresses are set").arg(IssueText::universeDisplayName(universeId));
    } else if (key.type == Patch::ProtocolDali) {
        Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, quint32(universe->getControllerId())));
        const bool qmz = controller && (controller->getType() == 4 || controller->getType() == 5);
        if (qmz && (!universe->fixtureRecords().empty() || !universe->pixtureRecords().empty())) {
            record.messages << tr("DALI patch is not supported on QMZ controllers");
            record.target = Archive::ObjectTag(0, 12, key.getNumber());
        }
    }
    return record;
}

ObjectIssues IssueTracker::checkPlaybackGroup(quint32 groupId) const
{
    ObjectIssues record;
    if (!Archive::getObject(PlaybackGroup::ArrayId, groupId))
        return record;
    const QString name = playbackGroupDisplayName(qint32(groupId), false);
    for (Archive::ArrayPtr array = Archive::getArray(PlaybackGroup::ArrayId); array.next();) {
        if (array.currentId() == groupId)
            break;
        if (playbackGroupDisplayName(qint32(array.currentId()), false) == name) {
            record.messages << tr("The playback group has the same name as %1")
                                   .arg(playbackGroupDisplayName(qint32(array.currentId()), true));
            break;
        }
    }
    return record;
}

ObjectIssues IssueTracker::checkDmxRecording(quint32 recordingId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<DmxRecording> recording(Archive::getObject(DmxRecording::ArrayId, recordingId));
    if (recording && !recording->resourceUuid().isNull() && !IssueText::resourceFileExists(recording->resourceUuid()))
        record.messages << tr("DMX recording file is not found");
    return record;
}
