// The steps of the load fix-up pass that repair plan objects (spaces, pixel matrices) and the
// saved view states of the project.

#include "appengine/fixups/FixupAccess.h"
#include "appengine/fixups/LoadFixups.h"

#include "model/Composition.h"
#include "model/Group.h"
#include "model/InterfaceManagerState.h"
#include "model/Layout.h"
#include "model/PanelStates.h"
#include "model/UserInterfaceState.h"
#include "output/Controller.h"
#include "fixtures/PixtureContainer.h"
#include "model/LegacyStreamedData.h"
#include "model/fixtures/FixtureModel.h"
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
constexpr quint32 FixtureSamplerArray = 49;
constexpr quint32 PixelMatrixGroup = 2;
constexpr quint32 CombinedViewStateObject = 1;
constexpr quint32 NoReference = 0xFFFFFFFFu;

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

// ---- Step 2: layouts that QMZ controllers output to DVI

void dviLayouts(LoadFixupContext& c)
{
    if (!c.below(300))
        return;
    for (auto controllers = iterate<Controller>(Controller::ArrayId, c); controllers.next();) {
        const quint32 layout = controllers.current()->dviLayoutId();
        if (layout != Controller::NoId)
            c.found.dviLayouts.insert(layout);
    }
}

// ---- Step 8: layouts in tenth units, and pixel matrices outside the pixel-matrix group

void layoutUnitsAndPixelMatrices(LoadFixupContext& c)
{
    if (c.below(300)) {
        // Output pixels of a DVI layout stay pixels; every other layout moves to tenth units and
        // gets a space of its own covering it.
        for (const quint32 id : idsOf(LayoutArray, c)) {
            if (c.found.dviLayouts.count(id))
                continue;
            Archive::ObjectPtr holder;
            Layout* layout = edit<Layout>(LayoutArray, id, c, holder);
            if (!layout)
                continue;
            LayoutProperties& properties = layout->properties();
            properties.size *= 10;
            properties.gridSpacing *= 10;
            auto* space = new Space();
            space->setUserNumber(layout->getUserNumber());
            const double w = properties.size.width(), h = properties.size.height();
            space->setOutline({{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}});
            Archive::ObjectPtr object(space);
            Archive::ObjectId spaceId = Archive::INVALID_OBJECT;
            Archive::addObject(SpaceArray, spaceId, object, c.databaseId);
            layout->setSpaceNumber(spaceId);
        }
        return;
    }
    if (!c.below(309))
        return;
    const Archive::ConstObjectPtr<Group> matrices = lookup<Group>(Group::ArrayId, PixelMatrixGroup, c);
    const auto listed = [&](quint32 id) {
        if (!matrices)
            return false;
        const FixOrGroupKey key = FixOrGroupKey::internalEntry(quint16(id));
        return id <= 0xFFFF && std::find(matrices->members().begin(), matrices->members().end(), key) != matrices->members().end();
    };
    for (const quint32 id : idsOf(PixelMatrix::ArrayId, c)) {
        if (listed(id))
            continue;
        Archive::removeObject(PixelMatrix::ArrayId, Archive::getObjectInContext(PixelMatrix::ArrayId, id, c.databaseId), c.databaseId);
        if (const Archive::ConstObjectPtr<> sampler = Archive::getObjectInContext(FixtureSamplerArray, id, c.databaseId))
            Archive::removeObject(FixtureSamplerArray, sampler, c.databaseId);
    }
    for (const quint32 id : idsOf(SpaceArray, c)) {
        const Archive::ConstObjectPtr<Space> current = lookup<Space>(SpaceArray, id, c);
        if (!current || current->spaceReference() == NoReference || exists(PixelMatrix::ArrayId, current->spaceReference(), c))
            continue;
        Archive::ObjectPtr holder;
        if (Space* space = edit<Space>(SpaceArray, id, c, holder))
            space->setSpaceReference(NoReference);
    }
}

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

namespace {

// The trigger view's default column widths, from the trigger view when the program has one.
void setDefaultTriggerColumns(std::vector<qint32>& widths, const LoadFixupContext& c)
{
    if (c.libraries && c.libraries->defaultTriggerColumnWidths) {
        c.libraries->defaultTriggerColumnWidths(widths);
        return;
    }
    const qint32 first = widths.empty() ? 0 : widths.front();
    widths = {first, 220, 200, 200, 200, 200};
}

template <class State>
State* editState(quint32 index, const LoadFixupContext& c, Archive::ObjectPtr& holder)
{
    if (!lookup<State>(ViewStateIndex::ArrayId, index, c))
        return nullptr;
    return edit<State>(ViewStateIndex::ArrayId, index, c, holder);
}

// Old projects kept every view's state in one object; each view now has its own.
void splitCombinedViewState(const LoadFixupContext& c)
{
    const Archive::ConstObjectPtr<UserInterfaceState> combined = lookup<UserInterfaceState>(0, CombinedViewStateObject, c);
    if (!combined)
        return;
    const UserInterfaceState& old = *combined;
    Archive::ObjectPtr holder;
    if (auto* colours = editState<ColourDataState>(ViewStateIndex::ColourData, c, holder)) {
        colours->swatchColours = old.swatchColours;
        colours->paletteColours = old.paletteColours;
    }
    if (auto* layouts = editState<LayoutManagerState>(ViewStateIndex::LayoutManager, c, holder)) {
        layouts->tabKeys = old.layoutTabs;
        layouts->currentTab = old.layoutCurrentTab;
        layouts->planViews = old.layoutPlanViews;
    }
    if (auto* interfaces = editState<InterfaceManagerState>(ViewStateIndex::InterfaceManager, c, holder)) {
        interfaces->tabKeys = old.interfaceTabs;
        interfaces->currentTab = old.interfaceCurrentTab;
    }
    if (auto* reports = editState<ReportWidgetState>(ViewStateIndex::ReportWidget, c, holder))
        reports->spreadsheetStates = old.reportStates;
    if (auto* export_ = editState<ExportWizardState>(ViewStateIndex::ExportWizard, c, holder))
        export_->selections = old.exportSelections;
    if (auto* matrices = editState<PixelMatrixViewState>(ViewStateIndex::PixelMatrixView, c, holder)) {
        matrices->tabKeys = old.pixelMatrixTabs;
        matrices->currentTab = old.pixelMatrixCurrentTab;
        matrices->planViews = old.pixelMatrixPlanViews;
    }
    if (auto* dali = editState<DaliViewState>(ViewStateIndex::DaliView, c, holder)) {
        dali->tabKeys = old.daliTabs;
        dali->currentTab = old.daliCurrentTab;
    }
    if (auto* timelines = editState<TimelineViewState>(ViewStateIndex::TimelineView, c, holder)) {
        timelines->tabKeys = old.timelineTabs;
        timelines->currentTab = old.timelineCurrentTab;
        timelines->timelineViews = old.timelineViews;
    }
    if (auto* triggers = editState<TriggerViewState>(ViewStateIndex::TriggerView, c, holder)) {
        setDefaultTriggerColumns(triggers->columnWidths, c);
        if (old.triggerColumnWidths.size() >= 5)
            for (std::size_t i = 0; i < 5 && i + 1 < triggers->columnWidths.size(); ++i)
                triggers->columnWidths[i + 1] = old.triggerColumnWidths[i];
        triggers->tabKeys = old.triggerTabs;
        triggers->currentTab = old.triggerCurrentTab;
    }
    Archive::removeObject(0, combined, c.databaseId);
}

} // namespace

void savedViewStates(LoadFixupContext& c)
{
    if (c.below(67)) {
        splitCombinedViewState(c);
    } else if (const auto triggers = lookup<TriggerViewState>(ViewStateIndex::ArrayId, ViewStateIndex::TriggerView, c);
               triggers && triggers->columnWidths.empty()) {
        Archive::ObjectPtr holder;
        if (auto* state = edit<TriggerViewState>(ViewStateIndex::ArrayId, ViewStateIndex::TriggerView, c, holder))
            setDefaultTriggerColumns(state->columnWidths, c);
    }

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

        // Below 300 the layout map moves to tenth units with its layouts (not the DVI layouts).
        const bool scaleLayoutViews = bar.stateIndex == ViewStateIndex::LayoutManager && c.below(300);
        const auto scaled = [&](quint32 layout) { return scaleLayoutViews && !c.found.dviLayouts.count(layout); };
        bool mapStale = false;
        if (const auto* plans = dynamic_cast<const AbstractPlanState*>(current.get()))
            mapStale = std::any_of(plans->planViews.begin(), plans->planViews.end(),
                                   [&](const auto& entry) { return missing(entry.first) || scaled(entry.first); });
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
        if (auto* plans = dynamic_cast<AbstractPlanState*>(state)) {
            std::erase_if(plans->planViews, [&](const auto& entry) { return missing(entry.first); });
            for (auto& [layout, view] : plans->planViews)
                if (scaled(layout)) {
                    view.centre *= 10.0;
                    view.centreSet = true;
                }
        }
        if (auto* timelines = dynamic_cast<TimelineViewState*>(state)) {
            std::erase_if(timelines->timelineViews, [&](const auto& entry) { return missing(entry.first); });
            if (c.below(200))
                std::erase(timelines->presetFilter, RemovedTimelineRowType);
        }
    }

    // Old wizard settings for new interfaces named pages by id; they keep their texts and start
    // again from one default page.
    if (c.below(268)) {
        const auto interfaces = lookup<InterfaceManagerState>(ViewStateIndex::ArrayId, ViewStateIndex::InterfaceManager, c);
        if (interfaces && !interfaces->newInterfaceData().idSet.empty()) {
            Archive::ObjectPtr holder;
            if (auto* state = edit<InterfaceManagerState>(ViewStateIndex::ArrayId, ViewStateIndex::InterfaceManager, c, holder)) {
                NewInterfaceData& data = state->newInterfaceData();
                data.pages.assign(1, NewInterfacePageData());
                data.idSet.clear();
            }
        }
    }
}

// ---- Step 28: pixture containers of the oldest versions

void pixtureContainers(LoadFixupContext& c)
{
    if (c.version > 71)
        return;
    // Containers belong to their controller (same id); a QMZ+ with DVI output holds twice as many.
    constexpr quint8 QmzPlus = 5;
    constexpr quint32 Large = 512000, Small = 256000;
    for (const quint32 id : idsOf(PixtureContainer::ArrayId, c)) {
        const Archive::ConstObjectPtr<Controller> controller = lookup<Controller>(Controller::ArrayId, id, c);
        const quint32 capacity = controller && controller->getType() == QmzPlus && controller->dviLayoutId() != Controller::NoId
                                     ? Large : Small;
        const std::vector<Pixture>* old = nullptr;
        if (c.legacy)
            if (const auto found = c.legacy->legacyPixtures.find(id); found != c.legacy->legacyPixtures.end())
                old = &found->second;
        Archive::ObjectPtr holder;
        PixtureContainer* container = edit<PixtureContainer>(PixtureContainer::ArrayId, id, c, holder);
        if (!container)
            continue;
        container->setCapacity(capacity);
        if (!old)
            continue;
        const std::size_t count = std::min<std::size_t>(old->size(), container->capacity());
        for (std::size_t index = 0; index < count; ++index) {
            Pixture pixture = (*old)[index];
            if (pixture.modelIndex == Pixture::NoModel)
                continue;
            const Archive::ConstObjectPtr<FixtureModel> model = lookup<FixtureModel>(FixtureModel::ArrayId, pixture.modelIndex, c);
            if (!model)
                continue;
            if (c.version <= 67)
                pixture.setNumber(quint32(index + 1));
            container->addPixture(qint64(index), pixture, model.get());
        }
    }
}

// ---- Step 35: compositions for the DVI layouts of QMZ controllers

void dviLayoutCompositions(LoadFixupContext& c)
{
    if (!c.below(82))
        return;
    constexpr quint8 Qmz = 4;
    constexpr quint32 CompositionArray = 36;
    constexpr quint8 FirstContentTarget = 1;
    for (auto controllers = iterate<Controller>(Controller::ArrayId, c); controllers.next();) {
        const Controller& controller = *controllers.current();
        if (controller.getType() != Qmz || controller.dviLayoutId() == Controller::NoId)
            continue;
        const auto layout = lookup<Layout>(LayoutArray, controller.dviLayoutId(), c);
        if (!layout)
            continue;
        const QSize size = layout->properties().size.boundedTo(QSize(1920, 1080));
        auto* composition = new Composition();
        composition->setControllerNumber(controllers.currentId());
        composition->addContentTarget(FirstContentTarget, size, QPointF(0, 0));
        Archive::ObjectPtr object(composition);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(CompositionArray, id, object, c.databaseId);
    }
}

// ---- Step 36: adjustments from old controllers, masks of the old form

void adjustments(LoadFixupContext& c)
{
    constexpr quint32 AdjustmentArray = 43;
    if (!c.legacy)
        return;
    const auto shapeValue = [](quint32 value) { return quint8(std::min<quint32>(value, 255)); };
    if (c.below(172)) {
        for (const LegacyStreamedData::OldAdjustmentRecord& record : c.legacy->oldAdjustments) {
            const OldInlineAdjustment& old = record.adjustment;
            auto* adjustment = new Adjustment();
            adjustment->setControllerNumber(record.controller);
            adjustment->setUserId(UserObjectId(qint32(record.index + 1), old.name));
            adjustment->position = old.position;
            adjustment->size = old.size;
            adjustment->setRotationCentre(old.rotationCentre);
            // Old rotations went through single precision: magnitudes of 2^24 and above keep
            // 24 significant bits.
            const float rotation = float(old.rotation) / 65536.0f * 65536.0f;
            adjustment->rotation = qint32(std::trunc(double(rotation)));
            adjustment->setRedGain(old.gains[0]);
            adjustment->setGreenGain(old.gains[1]);
            adjustment->setBlueGain(old.gains[2]);
            adjustment->setIntensityGain(old.gains[3]);
            if (old.oldMask[0] != 0 || old.oldMask[1] != 0)
                buildAdjustmentMask(adjustment->mask, old.size, shapeValue(old.oldMask[0]), shapeValue(old.oldMask[1]));
            Archive::ObjectPtr object(adjustment);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(AdjustmentArray, id, object, c.databaseId);
        }
    }
    const boost::dynamic_bitset<unsigned long>& flagged = c.legacy->oldAdjustmentMasks;
    for (auto bit = flagged.find_first(); bit != boost::dynamic_bitset<unsigned long>::npos; bit = flagged.find_next(bit)) {
        Archive::ObjectPtr holder;
        if (!lookup<Adjustment>(AdjustmentArray, quint32(bit), c))
            continue;
        Adjustment* adjustment = edit<Adjustment>(AdjustmentArray, quint32(bit), c, holder);
        if (!adjustment)
            continue;
        const quint8 roundness = adjustment->mask.firstParameter;
        const quint8 feather = adjustment->mask.secondParameter;
        buildAdjustmentMask(adjustment->mask, adjustment->size, roundness, feather);
    }
}

} // namespace LoadFixupSteps
