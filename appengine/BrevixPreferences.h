#pragma once
// The program's preferences: the sixty-two numbered preferences with their keys, types,
// defaults and the preferences-dialog tab (group) each belongs to; checkable actions for nine
// of them; restoring the defaults of whole tabs; the defaults of a new timeline; and the
// warnings the user can ask never to see again.
//
// Preference 53, the network proxy password, is kept in the credential store, never in the
// settings file.

#include "appengine/Preferences.h"

#include <map>
#include <memory>

class QAction;
class TimelineProperties;

class BrevixPreferences : public Preferences {
public:
    enum Id : quint32 {
        ResetPreferencesOnNextStartup = 0,
        InheritPreferencesFromPreviousVersions = 1,
        Theme = 2,
        ShowNewProjectWizard = 3,
        ShowPortvaneServiceError = 4,
        NotifyAboutBetaReleases = 5,
        NumBackupsToKeep = 6,
        CloudUsername = 7,
        SnapToGrid = 8,
        SnapToFixtures = 9,
        ShowRulers = 10,
        ShowLockedFixtures = 11,
        ShowFixtureCentre = 12,
        DuplicateFixtures = 13,
        GroupNaming = 14,
        PatchSheetColumns = 15,
        PatchNewSpacing = 16,
        IgnoreDeleteUniverseWarning = 17,
        IgnoreUnpatchUniverseWarning = 18,
        IgnoreUnpatchCollisionsWarning = 19,
        IgnoreExistingPatchWarning = 20,
        IgnoreClearUniverseWarning = 21,
        IgnoreMoveUniverseWarning = 22,
        KinetDiscoverInterface = 23,
        IgnoreMultipleInstanceWarning = 24,
        IgnoreNoInstancesOnLayoutWarning = 25,
        IgnoreAdditionalContentTargetsWarning = 26,
        SearchSameFolderForMissingMedia = 27,
        IntensityUnit = 28,
        TimelineBackgroundColour = 29,
        TimelineFlagPolesVisible = 30,
        TimelineLength = 31,
        TimelineLassoMode = 32,
        TimelineElementLength = 33,
        TimelineElementFade = 34,
        TimelineElementRelease = 35,
        TimelineElementPath = 36,
        InterfaceNudgeSize = 37,
        InterfaceJumpSize = 38,
        AdvancedDateTimeEditView = 39,
        OpenClDisabled = 40,
        SimulateTestPattern = 41,
        SimulateTestPatternFrameSize = 42,
        SimulateTestPatternRepeat = 43,
        SimulateTestPatternGridExponent = 44,
        SimulateComputeDevice = 45,
        MuteAudio = 46,
        CloseUploadAfterUploadAll = 47,
        TransferToControllerAfterCloudUpload = 48,
        UseNetworkProxy = 49,
        NetworkProxyHostName = 50,
        NetworkProxyPort = 51,
        NetworkProxyUsername = 52,
        NetworkProxyPassword = 53,
        ImportDelimiterComma = 54,
        ImportDelimiterTab = 55,
        ImportDelimiterSpace = 56,
        ImportDelimiterOther = 57,
        ScriptEditorFontSize = 58,
        ColourPickerColourModel = 59,
        ColourPickerView = 60,
        HighlightModeId = 61,
        PreferenceCount = 62,
    };

    // Preferences-dialog tabs.
    enum Group : int {
        NoGroup = 0,
        SystemGroup = 1,
        GeneralGroup = 2,
        LayoutGroup = 4,
        PatchGroup = 8,
        MappingGroup = 16,
        TimelineGroup = 32,
        NetworkGroup = 64,
        SimulateGroup = 128,
        AllGroups = 0xFFFF,
    };

    // The one preferences object, on the program's settings and the desktop's credential store;
    // the first call must come from the GUI thread.
    static BrevixPreferences* instance();

    // Preferences over the given settings store and credential store (tests, tools).
    BrevixPreferences(std::unique_ptr<QSettings> store, const QString& version,
                      std::shared_ptr<CredentialStore> credentials, QObject* parent = nullptr);
    BrevixPreferences(const SoftwareVersion& version, std::shared_ptr<CredentialStore> credentials,
                      QObject* parent = nullptr);

    // The checkable action of the id, null when it has none.
    QAction* action(quint32 id) const;
    // The group mask of the id (0 when it has none).
    int group(quint32 id) const;
    // Restores the defaults of the ids in the groups of the mask; 0xFFFF restores every id.
    void resetGroups(int mask);
    // Background colour, flag poles and length of a new timeline.
    void timelineDefaults(TimelineProperties& properties) const;
    // True at once when the warning was silenced; else asks, and silences it when the user
    // ticked "Don't show this again" and accepted.
    bool confirmUnlessIgnored(quint32 id, const QString& title, const QString& text, const QString& buttonText);

private:
    void registerTable();
    void add(quint32 id);
    void addAction(quint32 id);
    void onActionToggled(bool checked);

    std::map<quint32, QAction*> m_actions;
    std::map<quint32, int> m_groups;
};
