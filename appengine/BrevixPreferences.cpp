#include "appengine/BrevixPreferences.h"

#include "appengine/CredentialStore.h"
#include "nimbet_widgets/IgnorableMessageBox.h"
#include "playback/ComputeDeviceInfo.h"
#include "programming/Timeline.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSize>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

namespace {

struct TableRow {
    quint32 id;
    const char* key;
    int group;
};

// Keys and groups by id; defaults and types are given in defaultOf.
constexpr TableRow Table[] = {
    {0, "Preference/ResetPreferencesOnNextStartup", 0},
    {1, "Preference/InheritPreferencesFromPreviousVersions", 0},
    {2, "Preference/System/Theme", 1},
    {3, "Preference/System/ShowNewProjectWizard", 1},
    {4, "Preference/System/ShowPortvaneServiceError", 1},
    {5, "Preference/System/NotifyAboutBetaReleases", 1},
    {6, "Preference/System/NumBackupsToKeep", 1},
    {7, "Preference/Network/CloudUsername", 0},
    {8, "Preference/Plan/SnapToGrid", 4},
    {9, "Preference/Plan/SnapToFixtures", 4},
    {10, "Preference/Plan/ShowRulers", 4},
    {11, "Preference/Plan/ShowLockedFixtures", 4},
    {12, "Preference/Plan/ShowQmzFixtureCentre", 4},
    {13, "Preference/Layout/DuplicateFixtures", 0},
    {14, "Preference/Group/DefaultNaming", 2},
    {15, "Preference/Patch/SheetColumns", 8},
    {16, "Preference/Patch/NewSpacing", 0},
    // 17 and 18 share one key: both warnings are silenced together from the next start on.
    {17, "Preference/Patch/IgnoreUnpatchUniverseWarning", 8},
    {18, "Preference/Patch/IgnoreUnpatchUniverseWarning", 8},
    {19, "Preference/Patch/IgnoreUnpatchCollisionsWarning", 8},
    {20, "Preference/Patch/IgnoreExistingPatchWarning", 8},
    {21, "Preference/Patch/PatchIgnoreClearUniverseWarning", 8},
    {22, "Preference/Patch/PatchIgnoreMoveUniverseWarning", 8},
    {23, "Preference/Patch/KinetDiscoverInterface", 0},
    {24, "Preference/Media/IgnoreMultipleInstanceWarning", 16},
    {25, "Preference/Media/IgnoreNoInstancesOnLayoutWarning", 16},
    {26, "Preference/Media/IgnoreAdditionalQmzContentTargetsWarning", 16},
    {27, "Preference/Media/SearchSameFolderForMissingMedia", 16},
    {28, "Preference/Program/IntensityUnit", 2},
    {29, "Preference/Timeline/BackgroundColour", 32},
    {30, "Preference/Timeline/FlagPolesVisible", 32},
    {31, "Preference/Timeline/Length", 32},
    {32, "Preference/Timeline/LassoMode", 32},
    {33, "Preference/Timeline/ElementLength", 0},
    {34, "Preference/Timeline/ElementFade", 32},
    {35, "Preference/Timeline/ElementRelease", 32},
    {36, "Preference/Timeline/ElementPath", 0},
    {37, "Preference/Interface/NudgeSize", 0},
    {38, "Preference/Interface/JumpSize", 0},
    {39, "Preference/Trigger/AdvancedDateTimeEditView", 0},
    {40, "Preference/Simulate/OpenClDisabled", 128},
    {41, "Preference/Simulate/SimulateTestPattern", 128},
    {42, "Preference/Simulate/SimulateTestPatternFrameSize", 128},
    {43, "Preference/Simulate/SimulateTestPatternRepeat", 128},
    {44, "Preference/Simulate/SimulateTestPatternGridExponent", 128},
    {45, "Preference/Simulate/SimulateComputeDevice", 128},
    {46, "Preference/Simulate/MuteAudio", 128},
    {47, "Preference/Network/CloseUploadAfterUploadAll", 64},
    {48, "Preference/Network/TransferToControllerAfterCloudUpload", 64},
    {49, "Preference/Network/UseNetworkProxy", 64},
    {50, "Preference/Network/NetworkProxyHostName", 64},
    {51, "Preference/Network/NetworkProxyPort", 64},
    {52, "Preference/Network/NetworkProxyUsername", 64},
    {53, "Preference/Network/NetworkProxyHostPassword", 64},
    {54, "Preference/Import/DelimiterComma", 0},
    {55, "Preference/Import/DelimiterTab", 0},
    {56, "Preference/Import/DelimiterSpace", 0},
    {57, "Preference/Import/DelimiterOther", 0},
    {58, "Preference/ScriptEditor/FontSize", 0},
    {59, "Preference/Program/ColourPickerColourModel", 2},
    {60, "Preference/Program/ColourPickerView", 2},
    {61, "Preferences/General/HighlightMode", 2},
};
static_assert(std::size(Table) == BrevixPreferences::PreferenceCount);

QVariant defaultOf(quint32 id)
{
    switch (id) {
    case 1: case 3: case 4: case 8: case 13: case 48: case 54:
        return true;
    case 0: case 5: case 9: case 10: case 11: case 12: case 17: case 18: case 19: case 21: case 22: case 24: case 25:
    case 26: case 30: case 39: case 40: case 46: case 47: case 49: case 55: case 56:
        return false;
    case 2:
        return QStringLiteral("light");
    case 7: case 50: case 52: case 53: case 57:
        return QString();
    case 6: case 37:
        return qint32(1);
    case 14:
        return QVariant::fromValue(GroupNamingByFixtureModel);
    case 15:
        return qint32(32);
    case 16: case 23: case 28: case 36: case 41: case 51: case 60:
        return qint32(0);
    case 20: case 27:
        return quint32(0);
    case 29:
        return quint32(0xFFFFFFFFu);
    case 31:
        return qint32(300000);
    case 32: case 59:
        return qint32(1);
    case 33:
        return qint32(10000);
    case 34: case 35:
        return qint32(2000);
    case 38: case 58:
        return qint32(10);
    case 42:
        return QSize(640, 360);
    case 43:
        return 1.0;
    case 44:
        return qint32(3);
    case 45:
        return QVariant::fromValue(ComputeDeviceInfo{});
    case 61:
        return QVariant::fromValue(HighlightStatic);
    default:
        return QVariant();
    }
}

const char* actionText(quint32 id)
{
    switch (id) {
    case 5: return QT_TRANSLATE_NOOP("Preferences", "Notify about beta releases");
    case 8: return QT_TRANSLATE_NOOP("Preferences", "Snap to grid");
    case 9: return QT_TRANSLATE_NOOP("Preferences", "Snap to fixtures");
    case 10: return QT_TRANSLATE_NOOP("Preferences", "Show rulers");
    case 11: return QT_TRANSLATE_NOOP("Preferences", "Indicate locked fixtures");
    case 12: return QT_TRANSLATE_NOOP("Preferences", "Show fixture centres");
    case 46: return QT_TRANSLATE_NOOP("Preferences", "Mute");
    case 47: return QT_TRANSLATE_NOOP("Preferences", "Close Upload Project after Upload All");
    case 49: return QT_TRANSLATE_NOOP("Preferences", "Use Network Proxy");
    default: return nullptr;
    }
}

void registerComputeDeviceInfo()
{
    static const bool done = [] {
        qRegisterMetaType<ComputeDeviceInfo>("ComputeDeviceInfo");
        return true;
    }();
    (void)done;
}

} // namespace

BrevixPreferences* BrevixPreferences::instance()
{
    static BrevixPreferences* const preferences = new BrevixPreferences(
        SoftwareVersion::currentVersion(),
        std::make_shared<SecretServiceCredentialStore>(QCoreApplication::applicationName().isEmpty()
                                                           ? QStringLiteral("Orchelin")
                                                           : QCoreApplication::applicationName()));
    return preferences;
}

BrevixPreferences::BrevixPreferences(std::unique_ptr<QSettings> store, const QString& version,
                                     std::shared_ptr<CredentialStore> credentials, QObject* parent)
    : Preferences(std::move(store), version, parent)
{
    setCredentialStore(std::move(credentials));
    registerTable();
}

BrevixPreferences::BrevixPreferences(const SoftwareVersion& version, std::shared_ptr<CredentialStore> credentials,
                                     QObject* parent)
    : Preferences(version, parent)
{
    setCredentialStore(std::move(credentials));
    registerTable();
}

void BrevixPreferences::add(quint32 id)
{
    const TableRow& row = Table[id];
    const QVariant def = defaultOf(id);
    // The enumerations are written as unsigned numbers.
    const int storeType = id == GroupNaming || id == HighlightModeId ? QMetaType::UInt : def.metaType().id();
    addPreference(id, QLatin1String(row.key), def, storeType);
    if (row.group != 0)
        m_groups[id] = row.group;
}

void BrevixPreferences::addAction(quint32 id)
{
    auto* action = new QAction(QCoreApplication::translate("Preferences", actionText(id)), this);
    action->setCheckable(true);
    action->setData(QVariant::fromValue(id));
    action->setChecked(value(id).toBool());
    QObject::connect(action, &QAction::toggled, this, [this, action](bool checked) {
        const QVariant data = action->data();
        if (!data.isValid())
            return;
        setValue(data.toUInt(), checked);
    });
    m_actions[id] = action;
}

void BrevixPreferences::registerTable()
{
    registerComputeDeviceInfo();
    setSecret(NetworkProxyPassword);
    const auto range = [this](quint32 first, quint32 last) {
        for (quint32 id = first; id <= last; ++id)
            add(id);
    };
    range(0, 6);
    addAction(5);
    range(8, 14);
    for (quint32 id : {8u, 9u, 11u, 10u, 12u})
        addAction(id);
    range(15, 28);
    add(59);
    add(60);
    range(29, 46);
    addAction(46);
    add(47);
    addAction(47);
    add(48);
    add(7);
    add(49);
    addAction(49);
    range(50, 58);
    add(61);
}

QAction* BrevixPreferences::action(quint32 id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

int BrevixPreferences::group(quint32 id) const
{
    const auto it = m_groups.find(id);
    return it == m_groups.end() ? 0 : it->second;
}

void BrevixPreferences::resetGroups(int mask)
{
    for (quint32 id = 0; id < PreferenceCount; ++id) {
        if (!contains(id))
            continue;
        const int g = group(id);
        if ((mask & g) != 0 || (mask == AllGroups && g == 0))
            resetToDefault(id);
    }
}

void BrevixPreferences::timelineDefaults(TimelineProperties& properties) const
{
    properties.setBackgroundColour(value(TimelineBackgroundColour).toUInt());
    properties.setFlagPolesVisible(value(TimelineFlagPolesVisible).toBool());
    properties.setLengthValue(qint32(value(TimelineLength).toUInt()));
}

bool BrevixPreferences::confirmUnlessIgnored(quint32 id, const QString& title, const QString& text,
                                             const QString& buttonText)
{
    if (value(id).toBool())
        return true;
    IgnorableMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    box.addButton(buttonText, QDialogButtonBox::AcceptRole);
    box.addStandardButton(QDialogButtonBox::Cancel);
    // The text button is the first one added: it answers 0.
    if (box.exec() != 0)
        return false;
    if (box.isIgnoreChecked())
        setValue(id, true);
    return true;
}
