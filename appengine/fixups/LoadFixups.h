#pragma once
// The load fix-up pass: brings a project read from a file of an older version up to the current
// data model, inside the open's edit transaction (nothing observes it; it commits with the open
// or not at all). The steps run in one fixed order; each compares the project version (the
// stream version the file was saved with) against its own threshold ("below N" excludes N).
//
// Failure is an exception: an archive error ends the pass and the open rolls everything back.
// The one deliberate refusal (touch stations stored as controllers that other objects still use)
// first shows its message through the critical-message sink, then raises "Array load error"
// (code 9). Messages of the pass go to that sink as (title, text): the application shows them
// as critical boxes, or logs them when there is no display, so a headless open never blocks.

#include "appengine/fixups/LoadRepairLog.h"
#include "archive/project/LegacyData.h"
#include "model/FixOrGroupKey.h"
#include "nimbet_core/MessageHandler.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include <optional>

struct LegacyStreamedData;

// Collects every message text it is given, in order.
class ConcatenatingMessageHandler : public MessageHandler {
public:
    void handleStringMessage(const QString& text) override { m_texts.append(text); }
    const QStringList& texts() const { return m_texts; }
    QString joined() const { return m_texts.join(QString()); }

private:
    QStringList m_texts;
};

// What the pass asks of the program's libraries. An empty function answers "not known".
struct LoadFixupLibraries {
    // Fixture library: the manufacturer's name of a 15-bit manufacturer id.
    std::function<QString(quint16 manufacturerId)> manufacturerName;
    // KiNET power-supply library: the display name of a normalised type name, none when absent.
    std::function<std::optional<QString>(const QString& normalisedType)> kinetSupplyDisplayName;
    // Font question of old projects: the replacement for a family that is not installed (empty
    // keeps the font as it is); applyToAll set answers every font of that family at once.
    std::function<QString(const QString& family, bool& applyToAll)> chooseFontFamily;
    // Whether a font family is installed; unset counts every family as installed.
    std::function<bool(const QString& family)> fontFamilyInstalled;
    // The trigger view's default column widths (entry 0 keeps its value); unset gives fixed
    // widths.
    std::function<void(std::vector<qint32>& widths)> defaultTriggerColumnWidths;
};

// What earlier steps find for later ones within one run.
struct LoadFixupFindings {
    // Layouts that QMZ and QMZ+ controllers output to DVI: they keep their units.
    std::set<quint32> dviLayouts;
    // Trigger user number (low 16 bits) -> trigger id.
    std::map<quint16, quint32> triggerByNumber;
    // Fixture ids of sub-units, and per fixture model the sub-unit keys of its fixtures.
    std::vector<bool> subUnitFixtures;
    std::map<quint32, std::vector<FixOrGroupKey>> subUnitKeysByModel;
    // GUI features that old content needs switched on.
    bool dviStationFeature = false;   // feature 34
    bool contentTargetFeature = false; // feature 35
};

// Everything one run of the pass works with.
struct LoadFixupContext {
    int databaseId = 0;
    quint16 version = 0;
    // The collector of the load (the model's, or null when the load had none).
    LegacyStreamedData* legacy = nullptr;
    LegacyStreamedDataBase* legacyBase = nullptr;
    QString workingFolder;
    LoadRepairLog* log = nullptr;
    const LoadFixupLibraries* libraries = nullptr;
    MessageHandler* criticalMessages = nullptr;
    LoadFixupFindings found;

    bool below(quint16 threshold) const { return version < threshold; }
    // Shows a critical message (title, text).
    void critical(const QString& title, const QString& text) const;
};

// One step of the pass, by its number; steps without a body are not built yet.
struct LoadFixupStep {
    int number;
    const char* what;
    void (*run)(LoadFixupContext& context);
};
// The 46 steps in the order they run.
const std::vector<LoadFixupStep>& loadFixupSteps();

// Runs the pass on the database. version 0 (not read from a file) is never passed here.
void applyLoadFixups(int databaseId, quint16 version, const LegacyStreamedDataPtr& legacy,
                     const QString& workingFolder, LoadRepairLog& log, const LoadFixupLibraries& libraries,
                     MessageHandler& criticalMessages);

// The timeline repair after a load (every project, whatever its version): repairs each timeline,
// records what it found in the log's timelineRepairs and empties the timeline's cue list. Only
// the timelines the repair changes, and the cue lists that hold cues, enter the edit.
void repairTimelinesAfterLoad(int databaseId, LoadRepairLog& log);

// Normalised KiNET supply type name: lower case, letters and digits only.
QString normalisedKinetTypeName(const QString& name);

namespace LoadFixupSteps {
// The device, patch and project-settings steps (numbers as in the pass).
void touchStationControllers(LoadFixupContext& c);   // 3
void remoteDeviceSelectors618(LoadFixupContext& c);  // 4
void unsetDeviceSelectors(LoadFixupContext& c);      // 5
void edmxPassThroughBuses(LoadFixupContext& c);      // 6
void kinetPowerSupplies(LoadFixupContext& c);        // 7
void daliUniverses(LoadFixupContext& c);             // 19
void universePatchRepair(LoadFixupContext& c);       // 20
void projectController(LoadFixupContext& c);         // 22
void projectPropertiesUpgrade(LoadFixupContext& c);  // 23
void dviUniversesAndBackgrounds(LoadFixupContext& c); // 42
void webUserAccounts(LoadFixupContext& c);           // 45
void controllerSettingsFlag(LoadFixupContext& c);    // 46

// The fixture model, function and group steps.
void defaultPlaybackGroupsAndOldObjects(LoadFixupContext& c); // 11
void hueTableFunctions(LoadFixupContext& c);          // 12
void elementFunctionDefinitions(LoadFixupContext& c); // 13
void manufacturerNames(LoadFixupContext& c);          // 14
void fixtureSubUnitBytes(LoadFixupContext& c);        // 15
void fixtureIdsInUse(LoadFixupContext& c);            // 16
void groups(LoadFixupContext& c);                     // 17
void defaultGroupsAndModelGroups(LoadFixupContext& c); // 25
void changedColourFixtureTypes(LoadFixupContext& c);  // 24

// The plan and view-state steps.
void dviLayouts(LoadFixupContext& c);                 // 2
void layoutUnitsAndPixelMatrices(LoadFixupContext& c); // 8
void spaceOutlines(LoadFixupContext& c);              // 9
void objectFolders(LoadFixupContext& c);              // 10
void pixelMatrixItems(LoadFixupContext& c);           // 18
void pixelMatrixElementLists(LoadFixupContext& c);    // 21
void pixtureContainers(LoadFixupContext& c);          // 28
void savedViewStates(LoadFixupContext& c);            // 29
void dviLayoutCompositions(LoadFixupContext& c);      // 35
void adjustments(LoadFixupContext& c);                // 36

// The show-content steps.
void fixtureSubUnitKeys(LoadFixupContext& c);         // 33
void timelineElementRows(LoadFixupContext& c);        // 34
void sceneFunctionFlags(LoadFixupContext& c);         // 26
void oldSceneData(LoadFixupContext& c);               // 27
void triggerNumbersAndOwners(LoadFixupContext& c);    // 39
void triggerActionRepairs(LoadFixupContext& c);       // 40
void frameArrayMarks(LoadFixupContext& c);            // 37
void compositionContentTargets(LoadFixupContext& c);  // 38
void guiFeatureStates(LoadFixupContext& c);           // 41

// The interface, font and custom-preset steps.
void touchInterfacePages(LoadFixupContext& c);        // 30
void interfaceThemes(LoadFixupContext& c);            // 31
void interfaceDefaultFonts(LoadFixupContext& c);      // 32
void dynamicTextFonts(LoadFixupContext& c);           // 43
void customPresets(LoadFixupContext& c);              // 44
} // namespace LoadFixupSteps
