// The tool-bar helpers on real widgets offscreen: the cloud action following the connection,
// the "Saved" notice's timing, the heading label following the palette, and the custom fixture
// link handler opening only checked files.

#include "widgets/CustomFixtureUrlHandler.h"
#include "widgets/ToolBarActions.h"
#include "widgets/style/BrevixStyle.h"

#include "appengine/CloudConnection.h"
#include "nimbet_core/Logging.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage rendered(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); }

QString themeIcon(const char* name) { return QStringLiteral("vlmr:/icons/") + QLatin1String(name); }

// The action shows the theme's icon of that name (compared as pictures where the platform can
// draw the theme's SVG icons).
void expectIcon(const CloudLoginAction& action, const char* name)
{
    EXPECT_EQ(action.iconPath(), themeIcon(name));
    EXPECT_TRUE(QFile::exists(themeIcon(name))) << name;
    const QImage expected = rendered(QIcon(themeIcon(name)));
    if (!expected.isNull()) {
        EXPECT_EQ(rendered(action.icon()), expected);
    }
}

class ToolBarHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The style brings the theme's compiled-in resources.
        static auto* style = new BrevixStyle();
        Q_UNUSED(style);
        QDir::setSearchPaths(QStringLiteral("vlmr"), {QStringLiteral(":/light"), QStringLiteral(":/")});
    }
};

TEST_F(ToolBarHelpers, CloudActionFollowsLoginAndSite)
{
    CloudConnection connection;
    CloudLoginAction action(&connection);
    // No site: hidden whatever the login.
    EXPECT_FALSE(action.isVisible());
    connection.setLoginToken(QStringLiteral("token"));
    EXPECT_FALSE(action.isVisible());
    connection.logout();

    connection.setSiteId(QStringLiteral("site-7"));
    EXPECT_TRUE(action.isVisible());
    EXPECT_EQ(action.toolTip(), QStringLiteral("Not connected to Remote Site"));
    expectIcon(action, "cloud_offline.svg");

    connection.setLoginToken(QStringLiteral("token"));
    EXPECT_TRUE(action.isVisible());
    EXPECT_EQ(action.toolTip(), QStringLiteral("Connected to Remote Site"));
    expectIcon(action, "cloud_online.svg");

    // Removing the site hides the action; the login state still shows when it comes back.
    connection.setSiteId(QString());
    EXPECT_FALSE(action.isVisible());
    connection.setSiteId(QStringLiteral("site-8"));
    EXPECT_TRUE(action.isVisible());
    EXPECT_EQ(action.toolTip(), QStringLiteral("Connected to Remote Site"));
}

TEST_F(ToolBarHelpers, CloudConnectionAnnouncesOnlyRealChanges)
{
    CloudConnection connection;
    QSignalSpy connected(&connection, &CloudConnection::connectedChanged);
    QSignalSpy toSite(&connection, &CloudConnection::connectedToSiteChanged);
    connection.setLoginToken(QStringLiteral("a"));
    connection.setLoginToken(QStringLiteral("b")); // still logged in
    connection.setSiteId(QStringLiteral("s"));
    connection.setSiteId(QStringLiteral("s"));
    ASSERT_EQ(connected.size(), 2);
    EXPECT_EQ(connected.at(0).at(0).toBool(), true);
    ASSERT_EQ(toSite.size(), 2);
    EXPECT_EQ(toSite.at(0).at(0).toBool(), false);
    EXPECT_EQ(toSite.at(1).at(0).toBool(), true);
}

TEST_F(ToolBarHelpers, SavedNoticeStaysUntilOneSecondAfterTheLastSave)
{
    SaveNotificationAction action;
    QToolBar bar;
    bar.addAction(&action);
    auto* label = qobject_cast<QLabel*>(bar.widgetForAction(&action));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Saved"));
    EXPECT_FALSE(action.isVisible());

    QElapsedTimer clock;
    qint64 hiddenAfterSecond = -1;
    qint64 secondSave = -1;
    QObject::connect(&action, &QAction::visibleChanged, &action, [&] {
        if (!action.isVisible())
            hiddenAfterSecond = clock.elapsed() - secondSave;
    });
    clock.start();
    action.showSaved();
    EXPECT_TRUE(action.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 600, 2000);
    ASSERT_TRUE(action.isVisible());
    secondSave = clock.elapsed();
    action.showSaved();
    QTRY_VERIFY_WITH_TIMEOUT(!action.isVisible(), 5000);
    // Never before a full second after the second save (and so never at the first save's second).
    EXPECT_GE(hiddenAfterSecond, SaveNotificationAction::ShownMs - 1);
    EXPECT_GE(secondSave + hiddenAfterSecond, 1600 - 1);
}

TEST_F(ToolBarHelpers, GroupLabelTakesTheTextColourForItsButtonText)
{
    const QPalette original = QApplication::palette();
    ActionGroupLabel label(QStringLiteral("Timelines"));
    EXPECT_EQ(label.contentsMargins(), QMargins(10, 0, 10, 0));
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::ButtonText), label.palette().color(QPalette::Active, QPalette::Text));

    QPalette changed = original;
    changed.setColor(QPalette::Text, QColor(12, 34, 56));
    changed.setColor(QPalette::ButtonText, QColor(200, 0, 0));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(label.palette().color(group, QPalette::ButtonText), QColor(12, 34, 56)) << int(group);
    QApplication::setPalette(original);
}

class FixtureLinks : public ToolBarHelpers {
protected:
    void SetUp() override
    {
        CustomFixtureUrlHandler::createInstance();
        handler = CustomFixtureUrlHandler::instance();
        fixtures = dir.mkdir(QStringLiteral("Fixtures"));
        handler->setCustomFixtureFolders({fixtures});
        handler->setOpener([this](const QUrl& url) { opened << url; });
        Logging::installLogCallback(&FixtureLinks::record, this);
    }
    void TearDown() override
    {
        Logging::removeLogCallback(&FixtureLinks::record, this);
        CustomFixtureUrlHandler::uninstall();
    }
    static void record(unsigned int, long, const char* text, void* self)
    {
        static_cast<FixtureLinks*>(self)->logged << QString::fromUtf8(text);
    }
    static QUrl link(const QString& path) { return QUrl(QStringLiteral("customfixture://") + path); }

    TestSupport::TempDir dir;
    QString fixtures;
    CustomFixtureUrlHandler* handler = nullptr;
    QList<QUrl> opened;
    QStringList logged;
};

TEST_F(FixtureLinks, OpensAFileInTheFixtureFoldersAsTheSameFileUrl)
{
    const QString path = dir.write(QStringLiteral("Fixtures/Custom/My Wash 12.txt"), "name = My Wash\n");
    CustomFixtureUrlHandler::install();
    EXPECT_TRUE(QDesktopServices::openUrl(link(path)));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).scheme(), QStringLiteral("file"));
    EXPECT_EQ(opened.at(0).toLocalFile(), path);
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(FixtureLinks, RefusesEverythingElseAndLogsIt)
{
    const QString outside = dir.write(QStringLiteral("secret.txt"), "x");
    dir.write(QStringLiteral("Fixtures/ok.txt"), "x");
    ASSERT_TRUE(QFile::link(outside, fixtures + QStringLiteral("/link.txt")));
    dir.mkdir(QStringLiteral("Fixtures/folder"));
    const QUrl refused[] = {
        link(outside),
        link(fixtures + QStringLiteral("/../secret.txt")),
        link(fixtures + QStringLiteral("/link.txt")),
        link(fixtures + QStringLiteral("/folder")),
        link(fixtures + QStringLiteral("/missing.txt")),
        link(fixtures),
        QUrl(QStringLiteral("customfixture://server") + fixtures + QStringLiteral("/ok.txt")),
        QUrl(QStringLiteral("customfixture://") + fixtures + QStringLiteral("/ok.txt?x=1")),
        QUrl(QStringLiteral("customfixture:ok.txt")),
        QUrl(QStringLiteral("customfixture:")),
    };
    for (const QUrl& url : refused) {
        logged.clear();
        handler->openCustomFixtureFile(url);
        EXPECT_TRUE(opened.isEmpty()) << url.toString().toStdString();
        ASSERT_EQ(logged.size(), 1) << url.toString().toStdString();
        EXPECT_TRUE(logged.at(0).startsWith(QStringLiteral("Refused to open the custom fixture link")));
    }
    // The file that is inside opens.
    handler->openCustomFixtureFile(link(fixtures + QStringLiteral("/ok.txt")));
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
