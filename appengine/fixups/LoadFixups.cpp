#include "appengine/fixups/LoadFixups.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "model/LegacyStreamedData.h"
#include "programming/Cuelist.h"
#include "programming/Timeline.h"

namespace {

void resourceFolderUpgrade(LoadFixupContext& c)
{
    if (c.legacyBase)
        convertLegacyResources(c.workingFolder, c.databaseId, c.version, c.legacyBase->resources);
}

} // namespace

void LoadFixupContext::critical(const QString& title, const QString& text) const
{
    if (criticalMessages)
        criticalMessages->handleCaptionedMessage(title, text);
}

QString normalisedKinetTypeName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name)
        if (ch.isLetterOrNumber())
            out += ch.toLower();
    return out;
}

const std::vector<LoadFixupStep>& loadFixupSteps()
{
    using namespace LoadFixupSteps;
    static const std::vector<LoadFixupStep> steps = {
        {1, "project resource folder upgrade", &resourceFolderUpgrade},
        {2, "layouts output to DVI by QMZ controllers", &dviLayouts},
        {3, "touch stations stored as controllers", &touchStationControllers},
        {4, "remote-device selectors of versions 618 to 620", &remoteDeviceSelectors618},
        {5, "unset device selectors", &unsetDeviceSelectors},
        {6, "eDMX pass-through buses", &edmxPassThroughBuses},
        {7, "KiNET power supplies", &kinetPowerSupplies},
        {8, "layout units and pixel-matrix group", &layoutUnitsAndPixelMatrices},
        {9, "space outlines", &spaceOutlines},
        {10, "object folders", &objectFolders},
        {11, "default playback groups and old fixture models", &defaultPlaybackGroupsAndOldObjects},
        {12, "hue table functions", &hueTableFunctions},
        {13, "element function definitions", &elementFunctionDefinitions},
        {14, "manufacturer names of fixture models", &manufacturerNames},
        {15, "fixture sub-unit bytes", &fixtureSubUnitBytes},
        {16, "fixture ids in use", &fixtureIdsInUse},
        {17, "groups", &groups},
        {18, "pixel matrix items", &pixelMatrixItems},
        {19, "DALI universes and old patch", &daliUniverses},
        {20, "universe patch repair", &universePatchRepair},
        {21, "pixel matrix element lists", &pixelMatrixElementLists},
        {22, "project controller", &projectController},
        {23, "project properties", &projectPropertiesUpgrade},
        {24, "changed colour fixture types", &changedColourFixtureTypes},
        {25, "default groups and model groups", &defaultGroupsAndModelGroups},
        {26, "scene function flags", &sceneFunctionFlags},
        {27, "old scene data", &oldSceneData},
        {28, "pixture containers", &pixtureContainers},
        {29, "saved view states", &savedViewStates},
        {30, "touch interface pages", &touchInterfacePages},
        {31, "interface themes", &interfaceThemes},
        {32, "interface default fonts", &interfaceDefaultFonts},
        {33, "fixture sub-unit keys", &fixtureSubUnitKeys},
        {34, "timeline element rows", &timelineElementRows},
        {35, "compositions of DVI layouts", &dviLayoutCompositions},
        {36, "adjustments", &adjustments},
        {37, "frame-array format marks", &frameArrayMarks},
        {38, "composition content targets", &compositionContentTargets},
        {39, "trigger numbers and owners", &triggerNumbersAndOwners},
        {40, "trigger action repairs", &triggerActionRepairs},
        {41, "GUI feature states", &guiFeatureStates},
        {42, "DVI universes and backgrounds", &dviUniversesAndBackgrounds},
        {43, "fonts", &dynamicTextFonts},
        {44, "custom presets", &customPresets},
        {45, "web user accounts", &webUserAccounts},
        {46, "controller settings flag", &controllerSettingsFlag},
    };
    return steps;
}

void applyLoadFixups(int databaseId, quint16 version, const LegacyStreamedDataPtr& legacy,
                     const QString& workingFolder, LoadRepairLog& log, const LoadFixupLibraries& libraries,
                     MessageHandler& criticalMessages)
{
    LoadFixupContext context;
    context.databaseId = databaseId;
    context.version = version;
    context.legacyBase = legacy.get();
    context.legacy = dynamic_cast<LegacyStreamedData*>(legacy.get());
    context.workingFolder = workingFolder;
    context.log = &log;
    context.libraries = &libraries;
    context.criticalMessages = &criticalMessages;
    for (const LoadFixupStep& step : loadFixupSteps())
        if (step.run)
            step.run(context);
}

void repairTimelinesAfterLoad(int databaseId, LoadRepairLog& log)
{
    Archive::ObjectIterator<Timeline> timelines(Archive::getArrayInContext(Timeline::ArrayId, databaseId));
    while (timelines.next()) {
        const quint32 id = timelines.currentId();
        // A trial on a copy first: a sound timeline whose time index is already built stays out
        // of the edit. The index is not stored, so a timeline just read holds none: without the
        // repair's rebuild its elements would compile into no cues and edits of it would find
        // no time points.
        std::unique_ptr<Timeline> trial(timelines.current()->clone());
        ChangeKeys keys;
        TimelineIssueMap issues;
        repairTimeline(*trial, databaseId, keys, issues);
        if (!issues.empty() || trial->sequence().size() != timelines.current()->sequence().size()) {
            Archive::ObjectPtr object = Archive::editObject(Timeline::ArrayId, id, databaseId);
            if (Timeline* timeline = object.as<Timeline>()) {
                ChangeKeys editedKeys;
                TimelineIssueMap found;
                repairTimeline(*timeline, databaseId, editedKeys, found);
                if (!found.empty())
                    log.timelineRepairs[id] = std::move(found);
            }
        }
        const Archive::ConstObjectPtr<Cuelist> cues(Archive::getObjectInContext(Cuelist::ArrayId, id, databaseId));
        if (cues && !cues->cues().empty()) {
            Archive::ObjectPtr object = Archive::editObject(Cuelist::ArrayId, id, databaseId);
            if (Cuelist* cuelist = object.as<Cuelist>())
                cuelist->clearCues();
        }
    }
}
