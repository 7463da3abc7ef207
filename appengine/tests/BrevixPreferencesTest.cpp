// The program's preferences over real settings files in a temporary folder: defaults, stored
// values of other types, change signals, tab resets, the nine actions, the shared warning key,
// the silenced-warning dialog, and the proxy password kept out of the settings file.

#include "appengine/BrevixPreferences.h"
#include "appengine/CredentialStore.h"
#include "nimbet_core/Logging.h"
#include "nimbet_widgets/IgnorableMessageBox.h"
#include "playback/ComputeDeviceInfo.h"
#include "programming/Timeline.h"

#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QSize>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::TempDir;

namespace {

const QString Version = QStringLiteral("2.16.5");
const QString PasswordKey = QStringLiteral("Preference/Network/NetworkProxyHostPassword");

class PreferencesFile : public ::testing::Test {
protected:
    QString file() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    std::unique_ptr<BrevixPreferences> open(std::shared_ptr<CredentialStore> store = nullptr)
    {
        if (!store)
            store = m_store;
        return std::make_unique<BrevixPreferences>(std::make_unique<QSettings>(file(), QSettings::IniFormat), Version,
                                                   store);
    }
    void setRaw(const QString& key, const QVariant& value)
    {
        QSettings raw(file(), QSettings::IniFormat);
        raw.setValue(key, value);
    }
    QVariant raw(const QString& key) const
    {
        QSettings raw(file(), QSettings::IniFormat);
        return raw.value(key);
    }
    QByteArray fileBytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempDir m_dir;
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
};

struct Change {
    quint32 id;
    QVariant value;
};

std::vector<Change> recordChanges(Preferences& p, std::vector<Change>& out)
{
    QObject::connect(&p, &Preferences::valueChanged, [&out](quint32 id, const QVariant& v) { out.push_back({id, v}); });
    return {};
}

struct Expected {
    quint32 id;
    QVariant value;
};

} // namespace

TEST_F(PreferencesFile, EmptyStoreGivesEveryDefaultWithTheEnumerationsAsTheirTypes)
{
    auto p = open();
    const std::vector<Expected> table = {
        {0, false}, {1, true}, {2, QStringLiteral("light")}, {3, true}, {4, true}, {5, false}, {6, 1}, {7, QString()},
        {8, true}, {9, false}, {12, false}, {13, true}, {15, 32}, {16, 0}, {17, false}, {18, false}, {20, 0u}, {23, 0},
        {27, 0u}, {28, 0}, {29, 0xFFFFFFFFu}, {30, false}, {31, 300000}, {32, 1}, {33, 10000}, {34, 2000}, {35, 2000},
        {36, 0}, {37, 1}, {38, 10}, {40, false}, {41, 0}, {42, QSize(640, 360)}, {43, 1.0}, {44, 3}, {46, false},
        {48, true}, {49, false}, {50, QString()}, {51, 0}, {53, QString()}, {54, true}, {55, false}, {57, QString()},
        {58, 10}, {59, 1}, {60, 0}};
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(p->value(e.id), e.value);
        EXPECT_EQ(p->value(e.id).metaType(), e.value.metaType());
    }
    EXPECT_EQ(p->value(14).metaType(), QMetaType::fromType<GroupDefaultNaming>());
    EXPECT_EQ(p->value(14).value<GroupDefaultNaming>(), GroupNamingByFixtureModel);
    EXPECT_EQ(p->value(61).metaType(), QMetaType::fromType<HighlightMode>());
    EXPECT_EQ(p->value(61).value<HighlightMode>(), HighlightStatic);
    const ComputeDeviceInfo none = p->value(45).value<ComputeDeviceInfo>();
    EXPECT_EQ(none.platformIndex, -1);
    EXPECT_EQ(none.deviceIndex, -1);
    EXPECT_TRUE(none.platformName.isEmpty() && none.deviceName.isEmpty());
    EXPECT_EQ(p->key(61), QStringLiteral("Preferences/General/HighlightMode"));
    EXPECT_FALSE(p->value(62).isValid());
    for (quint32 id = 0; id < 62; ++id)
        EXPECT_TRUE(p->isEnabled(id));
}

TEST_F(PreferencesFile, StoredValuesOfOtherTypesConvertAndUnconvertibleOnesGiveTheDefault)
{
    setRaw(Version + QStringLiteral("/Preference/Timeline/Length"), QStringLiteral("5000"));
    setRaw(Version + QStringLiteral("/Preference/Patch/SheetColumns"), QStringLiteral("not a number"));
    setRaw(Version + QStringLiteral("/Preference/Group/DefaultNaming"), 0u);
    // Inherited from an older version, and converted there too.
    setRaw(QStringLiteral("2.16.4/Preferences/General/HighlightMode"), QStringLiteral("1"));
    auto p = open();
    EXPECT_EQ(p->value(31), QVariant(qint32(5000)));
    EXPECT_EQ(p->value(15), QVariant(qint32(32)));
    EXPECT_EQ(p->value(14).value<GroupDefaultNaming>(), GroupNamingByNumber);
    EXPECT_EQ(p->value(14).metaType(), QMetaType::fromType<GroupDefaultNaming>());
    EXPECT_EQ(p->value(61).value<HighlightMode>(), HighlightFlashing);
}

TEST_F(PreferencesFile, ChangesPersistConvertedToTheStoreTypeAndEqualValuesDoNothing)
{
    std::vector<Change> changes;
    {
        auto p = open();
        recordChanges(*p, changes);
        p->setValue(31, qint32(300000));
        p->setValue(99, true);
        EXPECT_TRUE(changes.empty());
        EXPECT_FALSE(raw(Version + QStringLiteral("/Preference/Timeline/Length")).isValid());

        p->setValue(14, QVariant::fromValue(GroupNamingByNumber));
        p->setValue(42, QSize(1920, 1080));
        p->setValue(45, QVariant::fromValue(ComputeDeviceInfo{QStringLiteral("Portable"), 0, QStringLiteral("cpu"), 2}));
        ASSERT_EQ(changes.size(), 3u);
        EXPECT_EQ(changes[0].id, 14u);
        p->settings().sync();
        // The enumeration is written as an unsigned number.
        EXPECT_EQ(raw(Version + QStringLiteral("/Preference/Group/DefaultNaming")).toString(), QStringLiteral("0"));
    }
    auto again = open();
    EXPECT_EQ(again->value(14).value<GroupDefaultNaming>(), GroupNamingByNumber);
    EXPECT_EQ(again->value(42), QVariant(QSize(1920, 1080)));
    const ComputeDeviceInfo device = again->value(45).value<ComputeDeviceInfo>();
    EXPECT_EQ(device, (ComputeDeviceInfo{QStringLiteral("Portable"), 0, QStringLiteral("cpu"), 2}));
}

TEST_F(PreferencesFile, ResetGroupsRestoresTheTabsOfTheMaskAndSignalsOnlyChangedIds)
{
    auto p = open();
    for (quint32 id : {8u, 9u, 10u, 11u, 12u})
        p->setValue(id, !p->value(id).toBool());
    p->setValue(13, false); // no tab
    p->setValue(15, 16);    // Patch tab
    std::vector<Change> changes;
    recordChanges(*p, changes);

    p->resetGroups(BrevixPreferences::LayoutGroup);
    std::vector<quint32> ids;
    for (const Change& c : changes)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<quint32>{8, 9, 10, 11, 12}));
    EXPECT_EQ(p->value(13), QVariant(false));
    EXPECT_EQ(p->value(15), QVariant(16));

    changes.clear();
    p->resetGroups(BrevixPreferences::AllGroups);
    ids.clear();
    for (const Change& c : changes)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<quint32>{13, 15}));
    EXPECT_EQ(p->value(13), QVariant(true));
    EXPECT_EQ(p->value(15), QVariant(32));
}

TEST_F(PreferencesFile, NineCheckableActionsFollowTheirPreferences)
{
    auto p = open();
    std::vector<quint32> withAction;
    for (quint32 id = 0; id < 62; ++id)
        if (p->action(id))
            withAction.push_back(id);
    EXPECT_EQ(withAction, (std::vector<quint32>{5, 8, 9, 10, 11, 12, 46, 47, 49}));
    EXPECT_EQ(p->action(6), nullptr);

    QAction* snap = p->action(8);
    EXPECT_EQ(snap->text(), QStringLiteral("Snap to grid"));
    EXPECT_TRUE(snap->isCheckable());
    EXPECT_TRUE(snap->isChecked());
    std::vector<Change> changes;
    recordChanges(*p, changes);
    snap->toggle();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].id, 8u);
    EXPECT_EQ(changes[0].value, QVariant(false));
    p->settings().sync();
    EXPECT_FALSE(raw(Version + QStringLiteral("/Preference/Plan/SnapToGrid")).toBool());
    EXPECT_TRUE(raw(Version + QStringLiteral("/Preference/Plan/SnapToGrid")).isValid());

    // A change by another road leaves the action as it is.
    p->setValue(8, true);
    EXPECT_FALSE(snap->isChecked());
}

TEST_F(PreferencesFile, TheTwoUniverseWarningsShareOneKeyFromTheNextStartOn)
{
    {
        auto p = open();
        EXPECT_EQ(p->key(17), p->key(18));
        p->setValue(17, true);
        EXPECT_EQ(p->value(18), QVariant(false));
    }
    auto next = open();
    EXPECT_EQ(next->value(17), QVariant(true));
    EXPECT_EQ(next->value(18), QVariant(true));
}

TEST_F(PreferencesFile, SilencedWarningsAnswerAtOnceAndTheCheckBoxSilencesThem)
{
    auto p = open();
    // Accepts the next box with "Don't show this again" ticked as the test asks.
    const auto answer = [](bool tick, bool accept) {
        QTimer::singleShot(0, [tick, accept] {
            auto* box = qobject_cast<IgnorableMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->ignoreCheckBox()->setChecked(tick);
            for (QAbstractButton* b : box->buttonBox()->buttons())
                if ((box->buttonBox()->buttonRole(b) == QDialogButtonBox::AcceptRole) == accept) {
                    b->click();
                    return;
                }
        });
    };
    answer(true, false);
    EXPECT_FALSE(p->confirmUnlessIgnored(18, QStringLiteral("Unpatch"), QStringLiteral("Unpatch?"), QStringLiteral("Unpatch")));
    EXPECT_EQ(p->value(18), QVariant(false));
    answer(false, true);
    EXPECT_TRUE(p->confirmUnlessIgnored(18, QStringLiteral("Unpatch"), QStringLiteral("Unpatch?"), QStringLiteral("Unpatch")));
    EXPECT_EQ(p->value(18), QVariant(false));
    answer(true, true);
    EXPECT_TRUE(p->confirmUnlessIgnored(18, QStringLiteral("Unpatch"), QStringLiteral("Unpatch?"), QStringLiteral("Unpatch")));
    EXPECT_EQ(p->value(18), QVariant(true));
    // No box now: a box would wait for an answer that never comes.
    EXPECT_TRUE(p->confirmUnlessIgnored(18, QStringLiteral("Unpatch"), QStringLiteral("Unpatch?"), QStringLiteral("Unpatch")));
}

TEST_F(PreferencesFile, NewTimelinesTakeTheirBackgroundFlagPolesAndLength)
{
    auto p = open();
    p->setValue(29, quint32(0x00112233));
    p->setValue(30, true);
    p->setValue(31, 45000);
    TimelineProperties properties;
    properties.setTimecodeFormat(2);
    p->timelineDefaults(properties);
    EXPECT_EQ(properties.getBackgroundColour(), 0x00112233u);
    EXPECT_TRUE(properties.areFlagPolesVisible());
    EXPECT_EQ(properties.getLength(), 45000);
    EXPECT_EQ(properties.getTimecodeFormat(), 2);
}

TEST_F(PreferencesFile, EnabledFlagsAndKeysNoPreferenceUses)
{
    setRaw(QStringLiteral("2.16.4/View/Zoom"), 3);
    auto p = open();
    std::vector<std::pair<quint32, bool>> signals_;
    QObject::connect(p.get(), &Preferences::enabledChanged, [&](quint32 id, bool on) { signals_.emplace_back(id, on); });
    p->setEnabled(500, true); // past the end: nothing
    p->setEnabled(70, false);
    p->setEnabled(70, true);
    EXPECT_EQ(signals_, (std::vector<std::pair<quint32, bool>>{{70, false}, {70, true}}));
    EXPECT_TRUE(p->isEnabled(70));

    bool ok = false;
    EXPECT_EQ(p->storedValue(QStringLiteral("View/Zoom"), 1, &ok).toInt(), 3);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(p->storedValue(QStringLiteral("Preference/Plan/SnapToGrid"), 1, &ok).isValid());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(p->removeStoredKey(QStringLiteral("Preference/Plan/SnapToGrid")));
    EXPECT_TRUE(p->removeStoredKey(QStringLiteral("View/Zoom")));
    p->settings().sync();
    EXPECT_FALSE(raw(QStringLiteral("2.16.4/View/Zoom")).isValid());
}

// ---- The proxy password

namespace {

void collectLog(unsigned int, long, const char* text, void* user) { static_cast<std::string*>(user)->append(text); }

} // namespace

TEST_F(PreferencesFile, ProxyPasswordLivesInTheCredentialStoreOnly)
{
    std::string log;
    Logging::installLogCallback(&collectLog, &log);
    {
        auto p = open();
        p->setValue(53, QStringLiteral("s3cret-proxy"));
        p->settings().sync();
        EXPECT_EQ(m_store->secrets().at(PasswordKey), QStringLiteral("s3cret-proxy"));
    }
    EXPECT_FALSE(fileBytes().contains("s3cret-proxy"));
    auto again = open();
    EXPECT_EQ(again->value(53), QVariant(QStringLiteral("s3cret-proxy")));
    // Clearing the password removes it from the store.
    again->setValue(53, QString());
    EXPECT_EQ(m_store->secrets().count(PasswordKey), 0u);
    Logging::removeLogCallback(&collectLog, &log);
    EXPECT_EQ(log.find("s3cret-proxy"), std::string::npos);
}

TEST_F(PreferencesFile, AClearPasswordInTheSettingsMovesIntoTheStore)
{
    setRaw(QStringLiteral("2.16.4/") + PasswordKey, QStringLiteral("old-clear"));
    setRaw(Version + u'/' + PasswordKey, QStringLiteral("old-clear"));
    std::string log;
    Logging::installLogCallback(&collectLog, &log);
    auto p = open();
    Logging::removeLogCallback(&collectLog, &log);
    EXPECT_EQ(p->value(53), QVariant(QStringLiteral("old-clear")));
    EXPECT_EQ(m_store->secrets().at(PasswordKey), QStringLiteral("old-clear"));
    EXPECT_FALSE(fileBytes().contains("old-clear"));
    EXPECT_EQ(log.find("old-clear"), std::string::npos);
    EXPECT_NE(log.find("moved"), std::string::npos);
}

TEST_F(PreferencesFile, WithoutAStoreThePasswordIsKeptForTheSessionOnly)
{
    auto none = std::make_shared<MemoryCredentialStore>(false);
    setRaw(Version + u'/' + PasswordKey, QStringLiteral("left-in-clear"));
    {
        auto p = open(none);
        EXPECT_EQ(p->value(53), QVariant(QStringLiteral("left-in-clear")));
        EXPECT_FALSE(fileBytes().contains("left-in-clear"));
        p->setValue(53, QStringLiteral("typed-now"));
        EXPECT_EQ(p->value(53), QVariant(QStringLiteral("typed-now")));
        p->settings().sync();
    }
    EXPECT_FALSE(fileBytes().contains("typed-now"));
    auto next = open(none);
    EXPECT_EQ(next->value(53), QVariant(QString()));
    // A null store behaves the same.
    auto p = std::make_unique<BrevixPreferences>(std::make_unique<QSettings>(file(), QSettings::IniFormat), Version, nullptr);
    p->setValue(53, QStringLiteral("null-store"));
    p->settings().sync();
    EXPECT_FALSE(fileBytes().contains("null-store"));
}
