#include "orchelin/NewProjectContent.h"

#include "appengine/BrevixPreferences.h"
#include "appengine/UniverseOperations.h"
#include "archive/ArchiveAccess.h"
#include "model/Layout.h"
#include "model/PanelStates.h"
#include "model/ProjectProperties.h"
#include "model/ProjectSettings.h"
#include "model/ViewStates.h"
#include "output/Controller.h"
#include "programming/Cuelist.h"
#include "programming/Timeline.h"

namespace NewProjectContent {

namespace {

constexpr quint32 ViewStateArray = 35;
constexpr quint32 LayoutArray = 23;
constexpr quint32 SpaceArray = 45;

bool isVideoController(quint8 type) { return type == 4 || type == 5; }

template <class T>
T* edited(Archive::ObjectPtr& holder, quint32 array, quint32 id, int databaseId)
{
    holder = Archive::editObject(array, id, databaseId);
    return holder.as<T>();
}

Archive::ObjectId add(quint32 array, Archive::ObjectBase* object, int databaseId)
{
    Archive::ObjectPtr p(object);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(array, id, p, databaseId);
    return id;
}

// A plain layout: the project's default layout properties and a space covering it.
Archive::ObjectId addPlainLayout(qint32 number, const LayoutProperties& defaults, int databaseId)
{
    auto* space = new Space;
    space->setUserNumber(number);
    const double w = defaults.size.width();
    const double h = defaults.size.height();
    space->setOutline({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
    const Archive::ObjectId spaceId = add(SpaceArray, space, databaseId);
    auto* layout = new Layout;
    layout->setUserNumber(number);
    layout->properties() = defaults;
    layout->setSpaceNumber(spaceId);
    return add(LayoutArray, layout, databaseId);
}

} // namespace

std::vector<NewControllerSpec> defaultControllers()
{
    NewControllerSpec controller;
    controller.userNumber = 1;
    controller.type = 1;
    controller.capacity = controllerTypeCapacity(1);
    return {controller};
}

void apply(int databaseId, const std::vector<NewControllerSpec>& controllers)
{
    Archive::ObjectPtr holder;
    if (auto* colours = edited<ColourDataState>(holder, ViewStateArray, 0, databaseId)) {
        colours->swatchColours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        colours->paletteColours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FFFFu,
                                   0xFFFF00FFu, 0xFFFFFF00u, 0xFFFFFFFFu, 0xFF000000u};
    }

    // The first timeline, its cue list under the same id, open in the timeline view.
    auto* timeline = new Timeline;
    timeline->setUserObjectId(UserObjectId(1, QString()));
    TimelineProperties defaults;
    BrevixPreferences::instance()->timelineDefaults(defaults);
    if (defaults.getLength() > 0)
        timeline->setLength(defaults.getLength());
    timeline->setBackgroundColour(defaults.getBackgroundColour());
    timeline->addRow();
    const Archive::ObjectId timelineId = add(Timeline::ArrayId, timeline, databaseId);
    {
        Archive::ObjectPtr cuelist(new Cuelist);
        Archive::ObjectId cuelistId = timelineId;
        Archive::addObject(Cuelist::ArrayId, cuelistId, cuelist, databaseId);
    }
    Archive::ObjectPtr timelineViewHolder;
    auto* timelineView = edited<TimelineViewState>(timelineViewHolder, ViewStateArray, 8, databaseId);
    if (timelineView) {
        timelineView->tabKeys = {timelineId};
        timelineView->currentTab = timelineId;
    }

    const Archive::ConstObjectPtr<ProjectProperties> properties(Archive::getObjectInContext(0, 0, databaseId));
    const LayoutProperties layoutDefaults = properties ? properties->getDefaultLayoutProperties() : LayoutProperties();

    // The controllers with the universes their type starts with.
    std::vector<quint32> layouts;
    qint32 layoutNumber = 1;
    int video = 0;
    for (const NewControllerSpec& spec : controllers) {
        auto* controller = new Controller(spec.type);
        controller->setUserNumber(spec.userNumber);
        const quint32 capacity = spec.capacity != 0 ? spec.capacity : controllerTypeCapacity(spec.type);
        controller->setPatchCapacity(capacity);
        const Archive::ObjectId controllerId = add(Controller::ArrayId, controller, databaseId);
        for (const Patch::UniverseKey& key : BrevixOperations::defaultControllerUniverses(spec.type, capacity))
            BrevixOperations::addUniverse(qint32(controllerId), key, databaseId);
        if (isVideoController(spec.type))
            ++video;
    }

    // The preset library offers what the controllers play: pixel presets to video controllers
    // only, the fixture presets when none is one.
    if (timelineView) {
        if (!controllers.empty() && video == int(controllers.size()))
            timelineView->setPresetLibraryFilter({4});
        else if (!controllers.empty() && video == 0)
            timelineView->setPresetLibraryFilter({0, 1});
        else
            timelineView->setPresetLibraryFilter({});
    }
    if (controllers.empty() || video < int(controllers.size()))
        layouts.push_back(addPlainLayout(layoutNumber++, layoutDefaults, databaseId));

    if (auto* layoutState = edited<LayoutManagerState>(holder, ViewStateArray, 2, databaseId)) {
        layoutState->tabKeys = layouts;
        layoutState->currentTab = layouts.empty() ? AbstractTabBarState::NoTab : layouts.front();
    }
}

} // namespace NewProjectContent
