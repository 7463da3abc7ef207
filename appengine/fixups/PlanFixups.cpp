// The steps of the load fix-up pass that repair plan objects (spaces, pixel matrices) and the
// saved view states of the project.

#include "appengine/fixups/FixupAccess.h"
#include "appengine/fixups/LoadFixups.h"

#include "model/InterfaceManagerState.h"
#include "model/ObjectFolder.h"
#include "model/PixelMatrix.h"
#include "model/ProjectSettings.h"
#include "model/ViewStates.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace LoadFixupSteps {

namespace {

constexpr quint32 DaliInterfaceArray = 12;
constexpr quint32 TimelineArray = 14;
constexpr quint32 InterfaceConfigurationArray = 22;
constexpr quint32 LayoutArray = 23;
constexpr quint32 TriggerScriptArray = 29;
constexpr quint32 SpaceArray = 45;
constexpr quint16 RemovedTimelineRowType = 5;

bool exists(quint32 arrayId, quint32 id, const LoadFixupContext& c)
{
    return bool(Archive::getObjectInContext(arrayId, id, c.databaseId));
}

// Equal within a relative tolerance of 1e-12 (absolute when one side is 0).
bool nearlyEqual(double a, double b)
{
    constexpr double tolerance = 1e-12;
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= tolerance;
    return std::abs(a - b) <= tolerance * std::min(std::abs(a), std::abs(b));
}

} // namespace

// ---- Step 9: space outlines are closed polygons

void spaceOutlines(LoadFixupContext& c)
{
    if (!c.below(431))
        return;
    for (const quint32 id : idsOf(SpaceArray, c)) {
        const Archive::ConstObjectPtr<Space> current = lookup<Space>(SpaceArray, id, c);
        if (!current || current->outline().empty())
            continue;
        const QPointF first = current->outline().front(), last = current->outline().back();
        if (current->outline().size() > 1 && nearlyEqual(first.x(), last.x()) && nearlyEqual(first.y(), last.y()))
            continue;
        Archive::ObjectPtr holder;
        if (Space* space = edit<Space>(SpaceArray, id, c, holder)) {
            std::vector<QPointF> outline = space->outline();
            outline.push_back(first);
            space->setOutline(std::move(outline));
        }
    }
}

// ---- Step 10: object folders

void objectFolders(LoadFixupContext& c)
{
    if (!c.below(541))
        return;
    constexpr quint32 RecordingFolder = 3;
    constexpr quint32 DmxRecordingArray = 55;
    const auto isRecording = [](const Archive::ObjectTag& tag) { return tag.arrayId == DmxRecordingArray; };
    const auto dropRecordings = [&](ObjectFolder& folder) {
        const QList<Archive::ObjectTag> tags = folder.objects();
        for (const Archive::ObjectTag& tag : tags)
            if (isRecording(tag))
                folder.removeObject(tag);
    };

    const Archive::ConstObjectPtr<ObjectFolder> recordings = lookup<ObjectFolder>(ObjectFolder::ArrayId, RecordingFolder, c);
    if (recordings && recordings->parentFolderId() != ObjectFolder::TopLevel) {
        // The user's folder keeps its place and content under a new id; folder 3 becomes the
        // root of the DMX recordings.
        const quint32 parentId = recordings->parentFolderId();
        std::unique_ptr<ObjectFolder> copy(recordings->clone());
        dropRecordings(*copy);
        Archive::ObjectPtr object(copy.release());
        Archive::ObjectId copyId = Archive::INVALID_OBJECT;
        Archive::addObject(ObjectFolder::ArrayId, copyId, object, c.databaseId);

        Archive::ObjectPtr parentHolder;
        if (ObjectFolder* parent = edit<ObjectFolder>(ObjectFolder::ArrayId, parentId, c, parentHolder)) {
            parent->removeSubfolder(RecordingFolder);
            parent->insertSubfolder(copyId, parent->subfolderIds().size());
        }
        for (const quint32 subId : recordings->subfolderIds()) {
            Archive::ObjectPtr subHolder;
            if (ObjectFolder* sub = edit<ObjectFolder>(ObjectFolder::ArrayId, subId, c, subHolder)) {
                sub->setParentFolderId(copyId);
                dropRecordings(*sub);
            }
        }
        Archive::ObjectPtr holder;
        if (ObjectFolder* folder = edit<ObjectFolder>(ObjectFolder::ArrayId, RecordingFolder, c, holder)) {
            folder->setParentFolderId(ObjectFolder::TopLevel);
            folder->clear();
            folder->setUserName(QString());
            for (const quint32 id : idsOf(DmxRecordingArray, c))
                folder->insertObject(Archive::ObjectTag(0, DmxRecordingArray, id), folder->objects().size());
        }
    }

    if (!c.below(391))
        return;
    for (const quint32 id : idsOf(ObjectFolder::ArrayId, c)) {
        const Archive::ConstObjectPtr<ObjectFolder> current = lookup<ObjectFolder>(ObjectFolder::ArrayId, id, c);
        if (!current)
            continue;
        std::vector<Archive::ObjectTag> gone;
        for (const Archive::ObjectTag& tag : current->objects())
            if (!exists(tag.arrayId, tag.objectId, c))
                gone.push_back(tag);
        if (gone.empty())
            continue;
        Archive::ObjectPtr holder;
        if (ObjectFolder* folder = edit<ObjectFolder>(ObjectFolder::ArrayId, id, c, holder))
            for (const Archive::ObjectTag& tag : gone)
                folder->removeObject(tag);
    }
}

// ---- Step 18: pixel matrix items of missing fixtures and elements

void pixelMatrixItems(LoadFixupContext& c)
{
    if (!c.below(274))
        return;
    const auto stale = [&c](const PixmatFixtureInfo& item) {
        if (!exists(Fixture::ArrayId, item.fixtureId, c))
            return true;
        if (item.elementId == PixmatFixtureInfo::WholeFixture)
            return false;
        const Archive::ConstObjectPtr<FixtureElement> element = lookup<FixtureElement>(FixtureElement::ArrayId, item.elementId, c);
        return !element || element->getFixtureId() != item.fixtureId;
    };
    for (const quint32 id : idsOf(PixelMatrix::ArrayId, c)) {
        const Archive::ConstObjectPtr<PixelMatrix> current = lookup<PixelMatrix>(PixelMatrix::ArrayId, id, c);
        if (!current)
            continue;
        std::vector<PixmatItemKey> gone;
        for (const auto& [key, item] : current->items())
            if (stale(item))
                gone.push_back(key);
        if (gone.empty())
            continue;
        Archive::ObjectPtr holder;
        if (PixelMatrix* matrix = edit<PixelMatrix>(PixelMatrix::ArrayId, id, c, holder))
            for (const PixmatItemKey& key : gone)
                matrix->removeItem(key);
    }
}

// ---- Step 21: cached element lists of pixel matrices

void pixelMatrixElementLists(LoadFixupContext& c)
{
    // A matrix read from a file holds no cached lists (the reader marks them stale); only a
    // matrix whose lists were filled since is edited.
    for (const quint32 id : idsOf(PixelMatrix::ArrayId, c)) {
        const Archive::ConstObjectPtr<PixelMatrix> current = lookup<PixelMatrix>(PixelMatrix::ArrayId, id, c);
        if (!current)
            continue;
        const bool cached = std::any_of(current->items().begin(), current->items().end(),
                                        [](const auto& entry) { return !entry.second.stale; });
        if (!cached)
            continue;
        Archive::ObjectPtr holder;
        if (PixelMatrix* matrix = edit<PixelMatrix>(PixelMatrix::ArrayId, id, c, holder))
            matrix->rebuildIndex(c.databaseId);
    }
}

// ---- Step 29: saved view states

void savedViewStates(LoadFixupContext& c)
{
    struct TabBar {
        quint32 stateIndex;
        quint32 objectArray;
    };
    static constexpr TabBar tabBars[] = {
        {ViewStateIndex::LayoutManager, LayoutArray},
        {ViewStateIndex::DaliView, DaliInterfaceArray},
        {ViewStateIndex::PixelMatrixView, PixelMatrix::ArrayId},
        {ViewStateIndex::TimelineView, TimelineArray},
        {ViewStateIndex::InterfaceManager, InterfaceConfigurationArray},
        {ViewStateIndex::TriggerView, TriggerScriptArray},
    };

    for (const TabBar& bar : tabBars) {
        const Archive::ConstObjectPtr<AbstractTabBarState> current =
            lookup<AbstractTabBarState>(ViewStateIndex::ArrayId, bar.stateIndex, c);
        if (!current)
            continue;
        const auto missing = [&](quint32 id) { return !exists(bar.objectArray, id, c); };
        const bool tabsStale = std::any_of(current->tabKeys.begin(), current->tabKeys.end(), missing);
        const bool currentStale = current->currentTab != AbstractTabBarState::NoTab && missing(current->currentTab);

        bool mapStale = false;
        if (const auto* plans = dynamic_cast<const AbstractPlanState*>(current.get()))
            mapStale = std::any_of(plans->planViews.begin(), plans->planViews.end(),
                                   [&](const auto& entry) { return missing(entry.first); });
        bool rowsStale = false;
        if (const auto* timelines = dynamic_cast<const TimelineViewState*>(current.get())) {
            mapStale = std::any_of(timelines->timelineViews.begin(), timelines->timelineViews.end(),
                                   [&](const auto& entry) { return missing(entry.first); });
            rowsStale = c.below(200)
                        && std::find(timelines->presetFilter.begin(), timelines->presetFilter.end(), RemovedTimelineRowType)
                               != timelines->presetFilter.end();
        }
        if (!tabsStale && !currentStale && !mapStale && !rowsStale)
            continue;

        Archive::ObjectPtr holder;
        auto* state = edit<AbstractTabBarState>(ViewStateIndex::ArrayId, bar.stateIndex, c, holder);
        if (!state)
            continue;
        std::erase_if(state->tabKeys, missing);
        if (state->currentTab != AbstractTabBarState::NoTab && missing(state->currentTab))
            state->currentTab = state->tabKeys.empty() ? AbstractTabBarState::NoTab : state->tabKeys.front();
        if (auto* plans = dynamic_cast<AbstractPlanState*>(state))
            std::erase_if(plans->planViews, [&](const auto& entry) { return missing(entry.first); });
        if (auto* timelines = dynamic_cast<TimelineViewState*>(state)) {
            std::erase_if(timelines->timelineViews, [&](const auto& entry) { return missing(entry.first); });
            if (c.below(200))
                std::erase(timelines->presetFilter, RemovedTimelineRowType);
        }
    }
}

} // namespace LoadFixupSteps
