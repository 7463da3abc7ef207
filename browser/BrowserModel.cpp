#include "browser/BrowserModel.h"

#include "appengine/BrevixOperations.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "fixtures/PixtureContainer.h"
#include "fixtures/PixtureGroup.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/PanelStates.h"
#include "model/PixelMatrix.h"
#include "model/ProjectProperties.h"
#include "model/ViewStates.h"
#include "model/dali/DaliInterface.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "programming/Timeline.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QIcon>

#include <algorithm>

namespace {

namespace R = BrowserRow;

constexpr quint32 ProjectPropertiesArray = 0;
constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;
constexpr quint8 VideoController = 4;
constexpr quint8 VideoControllerPlus = 5;
constexpr quint8 AudioController = 2;
constexpr quint32 ContentTargetRows = 7;
constexpr quint8 DaliGroupFrames = 16;

// The top-level rows, in their order.
constexpr quint16 TopLevelGroups[BrowserModel::RootRowCount] = {R::AllGroups,        R::AllPixelMatrices, R::ScenesGroup,
                                                                 R::DaliGroupId,      R::ControllersGroup, R::AudioGroup};

bool isVideoType(quint8 type) { return type == VideoController || type == VideoControllerPlus; }

// Ids that keys carry in 16 bits; a larger id (only in damaged files) would alias another row.
bool fitsKey(qint64 id) { return id >= 0 && id <= 0xffff; }

template <class T>
Archive::ConstObjectPtr<T> read(quint32 arrayId, quint64 objectId)
{
    if (objectId > 0xffffffffu || !Archive::findArray(arrayId))
        return {};
    return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, Archive::ObjectId(objectId)));
}

// Sorts ids by the user numbers `numberOf` gives; ids whose object is missing are dropped.
template <class Ids, class NumberOf>
std::vector<quint16> byUserNumber(const Ids& ids, NumberOf numberOf)
{
    std::vector<std::pair<qint32, quint16>> entries;
    for (const auto id : ids) {
        if (!fitsKey(qint64(id)))
            continue;
        if (const std::optional<qint32> number = numberOf(quint32(id)))
            entries.emplace_back(*number, quint16(id));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<quint16> out;
    out.reserve(entries.size());
    for (const auto& e : entries)
        out.push_back(e.second);
    return out;
}

} // namespace

BrowserModel* BrowserModel::s_instance = nullptr;

void BrowserModel::create(GuiFeaturesManager& features, PixtureChangeTracker& pixtureChanges)
{
    if (!s_instance)
        s_instance = new BrowserModel(features, pixtureChanges);
}

BrowserModel* BrowserModel::instance() { return s_instance; }

void BrowserModel::destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

BrowserModel::BrowserModel(GuiFeaturesManager& features, PixtureChangeTracker& pixtureChanges)
    : QObject(nullptr), GuiFeatureListener(features), m_pixtureChanges(pixtureChanges),
      m_root(std::make_shared<BrowserModelNode>())
{
    watchFeature(TimelineAudioFeature, true);
    m_expandAll = new QAction(tr("Expand All"), this);
    m_expandGroups = new QAction(tr("Expand Groups"), this);
    m_collapseAll = new QAction(tr("Collapse All"), this);
    m_hideUnusedRows = new QAction(tr("Hide Unused Rows"), this);
    m_pinAudioRows = new QAction(tr("Pin audio rows"), this);
    m_hideUnusedRows->setCheckable(true);
    m_pinAudioRows->setCheckable(true);
    m_pinAudioRows->setIcon(QIcon(QStringLiteral("vlmr:/icons/pin.svg")));
    connect(m_expandAll, &QAction::triggered, this, [this] { expandInternal(false); });
    connect(m_expandGroups, &QAction::triggered, this, [this] { expandInternal(true); });
    connect(m_collapseAll, &QAction::triggered, this, [this] { m_expansion.clearAll(); });
    connect(m_pinAudioRows, &QAction::toggled, this, [this](bool on) {
        BrevixOperations::setBrowserAudioRowsFrozen(on);
        emit modelReset();
    });
    reloadIcons();
}

BrowserModel::~BrowserModel()
{
    QObject::disconnect(m_patchConnection);
    clearNodes();
}

void BrowserModel::clearNodes()
{
    // Groups that hold themselves through other groups make their nodes hold each other: the
    // child maps are emptied first so that every node is freed.
    for (auto& entry : m_nodes)
        entry.second->children.clear();
    m_nodes.clear();
}

void BrowserModel::reloadIcons()
{
    m_expandAll->setIcon(QIcon(QStringLiteral("vlmr:/icons/expand_all.svg")));
    m_expandGroups->setIcon(QIcon(QStringLiteral("vlmr:/icons/expand_groups.svg")));
    m_collapseAll->setIcon(QIcon(QStringLiteral("vlmr:/icons/collapse_all.svg")));
    m_hideUnusedRows->setIcon(QIcon(QStringLiteral("vlmr:/icons/hide_unused_rows.svg")));
}

void BrowserModel::guiFeaturesChanged() { m_pinAudioRows->setVisible(isFeatureEnabled(TimelineAudioFeature)); }

// ---------------------------------------------------------------------------------------------
// Life with the project

void BrowserModel::activate()
{
    m_active = true;
    m_resetPending = false;
    if (const auto properties = read<ProjectProperties>(ProjectPropertiesArray, 0))
        m_simulationAudio = properties->isSimulationAudioEnabled();
    if (Archive::findArray(DaliInterface::ArrayId))
        for (Archive::ObjectIterator<DaliInterface> it(Archive::getArray(DaliInterface::ArrayId)); it.next();)
            if (fitsKey(it.currentId()))
                insertNumbered(m_daliInterfaces, it.currentId(), it.current()->getUserNumber());
    if (Archive::findArray(Timeline::ArrayId))
        for (Archive::ObjectIterator<Timeline> it(Archive::getArray(Timeline::ArrayId)); it.next();)
            m_sceneTracks[it.currentId()] = it.current()->rows();
    if (Archive::findArray(Controller::ArrayId))
        for (Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId)); it.next();) {
            const quint32 id = it.currentId();
            if (id >= ControllerCapacity)
                continue;
            const quint8 type = it.current()->getType();
            if (isVideoType(type))
                insertNumbered(m_videoControllers, id, it.current()->getUserNumber());
            if (isVideoType(type) || type == AudioController)
                insertNumbered(m_audioControllers, id, it.current()->getUserNumber());
        }
    rebuildRoot();
    QObject::disconnect(m_patchConnection);
    m_patchConnection = connect(&PatchCache::instance(), &PatchCache::patchChanged, this, &BrowserModel::onPatchChanged);
    if (const auto state = read<BrowserState>(ViewStateIndex::ArrayId, ViewStateIndex::Browser)) {
        m_expansion.setPaths(state->expandedRows);
        const QSignalBlocker blocker(m_pinAudioRows);
        m_pinAudioRows->setChecked(state->audioRowsFrozen);
    }
    guiFeaturesChanged();
    emit modelReset();
}

void BrowserModel::deactivate()
{
    QObject::disconnect(m_patchConnection);
    m_patchConnection = {};
    m_root->children.clear();
    m_root->childCount = 0;
    emit modelReset();
    clearNodes();
    m_expansion.clearSilently();
    m_compositionRows.clear();
    m_controllerRows.clear();
    m_daliInterfaceRows.clear();
    m_daliFixtureRows.clear();
    m_fixtureRows.clear();
    m_containerRows.clear();
    m_pixelMatrixRows.clear();
    m_pixtureGroupRows.clear();
    m_daliInterfaces.clear();
    m_sceneTracks.clear();
    m_videoControllers.clear();
    m_audioControllers.clear();
    m_simulationAudio = false;
    m_hideUnusedRows->setChecked(false);
    m_currentTimeline = -1;
    m_resetPending = false;
    m_active = false;
}

void BrowserModel::flushAfterCommit()
{
    if (m_resetPending) {
        m_resetPending = false;
        emit modelReset();
    }
    m_expansion.flushPending();
}

// ---------------------------------------------------------------------------------------------
// Ordered lists

void BrowserModel::insertNumbered(NumberedList& list, quint32 id, qint32 number)
{
    const auto at = std::upper_bound(list.begin(), list.end(), number,
                                     [](qint32 n, const Numbered& e) { return n < e.number; });
    list.insert(at, Numbered{id, number});
}

bool BrowserModel::removeNumbered(NumberedList& list, quint32 id)
{
    const auto it = std::find_if(list.begin(), list.end(), [id](const Numbered& e) { return e.id == id; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

void BrowserModel::markController(ControllerSet& set, qint64 controllerId)
{
    if (controllerId >= 0 && controllerId < qint64(ControllerCapacity))
        set.set(std::size_t(controllerId));
}

// ---------------------------------------------------------------------------------------------
// Caches

std::vector<quint8> BrowserModel::patchPointsOfModel(quint32 modelId) const
{
    std::vector<quint8> out;
    const auto model = read<FixtureModel>(FixtureModel::ArrayId, modelId);
    if (!model)
        return out;
    const auto counts = model->getPatchPointChannelCounts();
    if (counts.size() > 1)
        for (const auto& c : counts)
            out.push_back(quint8(c.id));
    return out;
}

const BrowserModel::FixtureRows* BrowserModel::fixtureRows(quint32 fixtureId)
{
    if (const auto it = m_fixtureRows.find(fixtureId); it != m_fixtureRows.end())
        return &it->second;
    FixtureRows rows;
    if (const auto fixture = read<Fixture>(Fixture::ArrayId, fixtureId)) {
        const auto& elements = fixture->getElementIds();
        if (elements.size() > 1)
            for (quint32 e : elements)
                rows.elements.push_back(quint16(e));
        rows.patchPoints = patchPointsOfModel(fixture->getFixtureModelId());
    }
    return &m_fixtureRows.emplace(fixtureId, std::move(rows)).first->second;
}

const std::vector<quint8>* BrowserModel::daliFixtureRows(quint32 fixtureId)
{
    if (const auto it = m_daliFixtureRows.find(fixtureId); it != m_daliFixtureRows.end())
        return &it->second;
    std::vector<quint8> rows;
    if (const auto fixture = read<Fixture>(Fixture::ArrayId, fixtureId))
        rows = patchPointsOfModel(fixture->getFixtureModelId());
    return &m_daliFixtureRows.emplace(fixtureId, std::move(rows)).first->second;
}

const BrowserModel::ControllerRows* BrowserModel::controllerRows(quint32 controllerId)
{
    if (const auto it = m_controllerRows.find(controllerId); it != m_controllerRows.end())
        return &it->second;
    if (controllerId >= ControllerCapacity)
        return nullptr;
    const auto controller = read<Controller>(Controller::ArrayId, controllerId);
    if (!controller)
        return nullptr;
    ControllerRows rows;
    rows.type = controller->getType();
    const qint32 layout = controller->getDviLayoutId();
    rows.pixturesRow = fitsKey(layout) ? quint16(layout) : quint16(0xffff);
    if (layout >= 0) {
        const auto groups = UsageTracker::pixtureGroupsOf(quint32(layout));
        std::vector<quint32> ids;
        for (auto g = groups->find_first(); g != groups->npos; g = groups->find_next(g))
            ids.push_back(quint32(g));
        rows.pixtureGroups = byUserNumber(ids, [](quint32 id) -> std::optional<qint32> {
            const auto group = read<PixtureGroup>(PixtureGroup::ArrayId, id);
            return group ? std::optional<qint32>(group->id.getUserNumber()) : std::nullopt;
        });
    }
    rows.compositions = byUserNumber(*UsageTracker::controllerCompositions(controllerId),
                                     [](quint32 id) -> std::optional<qint32> {
                                         const auto c = read<Composition>(CompositionArray, id);
                                         return c ? std::optional<qint32>(c->userId().getUserNumber()) : std::nullopt;
                                     });
    if (rows.type == VideoControllerPlus)
        for (quint32 id : *UsageTracker::controllerAdjustments(controllerId))
            if (fitsKey(id))
                rows.adjustments.push_back(quint16(id));
    return &m_controllerRows.emplace(controllerId, std::move(rows)).first->second;
}

const BrowserModel::DaliInterfaceRows* BrowserModel::daliInterfaceRows(quint32 interfaceId)
{
    if (const auto it = m_daliInterfaceRows.find(interfaceId); it != m_daliInterfaceRows.end())
        return &it->second;
    DaliInterfaceRows rows;
    if (const auto interface = read<DaliInterface>(DaliInterface::ArrayId, interfaceId)) {
        for (const auto& entry : interface->membersOf(DaliGroupFrames))
            if (entry.first <= 0xff)
                rows.groups.push_back(quint8(entry.first));
        const qint32 universe = UsageTracker::universeOfKey(interfaceId);
        if (universe >= 0) {
            std::set<quint32> seen;
            const auto range = PatchCache::instance().entries().findUniverse(universe);
            for (auto it = range.first; it != range.second; ++it) {
                if (!it->isFixture() || it->objectId < 0 || quint32(it->objectId) >= FixtureCapacity)
                    continue;
                const quint32 fixtureId = quint32(it->objectId);
                if (!seen.insert(fixtureId).second)
                    continue;
                if (const auto fixture = read<Fixture>(Fixture::ArrayId, fixtureId))
                    rows.fixtures.push_back(R::make(R::DaliFixture, quint16(fixtureId), fixture->getDaliDeviceKind()));
            }
        }
    }
    return &m_daliInterfaceRows.emplace(interfaceId, std::move(rows)).first->second;
}

BrowserModel::ContainerRows* BrowserModel::containerRows(quint32 containerId)
{
    if (const auto it = m_containerRows.find(containerId); it != m_containerRows.end())
        return &it->second;
    ContainerRows rows;
    rows.container = read<PixtureContainer>(PixtureContainer::ArrayId, containerId);
    if (!rows.container)
        return nullptr;
    return &m_containerRows.emplace(containerId, std::move(rows)).first->second;
}

const std::vector<FixOrGroupKey>* BrowserModel::pixelMatrixRows(quint32 matrixId)
{
    if (const auto it = m_pixelMatrixRows.find(matrixId); it != m_pixelMatrixRows.end())
        return &it->second;
    std::vector<FixOrGroupKey> rows;
    if (const auto matrix = read<PixelMatrix>(PixelMatrix::ArrayId, matrixId)) {
        std::vector<const PixmatFixtureInfo*> items;
        items.reserve(matrix->items().size());
        for (const auto& entry : matrix->items())
            if (fitsKey(entry.second.fixtureId) && entry.second.fixtureId < FixtureCapacity)
                items.push_back(&entry.second);
        // By grid position, the second coordinate first; equal positions keep key order.
        std::stable_sort(items.begin(), items.end(), [](const PixmatFixtureInfo* a, const PixmatFixtureInfo* b) {
            return a->position.y != b->position.y ? a->position.y < b->position.y : a->position.x < b->position.x;
        });
        rows.reserve(items.size());
        for (const PixmatFixtureInfo* item : items)
            rows.push_back(item->elementId == PixmatFixtureInfo::WholeFixture
                               ? R::make(R::Fixture, quint16(item->fixtureId))
                               : R::element(quint16(item->fixtureId), quint16(item->elementId)));
    }
    return &m_pixelMatrixRows.emplace(matrixId, std::move(rows)).first->second;
}

const std::vector<FixOrGroupKey>* BrowserModel::compositionRows(quint32 compositionId)
{
    if (const auto it = m_compositionRows.find(compositionId); it != m_compositionRows.end())
        return &it->second;
    std::vector<FixOrGroupKey> rows;
    if (const auto composition = read<Composition>(CompositionArray, compositionId)) {
        const quint32 controller = composition->getControllerNumber();
        const quint16 controllerKey = controller <= 0xffff ? quint16(controller) : quint16(0xffff);
        for (quint32 packed = composition->getFirstContentTargetInstance(); packed < Composition::NoInstance;
             packed = composition->getNextContentTargetInstance(packed))
            rows.push_back(R::contentTargetInstance(controllerKey, compositionId, quint8(packed)));
    }
    return &m_compositionRows.emplace(compositionId, std::move(rows)).first->second;
}

const PixtureGroup* BrowserModel::pixtureGroupRows(quint32 groupId)
{
    if (const auto it = m_pixtureGroupRows.find(groupId); it != m_pixtureGroupRows.end())
        return it->second.get();
    const auto group = read<PixtureGroup>(PixtureGroup::ArrayId, groupId);
    if (!group)
        return nullptr;
    return m_pixtureGroupRows.emplace(groupId, group).first->second.get();
}

const std::vector<quint8>* BrowserModel::pixturePatchPoints(FixOrGroupKey key)
{
    ContainerRows* rows = containerRows(R::pixtureContainer(key));
    if (!rows)
        return nullptr;
    const quint32 index = R::pixtureIndex(key);
    if (!rows->container->contains(index))
        return nullptr;
    const quint16 model = rows->container->getPixture(index).modelIndex;
    auto it = rows->patchPointsByModel.find(model);
    if (it == rows->patchPointsByModel.end())
        it = rows->patchPointsByModel.emplace(model, patchPointsOfModel(model)).first;
    return &it->second;
}

bool BrowserModel::hasPixturesWithRows(quint32 containerId)
{
    ContainerRows* rows = containerRows(containerId);
    if (!rows)
        return false;
    if (rows->anyWithRows < 0) {
        rows->anyWithRows = 0;
        const PixtureContainer& container = *rows->container;
        std::set<quint16> models;
        for (qint64 i = container.firstKey(); i >= 0; i = container.nextKey(quint64(i)))
            models.insert(container.getPixture(quint32(i)).modelIndex);
        for (quint16 model : models) {
            auto it = rows->patchPointsByModel.find(model);
            if (it == rows->patchPointsByModel.end())
                it = rows->patchPointsByModel.emplace(model, patchPointsOfModel(model)).first;
            if (!it->second.empty()) {
                rows->anyWithRows = 1;
                break;
            }
        }
    }
    return rows->anyWithRows > 0;
}

FixOrGroupKey BrowserModel::pixtureAt(quint32 containerId, quint32 position)
{
    ContainerRows* rows = containerRows(containerId);
    if (!rows || position >= rows->container->getPixtureCount())
        return {};
    const PixtureContainer& container = *rows->container;
    const auto next = [&](qint64 after) -> qint64 {
        if (rows->containerOrder)
            return after < 0 ? container.firstKey() : container.nextKey(quint64(after));
        const quint32 previous = after < 0 ? R::NoPixture : quint32(after);
        return UsageTracker::nextPixtureByNumber(UsageTracker::makePixtureKey(previous, containerId));
    };
    const bool continues = rows->cursorPosition >= 0 && qint64(position) >= rows->cursorPosition
                           && rows->cursorIndex < container.getEndKey();
    if (!continues) {
        rows->containerOrder = false;
        qint64 first = next(-1);
        if (first < 0) {
            // The usage index knows none of the container's pixtures: its own order stands in.
            rows->containerOrder = true;
            first = next(-1);
        }
        if (first < 0)
            return {};
        rows->cursorPosition = 0;
        rows->cursorIndex = quint32(first);
    }
    while (rows->cursorPosition < qint64(position)) {
        const qint64 index = next(rows->cursorIndex);
        if (index < 0) {
            rows->cursorPosition = -1;
            return {};
        }
        ++rows->cursorPosition;
        rows->cursorIndex = quint32(index);
    }
    return R::pixture(containerId, rows->cursorIndex);
}

const std::vector<quint32>* BrowserModel::sceneTracks() const
{
    if (m_currentTimeline < 0)
        return nullptr;
    const auto it = m_sceneTracks.find(quint32(m_currentTimeline));
    return it == m_sceneTracks.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Rows

quint32 BrowserModel::rowCount(FixOrGroupKey key)
{
    const quint16 keyId = R::id(key);
    switch (R::kind(key)) {
    case R::Root:
        return key.value == 0 ? RootRowCount : 0;
    case R::Fixture: {
        const FixtureRows* rows = fixtureRows(keyId);
        return quint32(rows->elements.size() + rows->patchPoints.size());
    }
    case R::Group:
        switch (keyId) {
        case R::AudioGroup:
            return audioRowCount();
        case R::ControllersGroup:
            return quint32(m_videoControllers.size());
        case R::ScenesGroup: {
            const std::vector<quint32>* tracks = sceneTracks();
            return tracks ? quint32(tracks->size()) : 0;
        }
        case R::DaliGroupId:
            return quint32(m_daliInterfaces.size());
        default: {
            const auto group = read<Group>(Group::ArrayId, keyId);
            return group ? quint32(group->members().size()) : 0;
        }
        }
    case R::PixelMatrix:
        return quint32(pixelMatrixRows(keyId)->size());
    case R::DaliInterface: {
        const DaliInterfaceRows* rows = daliInterfaceRows(keyId);
        return quint32(rows->groups.size() + rows->fixtures.size());
    }
    case R::DaliFixture:
        return quint32(daliFixtureRows(keyId)->size());
    case R::Controller: {
        const ControllerRows* rows = controllerRows(keyId);
        if (!rows)
            return 0;
        quint32 count = 1 + quint32(rows->pixtureGroups.size() + rows->compositions.size());
        if (rows->type == VideoControllerPlus)
            count += ContentTargetRows + (rows->adjustments.empty() ? 0 : 1);
        return count;
    }
    case R::Pixture: {
        const std::vector<quint8>* points = pixturePatchPoints(key);
        return points ? quint32(points->size()) : 0;
    }
    case R::Composition:
        return quint32(compositionRows(keyId)->size());
    case R::Adjustments: {
        const ControllerRows* rows = controllerRows(keyId);
        return rows ? quint32(rows->adjustments.size()) : 0;
    }
    case R::Pixtures: {
        const ContainerRows* rows = containerRows(keyId);
        return rows ? rows->container->getPixtureCount() : 0;
    }
    case R::PixtureGroup: {
        const PixtureGroup* group = pixtureGroupRows(keyId);
        return group ? quint32(group->members.size()) : 0;
    }
    default:
        return 0;
    }
}

FixOrGroupKey BrowserModel::childKey(FixOrGroupKey key, quint32 row)
{
    const quint16 keyId = R::id(key);
    switch (R::kind(key)) {
    case R::Root:
        return key.value == 0 && row < RootRowCount ? R::group(TopLevelGroups[row]) : FixOrGroupKey();
    case R::Fixture: {
        const FixtureRows* rows = fixtureRows(keyId);
        if (row < rows->elements.size())
            return R::element(keyId, rows->elements[row]);
        row -= quint32(rows->elements.size());
        return row < rows->patchPoints.size() ? R::make(R::FixturePatchPoint, keyId, rows->patchPoints[row])
                                              : FixOrGroupKey();
    }
    case R::Group:
        switch (keyId) {
        case R::AudioGroup:
            if (m_simulationAudio) {
                if (row == 0)
                    return R::make(R::Audio, R::SimulationAudio);
                --row;
            }
            return row < m_audioControllers.size() ? R::make(R::Audio, quint16(m_audioControllers[row].id))
                                                   : FixOrGroupKey();
        case R::ControllersGroup:
            return row < m_videoControllers.size() ? R::make(R::Controller, quint16(m_videoControllers[row].id))
                                                   : FixOrGroupKey();
        case R::ScenesGroup: {
            const std::vector<quint32>* tracks = sceneTracks();
            if (!tracks || row >= tracks->size() || !fitsKey((*tracks)[row]))
                return {};
            return R::make(R::SceneTrack, quint16((*tracks)[row]));
        }
        case R::DaliGroupId:
            return row < m_daliInterfaces.size() ? R::make(R::DaliInterface, quint16(m_daliInterfaces[row].id))
                                                 : FixOrGroupKey();
        default: {
            const auto group = read<Group>(Group::ArrayId, keyId);
            return group && row < group->members().size() ? group->members()[row] : FixOrGroupKey();
        }
        }
    case R::PixelMatrix: {
        const std::vector<FixOrGroupKey>* rows = pixelMatrixRows(keyId);
        return row < rows->size() ? (*rows)[row] : FixOrGroupKey();
    }
    case R::DaliInterface: {
        const DaliInterfaceRows* rows = daliInterfaceRows(keyId);
        if (row < rows->groups.size())
            return R::make(R::DaliGroup, keyId, rows->groups[row]);
        row -= quint32(rows->groups.size());
        return row < rows->fixtures.size() ? rows->fixtures[row] : FixOrGroupKey();
    }
    case R::DaliFixture: {
        const std::vector<quint8>* rows = daliFixtureRows(keyId);
        return row < rows->size() ? R::make(R::DaliFixturePatchPoint, keyId, (*rows)[row]) : FixOrGroupKey();
    }
    case R::Controller: {
        const ControllerRows* rows = controllerRows(keyId);
        if (!rows)
            return {};
        if (row == 0)
            return R::make(R::Pixtures, rows->pixturesRow);
        --row;
        if (row < rows->pixtureGroups.size())
            return R::make(R::PixtureGroup, rows->pixtureGroups[row]);
        row -= quint32(rows->pixtureGroups.size());
        if (row < rows->compositions.size())
            return R::make(R::Composition, rows->compositions[row]);
        row -= quint32(rows->compositions.size());
        if (rows->type != VideoControllerPlus)
            return {};
        if (!rows->adjustments.empty()) {
            if (row == 0)
                return R::make(R::Adjustments, keyId);
            --row;
        }
        return row < ContentTargetRows ? R::make(R::ContentTarget, keyId, quint8(row + 1)) : FixOrGroupKey();
    }
    case R::Pixture: {
        const std::vector<quint8>* points = pixturePatchPoints(key);
        return points && row < points->size()
                   ? R::pixturePatchPoint(R::pixtureContainer(key), R::pixtureIndex(key), (*points)[row])
                   : FixOrGroupKey();
    }
    case R::Composition: {
        const std::vector<FixOrGroupKey>* rows = compositionRows(keyId);
        return row < rows->size() ? (*rows)[row] : FixOrGroupKey();
    }
    case R::Adjustments: {
        const ControllerRows* rows = controllerRows(keyId);
        return rows && row < rows->adjustments.size() ? R::make(R::Adjustment, rows->adjustments[row]) : FixOrGroupKey();
    }
    case R::Pixtures:
        return pixtureAt(keyId, row);
    case R::PixtureGroup: {
        const PixtureGroup* group = pixtureGroupRows(keyId);
        if (!group || row >= group->members.size())
            return {};
        return R::pixture(group->containerId, group->members[row]);
    }
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Nodes

const BrowserModelNode* BrowserModel::node(FixOrGroupKey key) const
{
    if (key.value == 0)
        return m_root.get();
    const auto it = m_nodes.find(key.value);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

BrowserModel::NodePtr BrowserModel::makeNode(FixOrGroupKey key, quint32 childCount)
{
    auto node = std::make_shared<BrowserModelNode>();
    node->key = key;
    node->childCount = childCount;
    m_nodes[key.value] = node;
    return node;
}

void BrowserModel::buildChildren(const NodePtr& node)
{
    // The rows of a group are its members: the group is read once, not once per row.
    Archive::ConstObjectPtr<Group> group;
    if (R::kind(node->key) == R::Group && !R::isVirtualGroup(R::id(node->key)))
        group = read<Group>(Group::ArrayId, R::id(node->key));
    // Pixtures have rows of their own only with models of several patch points: a container
    // without any is all leaves, and its rows need not be read.
    if (R::kind(node->key) == R::Pixtures && !hasPixturesWithRows(R::id(node->key)))
        return;
    for (quint32 r = 0; r < node->childCount; ++r) {
        const FixOrGroupKey k = group ? (r < group->members().size() ? group->members()[r] : FixOrGroupKey())
                                      : childKey(node->key, r);
        if (R::isEmpty(k))
            continue;
        // The index is asked first: a group that holds itself through other groups gets the
        // outer node at the inner place, and the recursion stops there.
        if (const auto it = m_nodes.find(k.value); it != m_nodes.end()) {
            node->children[r] = it->second;
            continue;
        }
        const quint32 count = rowCount(k);
        if (count == 0)
            continue;
        const NodePtr child = makeNode(k, count);
        node->children[r] = child;
        buildChildren(child);
    }
}

void BrowserModel::rebuildRoot()
{
    m_root->children.clear();
    m_root->childCount = rowCount(FixOrGroupKey());
    buildChildren(m_root);
}

void BrowserModel::refreshNode(FixOrGroupKey key)
{
    const auto it = m_nodes.find(key.value);
    if (it == m_nodes.end())
        return;
    const NodePtr node = it->second;
    const quint32 oldCount = node->childCount;
    const quint32 newCount = rowCount(key);
    node->children.clear();
    node->childCount = newCount;
    if (newCount == 0) {
        removeNode(key);
        setResetPending();
        return;
    }
    buildChildren(node);
    if (newCount == oldCount)
        tellLayout(node.get());
    else
        tellCount(node.get(), oldCount, newCount);
}

void BrowserModel::removeNode(FixOrGroupKey key)
{
    if (m_nodes.count(key.value))
        removeNodes({key.value});
}

void BrowserModel::removeNodes(const std::set<quint64>& keys)
{
    std::set<const BrowserModelNode*> removed;
    std::vector<NodePtr> held;
    for (quint64 value : keys)
        if (const auto it = m_nodes.find(value); it != m_nodes.end()) {
            removed.insert(it->second.get());
            held.push_back(it->second);
            m_nodes.erase(it);
        }
    if (removed.empty())
        return;
    // One pass over every child map, however many nodes go.
    bool placed = false;
    const auto unplace = [&](BrowserModelNode& parent) {
        if (!parent.children.empty())
            placed |= std::erase_if(parent.children, [&](const auto& entry) { return removed.count(entry.second.get()); })
                      != 0;
    };
    unplace(*m_root);
    for (auto& entry : m_nodes)
        unplace(*entry.second);
    if (placed)
        setResetPending();
    // A removed node that held a node holding it would keep both alive.
    for (const NodePtr& node : held)
        node->children.clear();
    m_expansion.removePathsContaining(keys);
}

void BrowserModel::attachNewNodes(const std::set<quint64>& keys)
{
    std::vector<NodePtr> made;
    for (quint64 value : keys) {
        const FixOrGroupKey key(value);
        if (m_nodes.count(value))
            continue;
        const quint32 count = rowCount(key);
        if (count == 0)
            continue;
        const NodePtr node = makeNode(key, count);
        buildChildren(node);
        made.push_back(node);
    }
    if (made.empty())
        return;
    // Every node that has the key as a row gets the new node at that row. The list of nodes is
    // taken first: building children above may have added nodes, and rows are read from caches.
    std::vector<NodePtr> parents;
    parents.reserve(m_nodes.size() + 1);
    parents.push_back(m_root);
    for (const auto& entry : m_nodes)
        parents.push_back(entry.second);
    for (const NodePtr& parent : parents)
        for (quint32 r = 0; r < parent->childCount; ++r) {
            const FixOrGroupKey k = childKey(parent->key, r);
            if (keys.count(k.value))
                if (const auto it = m_nodes.find(k.value); it != m_nodes.end() && it->second != parent)
                    parent->children[r] = it->second;
        }
    setResetPending();
}

void BrowserModel::tellData(FixOrGroupKey key)
{
    if (!m_resetPending)
        emit dataChanged(key);
}

void BrowserModel::tellCount(const BrowserModelNode* node, quint32 oldCount, quint32 newCount)
{
    if (!m_resetPending)
        emit childCountChanged(node, oldCount, newCount);
}

void BrowserModel::tellLayout(const BrowserModelNode* node)
{
    if (!m_resetPending)
        emit childLayoutChanged(node);
}

// ---------------------------------------------------------------------------------------------
// Walks and expansion

void BrowserModel::walkTree(const Visitor& visit) const
{
    std::vector<const BrowserModelNode*> chain;
    walkNode(m_root.get(), 0, chain, visit);
}

void BrowserModel::walkNode(const BrowserModelNode* node, unsigned depth, std::vector<const BrowserModelNode*>& chain,
                            const Visitor& visit) const
{
    if (node->childCount == 0)
        return;
    chain.push_back(node);
    for (quint32 r = 0; r < node->childCount; ++r) {
        const auto it = node->children.find(r);
        const BrowserModelNode* child = it == node->children.end() ? nullptr : it->second.get();
        const bool descend = visit(depth, node, r, child ? child->childCount : 0);
        if (child && descend && std::find(chain.begin(), chain.end(), child) == chain.end())
            walkNode(child, depth + 1, chain, visit);
    }
    chain.pop_back();
}

void BrowserModel::expandInternal(bool groupsOnly)
{
    BrowserModelExpansion::PathSet paths;
    BrowserModelPath path;
    int currentDepth = -1;
    walkTree([&](unsigned depth, const BrowserModelNode* parent, unsigned row, unsigned childCount) {
        const int d = int(depth);
        if (d != currentDepth) {
            if (d == 0) {
                path = BrowserModelPath();
            } else if (d > currentDepth) {
                path.append(parent->key.value);
                paths.insert(path);
            } else {
                path.removeLast(quint32(currentDepth - d));
            }
            currentDepth = d;
        }
        if (childCount == 0)
            return false;
        if (!groupsOnly)
            return true;
        const auto it = parent->children.find(row);
        const quint8 k = it == parent->children.end() ? 0 : R::kind(it->second->key);
        return k == R::Group || k == R::Controller || k == R::Pixtures;
    });
    m_expansion.setPaths(paths);
}
