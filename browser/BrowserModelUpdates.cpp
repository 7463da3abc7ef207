// How the browser tree follows the edits of the project: one handler per source, each called
// once per commit while the database delivers it. A handler updates the ordered lists, drops the
// cache entries of the objects that changed, and tells as little as it can: dataChanged for a
// row whose text changed, a refreshed node for rows that changed, and the reset-pending flag
// when the shape of the tree changed.

#include "browser/BrowserModel.h"

#include "appengine/PixtureChangeTracker.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayChange.h"
#include "fixtures/PixtureContainer.h"
#include "fixtures/PixtureGroup.h"
#include "model/ColourTag.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/PixelMatrix.h"
#include "model/ProjectProperties.h"
#include "model/dali/DaliInterface.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <algorithm>

namespace {

namespace R = BrowserRow;

constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;
constexpr quint32 ColourTagArray = 59;
constexpr quint32 StaticSceneArray = 6;
constexpr quint8 AudioController = 2;
constexpr quint8 DaliGroupFrames = 16;

bool isVideoType(quint8 type) { return type == 4 || type == 5; }

template <class T>
Archive::ArrayChange<T> changesOf(const Archive::ArrayChangeSignal& signal)
{
    return Archive::ArrayChange<T>::fromSignal(signal);
}

bool sameMembers(const Group& a, const Group& b) { return a.members() == b.members(); }

// Item keys in key order: moving items changes no row.
bool sameItemKeys(const PixelMatrix& a, const PixelMatrix& b)
{
    if (a.items().size() != b.items().size())
        return false;
    return std::equal(a.items().begin(), a.items().end(), b.items().begin(),
                      [](const auto& x, const auto& y) { return x.first == y.first; });
}

qint64 controllerOf(quint32 controllerNumber) { return controllerNumber == 0xffffffffu ? -1 : qint64(controllerNumber); }

} // namespace

void BrowserModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    switch (signal.arrayId) {
    case Fixture::ArrayId: onFixturesChanged(signal); break;
    case Group::ArrayId: onGroupsChanged(signal); break;
    case StaticSceneArray: onStaticScenesChanged(signal); break;
    case PixelMatrix::ArrayId: onPixelMatricesChanged(signal); break;
    case DaliInterface::ArrayId: onDaliInterfacesChanged(signal); break;
    case Timeline::ArrayId: onTimelinesChanged(signal); break;
    case Controller::ArrayId: onControllersChanged(signal); break;
    case CompositionArray: onCompositionsChanged(signal); break;
    case PixtureContainer::ArrayId: onPixtureContainersChanged(signal); break;
    case AdjustmentArray: onAdjustmentsChanged(signal); break;
    case PixtureGroup::ArrayId: onPixtureGroupsChanged(signal); break;
    case ColourTagArray: onColourTagsChanged(signal); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Shared steps

void BrowserModel::refreshController(quint32 controllerId)
{
    dropControllerRows(controllerId);
    refreshNode(R::make(R::Controller, quint16(controllerId)));
}

void BrowserModel::virtualGroupCountChange(quint16 groupId, quint32 oldCount, quint32 newCount)
{
    if (oldCount == newCount)
        return;
    const FixOrGroupKey key = R::group(groupId);
    if (oldCount != 0 && newCount != 0) {
        if (const auto it = m_nodes.find(key.value); it != m_nodes.end()) {
            it->second->childCount = newCount;
            tellCount(it->second.get(), oldCount, newCount);
        }
        return;
    }
    if (newCount == 0)
        removeNode(key);
    rebuildRoot();
    setResetPending();
}

void BrowserModel::attachPixturesRow(quint32 containerId)
{
    const ContainerRows* rows = containerRows(containerId);
    const FixOrGroupKey key = R::make(R::Pixtures, quint16(containerId));
    const NodePtr node = makeNode(key, rows ? rows->container->getPixtureCount() : 0);
    const qint32 controller = UsageTracker::controllerOfLayout(qint32(containerId));
    if (controller >= 0 && controller < qint32(ControllerCapacity))
        if (const auto it = m_nodes.find(R::make(R::Controller, quint16(controller)).value); it != m_nodes.end())
            it->second->children[0] = node;
    setResetPending();
}

// ---------------------------------------------------------------------------------------------
// Project properties, timelines, scenes

void BrowserModel::onProjectPropertiesChanged(const Archive::ObjectChangeSignal& signal)
{
    if (!m_active)
        return;
    const Archive::ConstObjectPtr<ProjectProperties> properties(signal.newObject);
    if (!properties)
        return;
    const bool flag = properties->isSimulationAudioEnabled();
    if (flag == m_simulationAudio)
        return;
    const quint32 controllers = quint32(m_audioControllers.size());
    m_simulationAudio = flag;
    virtualGroupCountChange(R::AudioGroup, (flag ? 0 : 1) + controllers, (flag ? 1 : 0) + controllers);
}

void BrowserModel::onTimelinesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const std::vector<quint32>* tracks = sceneTracks();
    const quint32 oldCount = tracks ? quint32(tracks->size()) : 0;
    quint32 newCount = oldCount;
    const auto change = changesOf<Timeline>(signal);
    for (const auto& e : change.created)
        m_sceneTracks[e.id] = e.object->rows();
    for (const auto& e : change.deleted) {
        m_sceneTracks.erase(e.id);
        if (qint64(e.id) == m_currentTimeline)
            newCount = 0;
    }
    for (const auto& e : change.changed) {
        m_sceneTracks[e.id] = e.current->rows();
        if (qint64(e.id) == m_currentTimeline)
            newCount = quint32(e.current->rows().size());
    }
    virtualGroupCountChange(R::ScenesGroup, oldCount, newCount);
}

void BrowserModel::setCurrentTimeline(qint32 timelineId)
{
    if (timelineId == m_currentTimeline)
        return;
    if (!m_active) {
        m_currentTimeline = timelineId;
        return;
    }
    const std::vector<quint32>* tracks = sceneTracks();
    const quint32 oldCount = tracks ? quint32(tracks->size()) : 0;
    m_currentTimeline = timelineId;
    tracks = sceneTracks();
    virtualGroupCountChange(R::ScenesGroup, oldCount, tracks ? quint32(tracks->size()) : 0);
}

void BrowserModel::onStaticScenesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<StaticScene>(signal);
    const quint32 count = Archive::findArray(StaticSceneArray) ? Archive::objectCount(StaticSceneArray) : 0;
    // The proxies show the Scenes group only while the project has a static scene.
    if (change.created.size() == count || (count == 0 && !change.deleted.empty()))
        if (!change.created.empty() || !change.deleted.empty())
            setResetPending();
}

// ---------------------------------------------------------------------------------------------
// Controllers and DALI interfaces

void BrowserModel::onControllersChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    bool structural = false;
    bool controllersChanged = false;
    bool audioChanged = false;
    ControllerSet retyped;
    const auto change = changesOf<Controller>(signal);

    for (const auto& e : change.created) {
        if (e.id >= ControllerCapacity)
            continue;
        const quint8 type = e.object->getType();
        if (isVideoType(type)) {
            structural |= m_videoControllers.empty() || audioHasNoRows();
            insertNumbered(m_videoControllers, e.id, e.object->getUserNumber());
            insertNumbered(m_audioControllers, e.id, e.object->getUserNumber());
            controllersChanged = audioChanged = true;
        } else if (type == AudioController) {
            structural |= audioHasNoRows();
            insertNumbered(m_audioControllers, e.id, e.object->getUserNumber());
            audioChanged = true;
        }
    }
    for (const auto& e : change.deleted) {
        if (e.id >= ControllerCapacity)
            continue;
        const quint8 type = e.object->getType();
        if (isVideoType(type)) {
            dropControllerRows(e.id);
            removeNumbered(m_videoControllers, e.id);
            removeNode(R::make(R::Controller, quint16(e.id)));
            removeNumbered(m_audioControllers, e.id);
            structural |= m_videoControllers.empty() || audioHasNoRows();
            controllersChanged = audioChanged = true;
        } else if (type == AudioController) {
            removeNumbered(m_audioControllers, e.id);
            structural |= audioHasNoRows();
            audioChanged = true;
        }
    }
    for (const auto& e : change.changed) {
        if (e.id >= ControllerCapacity)
            continue;
        const Controller& before = *e.previous;
        const Controller& after = *e.current;
        const quint8 type = after.getType();
        const bool sameNumber = before.getUserNumber() == after.getUserNumber();
        const bool sameName = before.getUserName() == after.getUserName();
        if (isVideoType(type)) {
            dropControllerRows(e.id);
            if (!isVideoType(before.getType())) {
                // A controller that becomes a video controller gains its rows in both groups.
                removeNumbered(m_videoControllers, e.id);
                removeNumbered(m_audioControllers, e.id);
                structural |= m_videoControllers.empty() || audioHasNoRows();
                insertNumbered(m_videoControllers, e.id, after.getUserNumber());
                insertNumbered(m_audioControllers, e.id, after.getUserNumber());
                controllersChanged = audioChanged = true;
            } else if (sameNumber && sameName) {
                if (type != before.getType())
                    retyped.set(e.id);
            } else if (sameNumber) {
                tellData(R::make(R::Controller, quint16(e.id)));
                tellData(R::make(R::Audio, quint16(e.id)));
                if (type != before.getType())
                    retyped.set(e.id);
            } else {
                removeNumbered(m_videoControllers, e.id);
                insertNumbered(m_videoControllers, e.id, after.getUserNumber());
                removeNumbered(m_audioControllers, e.id);
                insertNumbered(m_audioControllers, e.id, after.getUserNumber());
                controllersChanged = audioChanged = true;
            }
        } else if (type == AudioController && before.getType() == AudioController) {
            if (!sameNumber) {
                removeNumbered(m_audioControllers, e.id);
                insertNumbered(m_audioControllers, e.id, after.getUserNumber());
                audioChanged = true;
            } else if (!sameName) {
                tellData(R::make(R::Audio, quint16(e.id)));
            }
        } else if (type == AudioController) {
            // From another type; a video controller leaves the Controllers group too.
            if (isVideoType(before.getType())) {
                dropControllerRows(e.id);
                removeNumbered(m_videoControllers, e.id);
                removeNode(R::make(R::Controller, quint16(e.id)));
                removeNumbered(m_audioControllers, e.id);
                structural |= m_videoControllers.empty();
                controllersChanged = true;
            }
            structural |= audioHasNoRows();
            insertNumbered(m_audioControllers, e.id, after.getUserNumber());
            audioChanged = true;
        } else if (before.getType() == AudioController || isVideoType(before.getType())) {
            if (isVideoType(before.getType())) {
                dropControllerRows(e.id);
                removeNumbered(m_videoControllers, e.id);
                removeNode(R::make(R::Controller, quint16(e.id)));
                structural |= m_videoControllers.empty();
                controllersChanged = true;
            }
            removeNumbered(m_audioControllers, e.id);
            structural |= audioHasNoRows();
            audioChanged = true;
        }
    }
    if (retyped.any()) {
        setResetPending();
        for (std::size_t c = 0; c < retyped.size(); ++c)
            if (retyped.test(c))
                refreshNode(R::make(R::Controller, quint16(c)));
    }
    if (structural) {
        if (m_videoControllers.empty())
            removeNode(R::group(R::ControllersGroup));
        if (audioHasNoRows())
            removeNode(R::group(R::AudioGroup));
        rebuildRoot();
        setResetPending();
    } else {
        if (controllersChanged)
            refreshNode(R::group(R::ControllersGroup));
        if (audioChanged)
            refreshNode(R::group(R::AudioGroup));
    }
}

void BrowserModel::onDaliInterfacesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    bool structural = false;
    bool daliChanged = false;
    const auto change = changesOf<DaliInterface>(signal);
    for (const auto& e : change.created) {
        if (e.id > 0xffff)
            continue;
        structural |= m_daliInterfaces.empty();
        insertNumbered(m_daliInterfaces, e.id, e.object->getUserNumber());
        daliChanged = true;
    }
    for (const auto& e : change.deleted) {
        if (e.id > 0xffff)
            continue;
        m_daliInterfaceRows.erase(e.id);
        removeNumbered(m_daliInterfaces, e.id);
        removeNode(R::make(R::DaliInterface, quint16(e.id)));
        structural |= m_daliInterfaces.empty();
        daliChanged = true;
    }
    for (const auto& e : change.changed) {
        if (e.id > 0xffff)
            continue;
        const FixOrGroupKey key = R::make(R::DaliInterface, quint16(e.id));
        const DaliInterfaceRows* rows = daliInterfaceRows(e.id);
        const bool hadRows = !rows->groups.empty() || !rows->fixtures.empty();
        const qint32 universe = UsageTracker::universeOfKey(e.id);
        const bool hasRows = !e.current->membersOf(DaliGroupFrames).empty()
                             || (universe >= 0 && PatchCache::instance().entries().hasUniverse(universe));
        m_daliInterfaceRows.erase(e.id);
        if (hasRows && !hadRows) {
            daliChanged = true;
        } else if (hasRows) {
            refreshNode(key);
        } else if (hadRows) {
            removeNode(key);
            daliChanged = true;
        }
        if (e.previous->getUserName() != e.current->getUserName())
            tellData(key);
        if (e.previous->getUserNumber() != e.current->getUserNumber()) {
            // The interface takes its new place among the others.
            removeNumbered(m_daliInterfaces, e.id);
            insertNumbered(m_daliInterfaces, e.id, e.current->getUserNumber());
            daliChanged = true;
        }
    }
    if (structural) {
        if (m_daliInterfaces.empty())
            removeNode(R::group(R::DaliGroupId));
        rebuildRoot();
        setResetPending();
    } else if (daliChanged) {
        refreshNode(R::group(R::DaliGroupId));
    }
}

void BrowserModel::onPatchChanged(const std::set<Archive::ObjectId>& changedUniverseIds,
                                  const std::set<Archive::ObjectId>&)
{
    if (!m_active)
        return;
    bool refreshed = false;
    for (const Archive::ObjectId universeId : changedUniverseIds) {
        if (!Archive::findArray(Universe::ArrayId))
            break;
        const Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
        if (!universe || universe->getKey().type != Patch::ProtocolDali)
            continue;
        const qint64 interfaceId = qint64(universe->getKey().number);
        if (interfaceId < 0 || interfaceId > 0xffff)
            continue;
        m_daliInterfaceRows.erase(quint32(interfaceId));
        refreshNode(R::make(R::DaliInterface, quint16(interfaceId)));
        refreshed = true;
    }
    if (refreshed)
        refreshNode(R::group(R::DaliGroupId));
}

// ---------------------------------------------------------------------------------------------
// Fixtures, groups, pixel matrices

void BrowserModel::onFixturesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<Fixture>(signal);
    std::set<quint64> gained;
    std::set<quint64> gone;
    for (const auto& e : change.deleted) {
        gone.insert(e.object->getFixOrGroupKey().value);
        m_fixtureRows.erase(e.id);
        m_daliFixtureRows.erase(e.id);
    }
    removeNodes(gone);
    for (const auto& e : change.changed) {
        if (e.id >= FixtureCapacity)
            continue;
        const FixOrGroupKey oldKey = e.previous->getFixOrGroupKey();
        const FixOrGroupKey newKey = e.current->getFixOrGroupKey();
        if (e.previous->getUserNumber() != e.current->getUserNumber()
            || e.previous->getUserName() != e.current->getUserName())
            tellData(newKey);
        // A rename in the same commit does not hide a change of the rows: both are told.
        if (e.previous->getFixtureModelId() == e.current->getFixtureModelId() && oldKey == newKey
            && e.previous->getElementIds() == e.current->getElementIds())
            continue;
        m_fixtureRows.erase(e.id);
        m_daliFixtureRows.erase(e.id);
        if (oldKey != newKey)
            removeNode(oldKey);
        if (m_nodes.count(newKey.value))
            refreshNode(newKey);
        else
            gained.insert(newKey.value);
    }
    // A fixture that had no rows of its own and now has some gets its node in every group,
    // pixel matrix and DALI interface that shows it.
    attachNewNodes(gained);
}

void BrowserModel::onGroupsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<Group>(signal);
    std::map<quint64, NodePtr> newNodes;
    std::vector<NodePtr> toBuild;
    const auto placeAtTop = [this](const NodePtr& node, quint16 groupId) {
        // The two top-level groups sit at the root rows 0 and 1.
        if (groupId == R::AllGroups)
            m_root->children[0] = node;
        else if (groupId == R::AllPixelMatrices)
            m_root->children[1] = node;
    };
    for (const auto& e : change.created) {
        if (e.id > 0xffff || e.object->members().empty())
            continue;
        const NodePtr node = makeNode(R::group(quint16(e.id)), quint32(e.object->members().size()));
        newNodes[node->key.value] = node;
        toBuild.push_back(node);
        placeAtTop(node, quint16(e.id));
    }
    for (const auto& e : change.deleted)
        if (e.id <= 0xffff)
            removeNode(R::group(quint16(e.id)));
    for (const auto& e : change.changed) {
        if (e.id > 0xffff)
            continue;
        const FixOrGroupKey key = R::group(quint16(e.id));
        if (!sameMembers(*e.previous, *e.current)) {
            if (const auto it = m_nodes.find(key.value); it != m_nodes.end()) {
                if (e.current->members().empty()) {
                    removeNode(key);
                } else {
                    it->second->children.clear();
                    it->second->childCount = quint32(e.current->members().size());
                    toBuild.push_back(it->second);
                }
            } else if (!e.current->members().empty()) {
                const NodePtr node = makeNode(key, quint32(e.current->members().size()));
                newNodes[key.value] = node;
                toBuild.push_back(node);
                placeAtTop(node, quint16(e.id));
            }
        }
        if (e.previous->getUserName() != e.current->getUserName()
            || e.previous->getUserNumber() != e.current->getUserNumber()
            || e.previous->getColourTagId() != e.current->getColourTagId())
            tellData(key);
    }
    if (!toBuild.empty()) {
        for (const NodePtr& node : toBuild)
            buildChildren(node);
        setResetPending();
    }
    if (!newNodes.empty()) {
        for (Archive::ObjectIterator<Group> it(Archive::getArray(Group::ArrayId)); it.next();) {
            const auto holder = m_nodes.find(R::group(quint16(it.currentId())).value);
            if (it.currentId() > 0xffff || holder == m_nodes.end())
                continue;
            const auto& members = it.current()->members();
            for (quint32 i = 0; i < members.size(); ++i)
                if (const auto n = newNodes.find(members[i].value); n != newNodes.end() && n->second != holder->second)
                    holder->second->children[i] = n->second;
        }
        setResetPending();
    }
}

void BrowserModel::onPixelMatricesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<PixelMatrix>(signal);
    bool refreshAllMatrices = false;
    for (const auto& e : change.deleted) {
        if (e.id > 0xffff)
            continue;
        removeNode(R::make(R::PixelMatrix, quint16(e.id)));
        m_pixelMatrixRows.erase(e.id);
    }
    for (const auto& e : change.changed) {
        if (e.id > 0xffff)
            continue;
        const FixOrGroupKey key = R::make(R::PixelMatrix, quint16(e.id));
        if (!sameItemKeys(*e.previous, *e.current)) {
            m_pixelMatrixRows.erase(e.id);
            if (const auto it = m_nodes.find(key.value); it != m_nodes.end()) {
                if (!e.current->items().empty()) {
                    const NodePtr node = it->second;
                    node->children.clear();
                    node->childCount = rowCount(key);
                    buildChildren(node);
                    refreshAllMatrices = true;
                } else {
                    removeNode(key);
                }
            } else {
                refreshAllMatrices = true;
            }
        }
        if (e.previous->getUserName() != e.current->getUserName())
            tellData(key);
    }
    if (refreshAllMatrices)
        refreshNode(R::group(R::AllPixelMatrices));
}

// ---------------------------------------------------------------------------------------------
// Pixtures, pixture groups, compositions, adjustments, colour tags

void BrowserModel::onPixtureContainersChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<PixtureContainer>(signal);
    for (const auto& e : change.created) {
        if (e.id > 0xffff || e.object->getPixtureCount() == 0)
            continue;
        const FixOrGroupKey key = R::make(R::Pixtures, quint16(e.id));
        m_containerRows.erase(e.id);
        if (!m_nodes.count(key.value))
            attachPixturesRow(e.id);
        refreshNode(key);
    }
    for (const auto& e : change.deleted) {
        if (e.id > 0xffff)
            continue;
        m_containerRows.erase(e.id);
        std::set<quint64> gone;
        const PixtureContainer& old = *e.object;
        for (qint64 i = old.firstKey(); i >= 0; i = old.nextKey(quint64(i)))
            if (const FixOrGroupKey k = R::pixture(e.id, quint32(i)); m_nodes.count(k.value))
                gone.insert(k.value);
        gone.insert(R::make(R::Pixtures, quint16(e.id)).value);
        removeNodes(gone);
    }
    for (const auto& e : change.changed) {
        if (e.id > 0xffff)
            continue;
        // Moves and turns of pixtures change no row.
        const PixtureContainerChanges* changes = m_pixtureChanges.find(e.id);
        if (!changes || changes->onlyGeometryChanged())
            continue;
        m_containerRows.erase(e.id);
        std::set<quint64> gone;
        const PixtureContainer& old = *e.previous;
        for (qint64 i = old.firstKey(); i >= 0; i = old.nextKey(quint64(i)))
            if (const FixOrGroupKey k = R::pixture(e.id, quint32(i)); !e.current->contains(quint32(i)) && m_nodes.count(k.value))
                gone.insert(k.value);
        removeNodes(gone);
        const FixOrGroupKey key = R::make(R::Pixtures, quint16(e.id));
        if (m_nodes.count(key.value)) {
            refreshNode(key);
        } else if (e.current->getPixtureCount() > 0) {
            attachPixturesRow(e.id);
            refreshNode(key);
        }
    }
}

void BrowserModel::onPixtureGroupsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<PixtureGroup>(signal);
    ControllerSet controllers;
    const auto markGroupController = [&](const PixtureGroup& group) {
        if (group.containerId <= 0xffff)
            markController(controllers, UsageTracker::controllerOfLayout(qint32(group.containerId)));
    };
    for (const auto& e : change.created)
        markGroupController(*e.object);
    for (const auto& e : change.deleted) {
        if (e.id <= 0xffff)
            removeNode(R::make(R::PixtureGroup, quint16(e.id)));
        m_pixtureGroupRows.erase(e.id);
        markGroupController(*e.object);
    }
    for (const auto& e : change.changed) {
        if (e.id > 0xffff)
            continue;
        const FixOrGroupKey key = R::make(R::PixtureGroup, quint16(e.id));
        if (e.previous->members != e.current->members || e.previous->containerId != e.current->containerId) {
            m_pixtureGroupRows.erase(e.id);
            if (const auto it = m_nodes.find(key.value); it != m_nodes.end()) {
                if (!e.current->members.empty()) {
                    const NodePtr node = it->second;
                    node->children.clear();
                    node->childCount = quint32(e.current->members.size());
                    buildChildren(node);
                    markGroupController(*e.current);
                } else {
                    removeNode(key);
                }
            } else {
                markGroupController(*e.current);
            }
        }
        if (e.previous->id.getUserName() != e.current->id.getUserName()
            || e.previous->id.getUserNumber() != e.current->id.getUserNumber()
            || e.previous->colourTag != e.current->colourTag) {
            tellData(key);
            // A new number may move the group among its controller's rows.
            if (e.previous->id.getUserNumber() != e.current->id.getUserNumber())
                markGroupController(*e.current);
        }
    }
    if (controllers.any()) {
        setResetPending();
        for (std::size_t c = 0; c < controllers.size(); ++c)
            if (controllers.test(c))
                refreshController(quint32(c));
    }
}

void BrowserModel::onCompositionsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<Composition>(signal);
    ControllerSet controllers;
    const auto markAndDrop = [&](qint64 controller) {
        if (controller >= 0 && controller < qint64(ControllerCapacity)) {
            dropControllerRows(controller);
            markController(controllers, controller);
        }
    };
    for (const auto& e : change.created)
        markAndDrop(controllerOf(e.object->getControllerNumber()));
    for (const auto& e : change.deleted) {
        m_compositionRows.erase(e.id);
        markAndDrop(controllerOf(e.object->getControllerNumber()));
        if (e.id <= 0xffff)
            removeNode(R::make(R::Composition, quint16(e.id)));
    }
    for (const auto& e : change.changed) {
        m_compositionRows.erase(e.id);
        if (e.id > 0xffff)
            continue;
        const FixOrGroupKey key = R::make(R::Composition, quint16(e.id));
        const int before = e.previous->getContentTargetInstanceCount();
        const int after = e.current->getContentTargetInstanceCount();
        if (before == 0 && after > 0)
            markController(controllers, controllerOf(e.current->getControllerNumber()));
        else if (before > 0 && after == 0)
            removeNode(key);
        else
            refreshNode(key);
        if (e.previous->getControllerNumber() != e.current->getControllerNumber()) {
            // Moved to another controller: both controllers' rows change.
            markAndDrop(controllerOf(e.previous->getControllerNumber()));
            markAndDrop(controllerOf(e.current->getControllerNumber()));
        }
        if (e.previous->userId().getUserNumber() != e.current->userId().getUserNumber())
            markAndDrop(controllerOf(e.current->getControllerNumber()));
        if (e.previous->getUserName() != e.current->getUserName())
            tellData(key);
    }
    if (controllers.any()) {
        setResetPending();
        for (std::size_t c = 0; c < controllers.size(); ++c)
            if (controllers.test(c))
                refreshNode(R::make(R::Controller, quint16(c)));
    }
}

void BrowserModel::onAdjustmentsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    const auto change = changesOf<Adjustment>(signal);
    ControllerSet controllers;
    for (const auto& e : change.created)
        markController(controllers, controllerOf(e.object->getControllerNumber()));
    for (const auto& e : change.deleted)
        markController(controllers, controllerOf(e.object->getControllerNumber()));
    for (const auto& e : change.changed) {
        if (e.previous->getControllerNumber() != e.current->getControllerNumber()) {
            markController(controllers, controllerOf(e.previous->getControllerNumber()));
            markController(controllers, controllerOf(e.current->getControllerNumber()));
        }
        if (e.id <= 0xffff
            && (e.previous->userId().getUserNumber() != e.current->userId().getUserNumber()
                || e.previous->getUserName() != e.current->getUserName()))
            tellData(R::make(R::Adjustment, quint16(e.id)));
    }
    if (controllers.none())
        return;
    setResetPending();
    for (std::size_t c = 0; c < controllers.size(); ++c) {
        if (!controllers.test(c))
            continue;
        dropControllerRows(c);
        const std::size_t count = UsageTracker::controllerAdjustments(quint32(c))->size();
        const FixOrGroupKey adjustments = R::make(R::Adjustments, quint16(c));
        const bool hasNode = m_nodes.count(adjustments.value) != 0;
        if (!hasNode && count > 0) {
            refreshNode(R::make(R::Controller, quint16(c)));
        } else if (hasNode && count == 0) {
            removeNode(adjustments);
            refreshNode(R::make(R::Controller, quint16(c)));
        } else {
            refreshNode(adjustments);
        }
    }
}

void BrowserModel::onColourTagsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!m_active)
        return;
    std::bitset<ColourTagCapacity> tags;
    for (const auto& e : changesOf<ColourTag>(signal).changed)
        if (e.id < ColourTagCapacity)
            tags.set(e.id);
    if (tags.none() || !Archive::findArray(Group::ArrayId))
        return;
    for (Archive::ObjectIterator<Group> it(Archive::getArray(Group::ArrayId)); it.next();) {
        const quint32 tag = it.current()->getColourTagId();
        if (tag < ColourTagCapacity && tags.test(tag) && it.currentId() <= 0xffff)
            tellData(R::group(quint16(it.currentId())));
    }
}
