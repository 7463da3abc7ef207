#include "browser/BrowserModelProxy.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "fixtures/PixtureGroup.h"
#include "model/ColourTag.h"
#include "model/Group.h"
#include "model/ObjectLookup.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"

#include <QtGui/QAction>

#include <algorithm>

namespace {

namespace R = BrowserRow;

constexpr quint32 StaticSceneArray = 6;
constexpr quint8 VideoController = 4;
constexpr quint8 VideoControllerPlus = 5;

// Bits of the row-kind flags.
enum : int {
    GroupsBit = 0,
    UserGroupsBit = 1,
    FixturesBit = 2,
    ElementsBit = 3,
    PixturesBit = 4,
    PatchPointsBit = 5,
    PixelMatricesBit = 6,
    ScenesBit = 7,
    DaliFixturesBit = 8,
    DaliBit = 9,
    VideoControllersBit = 10,
    CompositionsBit = 11,
    ContentTargetsBit = 12,
    TargetInstancesBit = 13,
    AdjustmentsBit = 14,
    AudioBit = 15,
};

bool isVideoType(quint8 type) { return type == VideoController || type == VideoControllerPlus; }

// The type of the controller with that id; -1 when there is none.
int controllerType(quint32 controllerId)
{
    const auto controller = Model::findObjectOf<Controller>(Controller::ArrayId, controllerId);
    return controller ? int(controller->getType()) : -1;
}

bool isAdditionalTarget(quint8 targetNumber) { return targetNumber >= 2 && targetNumber <= 7; }

QColor groupTagColour(quint16 groupId)
{
    const auto group = Model::findObjectOf<Group>(Group::ArrayId, groupId);
    if (!group || group->getColourTagId() == Group::None)
        return {};
    return colourTagColour(group->getColourTagId());
}

QColor pixtureGroupTagColour(quint16 groupId)
{
    const auto group = Model::findObjectOf<PixtureGroup>(PixtureGroup::ArrayId, groupId);
    if (!group || group->colourTag == PixtureGroup::None)
        return {};
    return colourTagColour(group->colourTag);
}

// Whether a fixture-model group's model is of the DALI class.
bool isDaliModelGroup(const Group& group)
{
    const FixtureModelKey* key = group.getFixtureModelKey();
    if (!key)
        return false;
    const qint32 modelId = UsageTracker::findFixtureModel(key->word());
    if (modelId < 0)
        return false;
    const auto model = Model::findObjectOf<FixtureModel>(FixtureModel::ArrayId, quint32(modelId));
    return model && model->modelClass() == FixModelClassDali;
}

} // namespace

BrowserModelProxy::BrowserModelProxy(int mode, GuiFeaturesManager& features, QObject* parent)
    : QObject(parent), GuiFeatureListener(features), m_model(BrowserModel::instance()),
      m_mode(std::clamp(mode, 0, ModeCount - 1)), m_flags(RowKindFlags[std::clamp(mode, 0, ModeCount - 1)])
{
    if (m_model) {
        // Any change of the tree rebuilds the whole row list; data changes move no rows.
        connect(m_model, &BrowserModel::modelReset, this, &BrowserModelProxy::invalidate);
        connect(m_model, &BrowserModel::childCountChanged, this, &BrowserModelProxy::invalidate);
        connect(m_model, &BrowserModel::childLayoutChanged, this, &BrowserModelProxy::invalidate);
        connect(&m_model->expansion(), &BrowserModelExpansion::changed, this, &BrowserModelProxy::invalidate);
        if (m_mode == TimelineMode)
            connect(m_model->hideUnusedRowsAction(), &QAction::toggled, this, &BrowserModelProxy::setHideUnusedRows);
    }
    watchFeature(TimelineAudioFeature, true);
    watchFeature(AdditionalTargetsFeature, true);
}

BrowserModelProxy::~BrowserModelProxy()
{
    watchFeature(TimelineAudioFeature, false);
    watchFeature(AdditionalTargetsFeature, false);
}

void BrowserModelProxy::attach()
{
    ++m_attachCount;
    if (m_dirty)
        invalidate();
}

void BrowserModelProxy::detach()
{
    if (m_attachCount > 0)
        --m_attachCount;
}

void BrowserModelProxy::invalidate()
{
    if (m_attachCount == 0) {
        m_dirty = true;
        return;
    }
    rebuild();
    m_dirty = false;
    emit rowCountChanged();
}

void BrowserModelProxy::setCurrentLayout(qint32 layoutId)
{
    if (layoutId == m_layout)
        return;
    m_layout = layoutId;
    setCurrentController(layoutId < 0 ? -1 : UsageTracker::controllerOfLayout(layoutId));
}

void BrowserModelProxy::setCurrentController(qint32 controllerId)
{
    if (controllerId == m_controller)
        return;
    m_controller = controllerId;
    m_videoController = controllerId >= 0 && isVideoType(quint8(std::max(0, controllerType(quint32(controllerId)))));
    if (m_mode == 0 || m_mode == 2 || m_mode == 3)
        invalidate();
}

void BrowserModelProxy::setCurrentTimeline(qint32 timelineId)
{
    if (timelineId == m_timeline)
        return;
    m_timeline = timelineId;
    invalidate();
}

void BrowserModelProxy::setHideUnusedRows(bool on)
{
    if (on == m_hideUnused)
        return;
    m_hideUnused = on;
    invalidate();
}

// ---------------------------------------------------------------------------------------------
// Which rows the mode shows

bool BrowserModelProxy::acceptsGroup(quint16 groupId, bool& isFinal) const
{
    isFinal = true;
    switch (groupId) {
    case R::AudioGroup:
        return flag(AudioBit) && m_model && m_model->rowCount(R::group(groupId)) != 0;
    case R::ControllersGroup:
        return flag(PixturesBit) || flag(VideoControllersBit);
    case R::ScenesGroup:
        return flag(ScenesBit) && Archive::objectCount(StaticSceneArray) != 0;
    case R::DaliGroupId:
        return flag(DaliBit);
    case R::AllPixelMatrices:
        return flag(PixelMatricesBit);
    default:
        break;
    }
    // The groups are no rows of a video controller's layout.
    if (m_videoController)
        return false;
    isFinal = false;
    if (groupId == 1)
        return flag(GroupsBit)
               && ((flag(FixturesBit) && UsageTracker::hasOtherFixtureModelGroups())
                   || (flag(DaliFixturesBit) && UsageTracker::hasDaliFixtureModelGroups()));
    if (groupId == R::AllGroups)
        return flag(GroupsBit) || flag(UserGroupsBit);
    const auto group = Model::findObjectOf<Group>(Group::ArrayId, groupId);
    if (group && group->isFixtureModelGroup())
        return flag(GroupsBit) && (isDaliModelGroup(*group) ? flag(DaliFixturesBit) : flag(FixturesBit));
    return flag(UserGroupsBit);
}

bool BrowserModelProxy::acceptsController(quint16 controllerId, bool& isFinal) const
{
    if (flag(PixturesBit)) {
        isFinal = true;
        return m_controller >= 0 && controllerId == m_controller;
    }
    isFinal = false;
    if (!flag(VideoControllersBit) || !isVideoType(quint8(std::max(0, controllerType(controllerId)))))
        return false;
    return !flag(CompositionsBit) || (m_controller >= 0 && controllerId == m_controller);
}

bool BrowserModelProxy::acceptsKey(FixOrGroupKey key) const
{
    bool candidate = false;
    switch (R::kind(key)) {
    case R::Fixture:
        candidate = flag(FixturesBit);
        break;
    case R::FixtureElement:
        candidate = flag(ElementsBit);
        break;
    case R::Group: {
        bool isFinal = false;
        candidate = acceptsGroup(R::id(key), isFinal);
        if (isFinal)
            return candidate;
        break;
    }
    case R::PixelMatrix:
        candidate = flag(PixelMatricesBit);
        break;
    case R::SceneTrack:
        candidate = flag(ScenesBit) && Archive::objectCount(StaticSceneArray) != 0;
        break;
    case R::DaliInterface:
    case R::DaliGroup:
        candidate = flag(DaliBit);
        break;
    case R::DaliFixture:
        candidate = flag(DaliFixturesBit);
        break;
    case R::FixturePatchPoint:
    case R::PixturePatchPoint:
    case R::DaliFixturePatchPoint:
        candidate = flag(PatchPointsBit);
        break;
    case R::Controller: {
        bool isFinal = false;
        candidate = acceptsController(R::id(key), isFinal);
        if (isFinal)
            return candidate;
        break;
    }
    case R::Pixture:
    case R::PixtureGroup:
        candidate = flag(PixturesBit);
        break;
    case R::Pixtures:
        candidate = flag(PixturesBit) && m_model && m_model->rowCount(key) != 0;
        break;
    case R::Composition:
        candidate = flag(CompositionsBit);
        break;
    case R::ContentTarget:
        candidate = flag(ContentTargetsBit)
                    && (!isAdditionalTarget(key.byte(3)) || isFeatureEnabled(AdditionalTargetsFeature));
        break;
    case R::ContentTargetInstance:
        candidate = flag(TargetInstancesBit)
                    && (!isAdditionalTarget(quint8(key.byte(4) >> 4)) || isFeatureEnabled(AdditionalTargetsFeature));
        break;
    case R::Adjustments:
    case R::Adjustment:
        candidate = flag(AdjustmentsBit);
        break;
    case R::Audio:
        candidate = flag(AudioBit) && isFeatureEnabled(TimelineAudioFeature);
        break;
    default:
        return false;
    }
    if (!candidate || !m_hideUnused)
        return candidate;
    return m_programmed && m_programmed(key, true);
}

bool BrowserModelProxy::hasAcceptedChild(FixOrGroupKey key) const
{
    const quint32 n = m_model->rowCount(key);
    for (quint32 c = 0; c < n; ++c)
        if (acceptsKey(m_model->childKey(key, c)))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// The row list

void BrowserModelProxy::rebuild()
{
    m_rowCount = 0;
    m_audioRowCount = 0;
    m_sections.clear();
    m_segments.clear();
    if (!m_model)
        return;

    BrowserModelPath path;
    int lastDepth = -1;
    qint64 lastChildRow = -1;
    const BrowserModelExpansion& expansion = m_model->expansion();
    m_model->walkTree([&](unsigned depth, const BrowserModelNode* parent, unsigned row, unsigned childCount) {
        const FixOrGroupKey k = m_model->childKey(parent->key, row);
        if (!acceptsKey(k))
            return false;
        const int d = int(depth);
        if (d == 0) {
            // A top-level row is no row of the proxy: it opens a section when something below
            // it is shown.
            if (childCount != 0 && m_model->rowCount(k) != 0 && hasAcceptedChild(k))
                m_sections.push_back({m_rowCount, R::kind(k) == R::Group ? qint32(R::id(k)) : -1});
            path = BrowserModelPath();
            lastDepth = 0;
            lastChildRow = row;
            return true;
        }
        const auto startSegment = [&] {
            m_segments[qint32(m_rowCount)] = Segment{d, parent, parent->key, qint32(row), path};
        };
        if (d == lastDepth) {
            // Accepted siblings skipped in between end the run.
            if (qint64(row) > lastChildRow + 1)
                startSegment();
        } else {
            if (d > lastDepth)
                path.append(parent->key.value);
            else
                path.removeLast(quint32(lastDepth - d));
            startSegment();
            lastDepth = d;
        }
        lastChildRow = row;
        ++m_rowCount;
        if (R::kind(k) == R::Audio)
            ++m_audioRowCount;
        if (childCount == 0)
            return false;
        // The row's own path, made in place (no copy per row).
        path.append(k.value);
        const bool open = expansion.isExpanded(path);
        path.removeLast(1);
        return open;
    });
}

const BrowserModelProxy::Segment* BrowserModelProxy::segmentOf(qint64 row, qint32* childRow) const
{
    if (row < 0 || row >= qint64(m_rowCount) || m_segments.empty())
        return nullptr;
    auto it = m_segments.upper_bound(qint32(row));
    if (it == m_segments.begin())
        return nullptr;
    --it;
    if (childRow)
        *childRow = qint32(row - it->first) + it->second.firstChildRow;
    return &it->second;
}

qint64 BrowserModelProxy::segmentEnd(std::map<qint32, Segment>::const_iterator it) const
{
    const auto next = std::next(it);
    return next == m_segments.end() ? qint64(m_rowCount) : qint64(next->first);
}

int BrowserModelProxy::sectionOfRow(qint64 row) const
{
    if (row < 0 || row >= qint64(m_rowCount) || m_sections.empty())
        return -1;
    const auto it = std::upper_bound(m_sections.begin(), m_sections.end(), row,
                                     [](qint64 r, const Section& s) { return r < qint64(s.firstRow); });
    return it == m_sections.begin() ? -1 : int(it - m_sections.begin()) - 1;
}

bool BrowserModelProxy::rowInfo(qint64 row, BrowserRowInfo& info) const
{
    qint32 childRow = 0;
    const Segment* segment = segmentOf(row, &childRow);
    if (!segment)
        return false;
    info.level = segment->depth - 1;
    info.parent = segment->parent;
    info.parentPath = segment->parentPath;
    info.key = m_model->childKey(segment->parentKey, quint32(childRow));
    info.hasVisibleChildren = m_model->rowCount(info.key) != 0 && hasAcceptedChild(info.key);
    info.expanded = false;
    if (info.hasVisibleChildren) {
        BrowserModelPath own = segment->parentPath;
        own.append(info.key.value);
        info.expanded = m_model->expansion().isExpanded(own);
    }
    return true;
}

FixOrGroupKey BrowserModelProxy::rowKey(qint64 row) const
{
    qint32 childRow = 0;
    const Segment* segment = segmentOf(row, &childRow);
    return segment ? m_model->childKey(segment->parentKey, quint32(childRow)) : FixOrGroupKey();
}

qint64 BrowserModelProxy::rowOf(const BrowserModelPath& parentPath, FixOrGroupKey key) const
{
    if (parentPath.count() == 0 || R::isEmpty(key))
        return -1;
    for (auto it = m_segments.begin(); it != m_segments.end(); ++it) {
        const Segment& s = it->second;
        if (s.parentPath != parentPath)
            continue;
        const qint64 count = segmentEnd(it) - it->first;
        for (qint64 i = 0; i < count; ++i)
            if (m_model->childKey(s.parentKey, quint32(s.firstChildRow + i)) == key)
                return it->first + i;
    }
    return -1;
}

bool BrowserModelProxy::isPathVisible(const BrowserModelPath& path) const
{
    if (path.count() == 0 || !m_model)
        return false;
    FixOrGroupKey previous;
    for (quint32 i = 0; i < path.count(); ++i) {
        const FixOrGroupKey key(path.at(i));
        if (R::isEmpty(key) || !acceptsKey(key))
            return false;
        const quint32 n = m_model->rowCount(previous);
        bool found = false;
        for (quint32 j = 0; j < n && !found; ++j)
            found = m_model->childKey(previous, j) == key;
        if (!found)
            return false;
        previous = key;
    }
    return true;
}

bool BrowserModelProxy::isExpanded(const BrowserModelPath& path) const
{
    return m_model && m_model->expansion().isExpanded(path);
}

void BrowserModelProxy::expandPathIfVisible(const BrowserModelPath& path, int mode)
{
    if (isPathVisible(path))
        m_model->expansion().setExpanded(path, mode);
}

void BrowserModelProxy::setRowExpanded(qint64 row, int mode)
{
    qint32 childRow = 0;
    const Segment* segment = segmentOf(row, &childRow);
    if (!segment)
        return;
    const FixOrGroupKey key = m_model->childKey(segment->parentKey, quint32(childRow));
    // A leaf row has no node and nothing to open.
    if (!m_model->node(key))
        return;
    BrowserModelPath own = segment->parentPath;
    own.append(key.value);
    m_model->expansion().setExpanded(own, mode);
}

void BrowserModelProxy::retainVisibleChildren(FixOrGroupKey parentKey, std::vector<FixOrGroupKey>& keys) const
{
    if (R::isEmpty(parentKey) || keys.empty() || !m_model)
        return;
    std::vector<quint64> visible;
    const quint32 n = m_model->rowCount(parentKey);
    for (quint32 i = 0; i < n; ++i) {
        const FixOrGroupKey k = m_model->childKey(parentKey, i);
        if (!R::isEmpty(k) && acceptsKey(k))
            visible.push_back(k.value);
    }
    std::sort(visible.begin(), visible.end());
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](FixOrGroupKey k) { return !std::binary_search(visible.begin(), visible.end(), k.value); }),
               keys.end());
}

qint64 BrowserModelProxy::pinnedAudioRow() const
{
    if (!m_model || m_sections.empty() || !m_model->pinAudioRowsAction()->isChecked())
        return -1;
    const Section& last = m_sections.back();
    return last.groupId == R::AudioGroup ? qint64(last.firstRow) : -1;
}

QColor BrowserModelProxy::rowColour(const BrowserModelPath& parentPath, FixOrGroupKey key) const
{
    if (const std::optional<quint64> group = parentPath.firstGroupEntry())
        return groupTagColour(FixOrGroupKey(*group).number());
    if (R::kind(key) == R::Group)
        return groupTagColour(R::id(key));
    if (const std::optional<quint64> group = parentPath.firstPixtureGroupEntry())
        return pixtureGroupTagColour(FixOrGroupKey(*group).number());
    if (R::kind(key) == R::PixtureGroup)
        return pixtureGroupTagColour(R::id(key));
    return {};
}

qint32 BrowserModelProxy::fixtureIdOf(const BrowserRowInfo& info)
{
    const quint8 k = R::kind(info.key);
    return k == R::Fixture || k == R::DaliFixture ? qint32(R::id(info.key)) : -1;
}
