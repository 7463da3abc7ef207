#include "models/ItemModelRegistry.h"

#include "models/ControllerModel.h"
#include "models/CustomPresetModel.h"
#include "models/DaliModels.h"
#include "models/DmxRecordingModel.h"
#include "models/MediaClipModel.h"
#include "models/GenericObjectModel.h"
#include "models/GroupModel.h"
#include "models/InterfaceControlModels.h"
#include "models/InterfacePickerModels.h"
#include "models/PlaybackGroupModel.h"

#include "interface/InterfaceConfiguration.h"
#include "io_modules/IoMInstance.h"
#include "model/Composition.h"
#include "model/PixelMatrix.h"
#include "output/EdmxPassThroughBus.h"
#include "programming/FontData.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

namespace ItemModels {

namespace {

template <class T>
Receiver generic(const char* name)
{
    return {name, GenericObjectModel<T>::arrayId(),
            [](const Archive::ArrayChangeSignal& s) { GenericObjectModel<T>::get()->onArrayChanged(s); }};
}

std::vector<Receiver> build()
{
    return {
        {"ControllerModel", ControllerModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { ControllerModel::instance()->onArrayChanged(s); }},
        {"LayoutModel", ControllerModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { LayoutModel::instance()->onControllerArrayChanged(s); }},
        {"GroupModel", GroupModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { GroupModel::instance()->onArrayChanged(s); }},
        generic<PixelMatrix>("GenericObjectModel<PixelMatrix>"),
        generic<FontData>("GenericObjectModel<FontData>"),
        generic<Timeline>("GenericObjectModel<Timeline>"),
        generic<Trigger>("GenericObjectModel<Trigger>"),
        {"LayoutModel", LayoutModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { LayoutModel::instance()->onLayoutArrayChanged(s); }},
        generic<InterfaceConfiguration>("GenericObjectModel<InterfaceConfiguration>"),
        {"InterfacePageSwitcherModel", InterfacePageSwitcherModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { InterfacePageSwitcherModel::instance()->onInterfacePageSwitcherArrayChanged(s); }},
        {"InterfaceSkinModel", InterfaceSkinModel::ThemeArray,
         [](const Archive::ArrayChangeSignal& s) { InterfaceSkinModel::instance()->onInterfaceThemeArrayChanged(s); }},
        generic<Composition>("GenericObjectModel<Composition>"),
        generic<IoMInstance>("GenericObjectModel<IoMInstance>"),
        // The adjustments take the change split by kind.
        {"GenericObjectModel<Adjustment>", GenericObjectModel<Adjustment>::arrayId(),
         [](const Archive::ArrayChangeSignal& s) {
             GenericObjectModel<Adjustment>::get()->onArrayChanged(Archive::ArrayChange<Adjustment>::fromSignal(s));
         }},
        generic<EdmxPassThroughBus>("GenericObjectModel<EdmxPassThroughBus>"),
        {"PlaybackGroupModel", PlaybackGroupModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { PlaybackGroupModel::instance()->onArrayChanged(s); }},
        {"DaliInterfaceModel", DaliInterfaceModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { DaliInterfaceModel::instance()->onArrayChanged(s); }},
        {"DaliPresetModel", DaliPresetModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { DaliPresetModel::instance()->onArrayChanged(s); }},
        {"CustomPresetModel", CustomPresetModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { customPresetModel()->onCustomPresetArrayChanged(s); }},
        {"CustomPresetModel", ObjectFolderModel::FolderArray,
         [](const Archive::ArrayChangeSignal& s) { customPresetModel()->onFolderArrayChanged(s); }},
        {"DmxRecordingModel", DmxRecordingModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { dmxRecordingModel()->onRecordingArrayChanged(s); }},
        {"DmxRecordingModel", ObjectFolderModel::FolderArray,
         [](const Archive::ArrayChangeSignal& s) { dmxRecordingModel()->onFolderArrayChanged(s); }},
        {"MediaClipModel", MediaClipModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { mediaClipModel()->onMediaClipArrayChanged(s); }},
        {"MediaClipModel", ObjectFolderModel::FolderArray,
         [](const Archive::ArrayChangeSignal& s) { mediaClipModel()->onFolderArrayChanged(s); }},
        {"InterfaceControlModel", InterfaceControlModel::ArrayId,
         [](const Archive::ArrayChangeSignal& s) { InterfaceControlModel::instance()->onInterfaceControlArrayChanged(s); }},
    };
}

} // namespace

const std::vector<Receiver>& changeReceivers()
{
    static const std::vector<Receiver> receivers = build();
    return receivers;
}

void activateProject()
{
    GroupModel::instance()->activateProject();
    activateGenericObjectModels();
    ControllerModel::instance()->activateProject();
    InterfaceSkinModel::instance()->activateProject();
    InterfacePageSwitcherModel::instance()->activateProject();
    LayoutModel::instance()->activateProject();
    PlaybackGroupModel::instance()->activateProject();
    DaliInterfaceModel::instance()->activateProject();
    DaliPresetModel::instance()->activateProject();
    customPresetModel()->reset();
    dmxRecordingModel()->reset();
    mediaClipModel()->reset();
    InterfaceControlModel::instance()->activateProject();
}

void deactivateProject()
{
    GroupModel::instance()->deactivateProject();
    deactivateGenericObjectModels();
    ControllerModel::instance()->deactivateProject();
    InterfaceSkinModel::instance()->deactivateProject();
    InterfacePageSwitcherModel::instance()->deactivateProject();
    LayoutModel::instance()->deactivateProject();
    PlaybackGroupModel::instance()->deactivateProject();
    DaliInterfaceModel::instance()->deactivateProject();
    DaliPresetModel::instance()->deactivateProject();
    customPresetModel()->clear();
    dmxRecordingModel()->clear();
    mediaClipModel()->clear();
    InterfaceControlModel::instance()->deactivateProject();
}

CustomPresetModel* customPresetModel()
{
    static CustomPresetModel* model = new CustomPresetModel(nullptr);
    return model;
}

DmxRecordingModel* dmxRecordingModel()
{
    static DmxRecordingModel* model = new DmxRecordingModel();
    return model;
}

MediaClipModel* mediaClipModel()
{
    static MediaClipModel* model = new MediaClipModel(new MediaClipModelBrevixProjectStrategy(nullptr));
    return model;
}

namespace {
MediaClipModelBrevixProjectStrategy* mediaStrategy()
{
    return static_cast<MediaClipModelBrevixProjectStrategy*>(mediaClipModel()->strategy());
}
} // namespace

void setClipboard(const Clipboard* clipboard)
{
    customPresetModel()->setClipboard(clipboard);
    mediaStrategy()->setClipboard(clipboard);
}

void setApplication(const NimbetApp* application) { mediaStrategy()->setApplication(application); }

} // namespace ItemModels
