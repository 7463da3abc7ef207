#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/ControllerIssueChecker.h"

#include "appengine/issues/NodeStatusSource.h"
#include "media/library/MediaMetaDataProvider.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "archive/Transponders.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "util/InterfaceDisplayNames.h"
#include "util/TriggerDisplayNames.h"
#include "util/TriggerTypeNames.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

QString tr(const char* text)
{
    return QCoreApplication::translate("IssueTracker", text);
}

// The word a title falls back to, with the object's id, when the object has no name.
const char* kindWord(quint32 arrayId)
{
    switch (arrayId) {
    case 7: return QT_TRANSLATE_NOOP("IssueTracker", "Media Clip %1");
    case 11: return QT_TRANSLATE_NOOP("IssueTracker", "Font %1");
    case 14: return QT_TRANSLATE_NOOP("IssueTracker", "Timeline %1");
    case 19: return QT_TRANSLATE_NOOP("IssueTracker", "Controller %1");
    case 20: return QT_TRANSLATE_NOOP("IssueTracker", "Remote Device %1");
    case 21: return QT_TRANSLATE_NOOP("IssueTracker", "Power Supply %1");
    case 22: return QT_TRANSLATE_NOOP("IssueTracker", "Interface %1");
    case 24: return QT_TRANSLATE_NOOP("IssueTracker", "Page %1");
    case 26: return QT_TRANSLATE_NOOP("IssueTracker", "Control %1");
    case 29: return QT_TRANSLATE_NOOP("IssueTracker", "Script %1");
    case 30: return QT_TRANSLATE_NOOP("IssueTracker", "Universe %1");
    case 36: return QT_TRANSLATE_NOOP("IssueTracker", "Composition %1");
    case 39: return QT_TRANSLATE_NOOP("IssueTracker", "Interface Font %1");
    case 40: return QT_TRANSLATE_NOOP("IssueTracker", "IO Module %1");
    case 41: return QT_TRANSLATE_NOOP("IssueTracker", "IO Module Instance %1");
    case 43: return QT_TRANSLATE_NOOP("IssueTracker", "Adjustment %1");
    case 54: return QT_TRANSLATE_NOOP("IssueTracker", "Playback Group %1");
    case 55: return QT_TRANSLATE_NOOP("IssueTracker", "DMX Recording %1");
    case 58: return QT_TRANSLATE_NOOP("IssueTracker", "Device %1");
    default: return nullptr;
    }
}

QString fallbackName(quint32 arrayId, quint32 objectId, qint32 number = -1)
{
    const char* word = kindWord(arrayId);
    if (!word)
        return {};
    return tr(word).arg(number >= 0 ? quint32(number) : objectId);
}

// A name, or "<Kind> <number>" when the user gave none.
QString namedOr(const QString& name, quint32 arrayId, quint32 objectId, qint32 number)
{
    return name.trimmed().isEmpty() ? fallbackName(arrayId, objectId, number > 0 ? number : -1) : name;
}

QString controlName(quint32 controlId)
{
    Archive::ConstObjectPtr<InterfaceControl> control(Archive::getObject(InterfaceControlArrayId, controlId));
    if (!control)
        return fallbackName(26, controlId);
    return namedOr(control->getCaption(), 26, controlId, -1);
}

QString pageTitle(quint32 pageId)
{
    QString page = interfacePageDisplayName(pageId);
    if (page.isEmpty())
        page = fallbackName(24, pageId);
    quint32 configurationId = None;
    if (Archive::ConstObjectPtr<InterfacePage> p{Archive::getObject(InterfacePageArrayId, pageId)})
        configurationId = p->getConfigurationId();
    QString configuration = configurationId == None ? QString() : interfaceDisplayName(configurationId);
    if (configuration.isEmpty())
        configuration = fallbackName(22, configurationId == None ? 0 : configurationId);
    return tr("%1 of %2").arg(page, configuration);
}

qint32 triggerNumber(quint32 triggerId)
{
    Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, triggerId));
    return trigger ? trigger->userObjectId().getUserNumber() : -1;
}

// The display name of an object the titles name plainly.
QString objectDisplayName(quint32 arrayId, quint32 objectId)
{
    Archive::ConstObjectPtr<> object = Archive::getObject(arrayId, objectId);
    switch (arrayId) {
    case 14:
        if (Archive::ConstObjectPtr<Timeline> t{object})
            return namedOr(t->getUserName(), arrayId, objectId, t->userObjectId().getUserNumber());
        break;
    case 19:
        if (Archive::ConstObjectPtr<Controller> c{object})
            return namedOr(c->getUserName(), arrayId, objectId, c->getUserNumber());
        break;
    case 22: {
        const QString name = interfaceDisplayName(objectId);
        if (!name.isEmpty())
            return name;
        break;
    }
    case 29:
        if (Archive::ConstObjectPtr<TriggerScript> s{object})
            return namedOr(s->getUserName(), arrayId, objectId, s->userObjectId().getUserNumber());
        break;
    default:
        break;
    }
    return fallbackName(arrayId, objectId);
}

} // namespace

const std::vector<quint32>& IssueTracker::checkedArrays()
{
    static const std::vector<quint32> arrays = {22, 26, 39, 24, 7, 14, 16, 17, 18, 19, 20,
                                                21, 29, 11, 40, 41, 43, 36, 30, 54, 55, 58};
    return arrays;
}

// Stands in when the application hands over no feature manager: never connected to a project,
// so it reports every feature off. Kept for the process's life, like the trackers that use it.
static GuiFeaturesManager& unconnectedFeatures()
{
    static GuiFeaturesManager* manager = new GuiFeaturesManager;
    return *manager;
}

IssueTracker::IssueTracker(const IssueTrackerServices& services, QObject* parent)
    : AbstractIssueTracker(parent)
    , GuiFeatureListener(services.features ? *services.features : unconnectedFeatures())
    , m_services(services)
{
    if (m_services.features) {
        for (int feature : {25, 26, AdditionalTargetsFeature, 37})
            watchFeature(feature, true);
    }
}

IssueTracker::~IssueTracker()
{
    for (auto& c : m_connections)
        QObject::disconnect(c);
}

void IssueTracker::setObjectCheck(quint32 arrayId, ObjectCheck check)
{
    if (check)
        m_checks[arrayId] = std::move(check);
    else
        m_checks.erase(arrayId);
}

void IssueTracker::setFixtureLibraryMessages(const std::vector<AnnotatedMessage>& messages)
{
    if (&messages != &m_fixtureLibraryMessages)
        m_fixtureLibraryMessages = messages;
    updateAction();
}

QString IssueTracker::issueText(quint32 arrayId, quint32 objectId) const
{
    auto it = issues().find(issueTag(arrayId, objectId));
    return it == issues().end() ? QString() : it->second.messages.join(QLatin1Char('\n'));
}

QStringList IssueTracker::resourceConflictMessages(quint32 arrayId, quint32 objectId) const
{
    return m_resourceUse.messages(arrayId, objectId);
}

bool IssueTracker::hasNotices() const
{
    return onlineLibraryUnreachable || !m_fixtureLibraryMessages.empty() || !m_unusedFonts.empty()
           || !loadCorrections.empty() || bridgeServiceState != 255;
}

QString IssueTracker::issueTitle(const Archive::ObjectTag& tag, const ObjectIssues&) const
{
    const quint32 id = tag.objectId;
    switch (tag.arrayId) {
    case 0:
        return id == ProjectFeaturesObject ? tr("Project Features") : QString();
    case 16: {
        Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(16, id));
        if (!trigger)
            return {};
        const int type = trigger->triggerData().type();
        if (type == TriggerData::IoModule && m_services.ioModuleTypeName) {
            const QString name = m_services.ioModuleTypeName(0, trigger->getIoMTypeIndex());
            if (!name.isEmpty())
                return name;
        }
        return triggerTypeName(type);
    }
    case 17: {
        Archive::ConstObjectPtr<TriggerCondition> condition(Archive::getObject(17, id));
        if (!condition)
            return {};
        const int type = condition->conditionData().type();
        if (type == TriggerConditionData::Script)
            return tr("Quick Script Condition for Trigger %1").arg(triggerNumber(condition->triggerId()));
        if (type == TriggerConditionData::IoModule && m_services.ioModuleTypeName) {
            const QString name = m_services.ioModuleTypeName(1, condition->getIoMTypeIndex());
            if (!name.isEmpty())
                return name;
        }
        return conditionTypeName(type);
    }
    case 18: {
        Archive::ConstObjectPtr<TriggerAction> action(Archive::getObject(18, id));
        if (!action)
            return {};
        const int type = action->actionData().type();
        if (type == TriggerActionData::RunScript)
            return tr("Quick Script Action for Trigger %1").arg(triggerNumber(action->triggerId()));
        if (type == TriggerActionData::IoModule && m_services.ioModuleTypeName) {
            const QString name = m_services.ioModuleTypeName(2, action->getIoMTypeIndex());
            if (!name.isEmpty())
                return name;
        }
        return actionTypeName(type);
    }
    case 24:
        return pageTitle(id);
    case 26: {
        Archive::ConstObjectPtr<InterfaceControl> control(Archive::getObject(InterfaceControlArrayId, id));
        const quint32 pageId = control ? control->getPageId() : None;
        return tr("%1 on %2").arg(controlName(id), pageId == None ? fallbackName(24, 0) : pageTitle(pageId));
    }
    default:
        return objectDisplayName(tag.arrayId, id);
    }
}

void IssueTracker::checkOne(quint32 arrayId, quint32 objectId)
{
    ObjectIssues record;
    try {
        if (auto it = m_checks.find(arrayId); it != m_checks.end())
            record = it->second(objectId);
        else
            record = builtInCheck(arrayId, objectId);
        if (ResourceUseIndex::coversArray(arrayId) && Archive::getObject(arrayId, objectId))
            record.messages += m_resourceUse.messages(arrayId, objectId);
    } catch (...) {
        // A damaged or vanished object leaves no stale issue behind and stops nothing.
        record = ObjectIssues{};
    }
    setObjectIssues(arrayId, objectId, std::move(record));
}

ObjectIssues IssueTracker::builtInCheck(quint32 arrayId, quint32 objectId) const
{
    switch (arrayId) {
    case 7: return checkMediaClip(objectId);
    case 11: return checkDynamicTextFont(objectId);
    case 14: return checkTimeline(objectId);
    case 16: return checkTrigger(objectId);
    case 17: return checkTriggerCondition(objectId);
    case 18: return checkTriggerAction(objectId);
    case 19: return ControllerIssueChecker(objectId, m_services.nodes, m_services.features, m_services.patchCache).issues();
    case 20: return checkRemoteDevice(objectId);
    case 21: return checkKinetPowerSupply(objectId);
    case 22: return checkInterfaceConfiguration(objectId);
    case 24: return checkInterfacePage(objectId);
    case 26: return checkInterfaceControl(objectId);
    case 29: return checkTriggerScript(objectId);
    case 30: return checkUniverse(objectId);
    case 36: return checkComposition(objectId);
    case 39: return checkInterfaceFont(objectId);
    case 40: return checkIoModule(objectId);
    case 41: return checkIoModuleInstance(objectId);
    case 43: return checkAdjustment(objectId);
    case 54: return checkPlaybackGroup(objectId);
    case 55: return checkDmxRecording(objectId);
    case 58: return checkThirdPartyDevice(objectId);
    default: return {};
    }
}

void IssueTracker::checkObject(const Archive::ObjectTag& tag)
{
    const auto& arrays = checkedArrays();
    if (std::find(arrays.begin(), arrays.end(), tag.arrayId) == arrays.end())
        return;
    checkOne(tag.arrayId, tag.objectId);
}

const TouchScreens& IssueTracker::touchScreens() const
{
    if (!m_touchScreens)
        m_touchScreens = TouchScreens::collect();
    return *m_touchScreens;
}

void IssueTracker::runGlobalChecks()
{
    m_touchScreens.reset();
    m_resourceUse.startPass();
    if (m_resourceUseMark) {
        m_resourceUse.rebuild();
        m_resourceUseMark = false;
    }
    if (m_unusedFontMark)
        rebuildUnusedFonts();
    if (m_unpatchedMark) {
        m_unpatchedMark = false;
        recomputeUnpatched();
    }
}

void IssueTracker::objectModified(quint32 arrayId, const Archive::ArrayObjectChange& change, quint32 objectId)
{
    if (arrayId == TriggerCondition::ArrayId) {
        Archive::ConstObjectPtr<TriggerCondition> before(change.oldObject()), after(change.newObject());
        if (before && after
            && (before->conditionData().type() != after->conditionData().type()
                || before->getIoMTypeIndex() != after->getIoMTypeIndex()))
            clearObjectIssues(issueTag(arrayId, objectId));
    } else if (arrayId == TriggerAction::ArrayId) {
        Archive::ConstObjectPtr<TriggerAction> before(change.oldObject()), after(change.newObject());
        if (before && after
            && (before->actionData().type() != after->actionData().type()
                || before->getIoMTypeIndex() != after->getIoMTypeIndex()))
            clearObjectIssues(issueTag(arrayId, objectId));
    } else if (arrayId == Controller::ArrayId) {
        Archive::ConstObjectPtr<Controller> before(change.oldObject()), after(change.newObject());
        const qint32 oldProxy = before ? before->getProxyWnf() : -1;
        const qint32 newProxy = after ? after->getProxyWnf() : -1;
        if (oldProxy != newProxy) {
            if (oldProxy >= 0)
                markPending(issueTag(arrayId, quint32(oldProxy)));
            if (newProxy >= 0)
                markPending(issueTag(arrayId, quint32(newProxy)));
        }
        requeueControllerDependents(objectId);
    }
}

bool IssueTracker::requeueControllerDependents(quint32 controllerId)
{
    constexpr qint32 NetworkPrimaryReference = -4;
    Usage::IdSet triggers = UsageTracker::triggersUsing(qint32(controllerId), Trigger::ArrayId);
    Usage::IdSet actions = UsageTracker::triggersUsing(qint32(controllerId), TriggerAction::ArrayId);
    if (m_networkPrimary >= 0 && quint32(m_networkPrimary) == controllerId) {
        const Usage::IdSet t = UsageTracker::triggersUsing(NetworkPrimaryReference, Trigger::ArrayId);
        const Usage::IdSet a = UsageTracker::triggersUsing(NetworkPrimaryReference, TriggerAction::ArrayId);
        triggers.insert(t.begin(), t.end());
        actions.insert(a.begin(), a.end());
    }
    for (quint32 triggerId : triggers) {
        markPending(issueTag(Trigger::ArrayId, triggerId));
        if (Archive::ConstObjectPtr<Trigger> trigger{Archive::getObject(Trigger::ArrayId, triggerId)}) {
            for (quint32 conditionId : trigger->getConditionIds())
                markPending(issueTag(TriggerCondition::ArrayId, conditionId));
        }
    }
    for (quint32 actionId : actions)
        markPending(issueTag(TriggerAction::ArrayId, actionId));
    return !triggers.empty() || !actions.empty();
}

void IssueTracker::readProjectProperties()
{
    Archive::ConstObjectPtr<ProjectProperties> properties(Archive::getObject(0, 0));
    if (!properties) {
        m_locationSet = false;
        m_vereziziSet = false;
        m_networkPrimary = -1;
        return;
    }
    const LocationData& location = properties->getLocation();
    m_locationSet = location.latitude.flag != 0xFF && location.longitude.flag != 0xFF;
    m_vereziziSet = properties->getParadigmProcessorIPAddress() != 0;
    m_networkPrimary = qint32(properties->getNetworkPrimaryId());
}

void IssueTracker::connectToProject()
{
    m_touchScreens.reset();
    m_resourceUse.rebuild();
    m_resourceUseMark = false;
    rebuildUnusedFonts();
    recomputeUnpatched();
    m_unpatchedMark = false;
    readProjectProperties();

    for (quint32 arrayId : checkedArrays()) {
        if (!Archive::findArray(arrayId))
            continue;
        for (Archive::ArrayPtr array = Archive::getArray(arrayId); array.next();)
            checkOne(arrayId, array.currentId());
    }

    attachHandlers();
    if (auto* nodes = m_services.nodes) {
        m_connections.push_back(connect(nodes, &NodeStatusSource::nodeFound, this, &IssueTracker::onNodeEvent));
        m_connections.push_back(connect(nodes, &NodeStatusSource::nodeLost, this, &IssueTracker::onNodeEvent));
        m_connections.push_back(connect(nodes, &NodeStatusSource::nodeConfigChanged, this, &IssueTracker::onNodeEvent));
        m_connections.push_back(connect(nodes, &NodeStatusSource::nodeAuthenticated, this, &IssueTracker::onNodeEvent));
        m_connections.push_back(connect(nodes, &NodeStatusSource::nodeUnauthenticated, this, &IssueTracker::onNodeEvent));
    }
    PatchCache* patch = m_services.patchCache ? m_services.patchCache : &PatchCache::instance();
    m_connections.push_back(connect(
        patch, &PatchCache::patchChanged, this,
        [this](const std::set<Archive::ObjectId>& universes, const std::set<Archive::ObjectId>&) {
            onPatchChanged(std::set<quint32>(universes.begin(), universes.end()));
        },
        Qt::QueuedConnection));
    if (auto* media = m_services.media) {
        m_connections.push_back(connect(media, &MediaMetaDataProvider::metaDataChanged, this, [this](quint32 clipId) {
            markPending(issueTag(7, clipId));
            startBatchTimer();
        }));
    }
}

void IssueTracker::disconnectFromProject()
{
    m_transponders.clear();
    m_objectTransponders.clear();
    for (auto& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    m_unusedFonts.clear();
    loadCorrections.clear();
    loadCorrectionTexts.clear();
}

void IssueTracker::markArray(quint32 arrayId)
{
    if (!Archive::findArray(arrayId))
        return;
    bool any = false;
    for (Archive::ArrayPtr array = Archive::getArray(arrayId); array.next();) {
        markPending(issueTag(arrayId, array.currentId()));
        any = true;
    }
    if (any)
        startBatchTimer();
}

void IssueTracker::guiFeaturesChanged()
{
    if (!isActive())
        return;
    markArray(7);
    markArray(Controller::ArrayId);
    ObjectIssues features;
    if (isFeatureEnabled(AdditionalTargetsFeature))
        features.messages << tr("%1 is configured to allow additional targets. Playback might be affected.\n"
                                "Contact support for more details.")
                                 .arg(productModelName(5, 0, false));
    setObjectIssues(0, ProjectFeaturesObject, std::move(features));
    publishChanges();
}

void IssueTracker::onPatchChanged(const std::set<quint32>& universeIds)
{
    if (!isActive())
        return;
    bool any = false;
    for (quint32 id : universeIds) {
        Archive::ConstObjectPtr<Universe> universe(Archive::getObject(30, id));
        if (!universe)
            continue;
        if (universe->getControllerId() != -1) {
            markPending(issueTag(Controller::ArrayId, quint32(universe->getControllerId())));
            any = true;
        }
        const Patch::UniverseKey& key = universe->getKey();
        if (key.type == 64 || key.type == 128 || key.type == 256) {
            markPending(issueTag(20, key.getNumber()));
            any = true;
        }
    }
    if (any)
        startBatchTimer();
}

void IssueTracker::onNodeEvent(const NodeKey& key)
{
    if (!isActive())
        return;
    if (key.type().index() == 0) {
        const quint8 type = std::get<0>(key.type());
        const quint64 found = UsageTracker::controllerWithSerial(type, key.text());
        if (found != ~quint64(0)) {
            const quint32 controllerId = quint32(found & 0xFFFFFFFFu);
            Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, controllerId));
            if (controller && controller->getType() == type)
                markPending(issueTag(Controller::ArrayId, controllerId));
        }
    } else {
        const quint16 type = std::get<1>(key.type());
        // Types 1 to 5 are the pixel controllers of other makers; the rest are remote devices.
        if (type >= 1 && type <= 5)
            markArray(58);
        else
            markArray(20);
    }
    startBatchTimer();
}

void IssueTracker::rebuildUnusedFonts()
{
    m_unusedFonts.clear();
    if (Archive::findArray(11)) {
        for (Archive::ArrayPtr array = Archive::getArray(11); array.next();) {
            const quint32 fontId = array.currentId();
            if (UsageTracker::fontTimelineUsers(fontId)->empty())
                m_unusedFonts.insert(fontId);
        }
    }
    m_unusedFontMark = false;
}

void IssueTracker::recomputeUnpatched()
{
    m_unpatched = false;
    if (!Archive::findArray(2))
        return;
    const PatchCache& patch = m_services.patchCache ? *m_services.patchCache : PatchCache::instance();
    for (Archive::ArrayPtr array = Archive::getArray(2); array.next();) {
        if (!patch.isFixturePatched(array.currentId())) {
            m_unpatched = true;
            return;
        }
    }
}
