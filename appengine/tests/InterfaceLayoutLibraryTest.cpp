#include "appengine/InterfaceLayoutLibrary.h"

#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

using Interface::Orientation;
constexpr HardwareType T = HardwareType::T, U = HardwareType::U, V = HardwareType::V;

QByteArray layoutFile(const QString& name, const char* body = "<vbox><button/></vbox>")
{
    return "<?xml version=\"1.0\"?>\n<layout name=\"" + name.toUtf8() + "\" orientation=\"landscape\">" + body +
           "</layout>\n";
}

// Runs this thread's events until the library's scan has ended (refreshFinished comes after
// every row the scan posted).
void waitForScan(InterfaceLayoutLibrary& library, const std::function<void()>& meanwhile = {})
{
    QElapsedTimer timer;
    timer.start();
    while (library.isRefreshing()) {
        ASSERT_LT(timer.elapsed(), 60000) << "the scan did not end";
        if (meanwhile)
            meanwhile();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

QStringList namesOf(const InterfaceLayoutLibrary& library)
{
    QStringList names;
    for (int row = 0; row < library.rowCount(); ++row)
        names << library.data(library.index(row), Qt::DisplayRole).toString();
    return names;
}

} // namespace

TEST(InterfaceLayoutLibrary, WithoutLayoutFoldersOnlyTheBlankLayoutIsListed)
{
    TestSupport::TempDir dir;
    const QString user = dir.filePath(QStringLiteral("Documents/Orchelin/Interface/Layouts"));
    InterfaceLayoutLibrary library(dir.filePath(QStringLiteral("missing")), user);
    EXPECT_TRUE(QFileInfo(user).isDir()); // the user's folder is made for later
    waitForScan(library);
    EXPECT_FALSE(library.isRefreshing());

    ASSERT_EQ(library.rowCount(), 1);
    const QModelIndex blank = library.index(0);
    EXPECT_EQ(blank.data(Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(blank.data(InterfaceLayoutLibrary::OrientationRole).value<Orientation>(), Orientation::Any);
    EXPECT_FALSE(blank.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(library.index(1).data().isValid());
    EXPECT_FALSE(library.data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_EQ(library.layoutByName(QString()), library.layoutByName(QString()));
    ASSERT_NE(library.layoutByName(QString()), nullptr);
    EXPECT_FALSE(library.indexOfLayout(QStringLiteral("Two buttons")).isValid());
    EXPECT_FALSE(library.hasErrors());

    // The blank layout is previewed for every panel, in both orientations.
    const LayoutIcons icons = blank.data(Qt::DecorationRole).value<LayoutIcons>();
    EXPECT_EQ(icons.keys(), (QList<HardwareType>{T, U, V}));
    EXPECT_EQ(blank.data(InterfaceLayoutLibrary::HardwareTypesRole).value<LayoutHardwareTypes>(),
              (LayoutHardwareTypes{T, U, V}));
    const QSize landscape[] = {QSize(120, 68), QSize(120, 72), QSize(120, 90)};
    int i = 0;
    for (HardwareType type : {T, U, V}) {
        const QIcon& icon = icons[type];
        EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{landscape[i]});
        EXPECT_EQ(icon.availableSizes(QIcon::Disabled, QIcon::Off), QList<QSize>{landscape[i].transposed()});
        ++i;
    }
    const QImage blankPicture = InterfaceLayoutLibrary::blankLayoutPreview(Orientation::Portrait, V).toImage();
    EXPECT_EQ(blankPicture.size(), QSize(90, 120));
    EXPECT_EQ(blankPicture.pixelColor(45, 60), QGuiApplication::palette().color(QPalette::AlternateBase));
}

TEST(InterfaceLayoutLibrary, PreviewSizesFollowOrientationAndPanel)
{
    const struct {
        Orientation orientation;
        HardwareType type;
        QSize size;
    } cases[] = {
        {Orientation::Landscape, T, {120, 68}}, {Orientation::Landscape, U, {120, 72}},
        {Orientation::Landscape, V, {120, 90}}, {Orientation::Portrait, T, {68, 120}},
        {Orientation::Portrait, U, {72, 120}},  {Orientation::Portrait, V, {90, 120}},
        {Orientation::Landscape, HardwareType::None, {120, 68}},
        {Orientation::Portrait, HardwareType::None, {68, 120}},
        {Orientation::Any, HardwareType::None, {120, 68}},
        {Orientation::Any, U, {120, 72}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceLayoutLibrary::layoutPreviewSize(c.orientation, c.type), c.size)
            << int(c.orientation) << " " << int(c.type);
}

TEST(InterfaceLayoutLibrary, ScansBothFoldersAndTheFirstFileOfANameWins)
{
    TestSupport::TempDir dir;
    const QString system = dir.mkdir(QStringLiteral("system"));
    const QString user = dir.mkdir(QStringLiteral("user"));
    dir.write(QStringLiteral("system/shared.xml"), layoutFile(QStringLiteral("Shared"), "<vbox/>"));
    dir.write(QStringLiteral("system/twice-a.xml"), layoutFile(QStringLiteral("Twice"), "<vbox/>"));
    dir.write(QStringLiteral("system/twice-b.XML"), layoutFile(QStringLiteral("Twice"), "<hbox/>"));
    dir.write(QStringLiteral("system/commented.xml"),
              layoutFile(QStringLiteral("Commented"), "<!-- made by hand --><hbox/>"));
    dir.write(QStringLiteral("user/shared.xml"), layoutFile(QStringLiteral("Shared"), "<hbox/>"));
    dir.write(QStringLiteral("user/mine.Xml"), layoutFile(QStringLiteral("Mine")));
    dir.write(QStringLiteral("user/case.xml"), layoutFile(QStringLiteral("mine")));
    // Files that are skipped: broken, not a layout, nameless, not "*.xml", too large, not a
    // regular file (a folder, a link to nowhere, a pipe that would block a reader forever).
    dir.write(QStringLiteral("user/broken.xml"), "<layout name=\"Broken\"><vbox>");
    dir.write(QStringLiteral("user/html.xml"), "<html><body/></html>");
    dir.write(QStringLiteral("user/nameless.xml"), layoutFile(QString()));
    dir.write(QStringLiteral("user/notes.txt"), layoutFile(QStringLiteral("Notes")));
    dir.write(QStringLiteral("user/huge.xml"),
              layoutFile(QStringLiteral("Huge"), "<vbox/>") +
                  QByteArray(int(InterfaceLayoutLimits::MaxFileBytes), ' '));
    dir.mkdir(QStringLiteral("user/folder.xml"));
    QFile::link(dir.filePath(QStringLiteral("user/gone")), dir.filePath(QStringLiteral("user/dangling.xml")));
    ASSERT_EQ(::mkfifo(dir.filePath(QStringLiteral("user/pipe.xml")).toLocal8Bit().constData(), 0600), 0);

    InterfaceLayoutLibrary library(system, user);
    int started = 0, finished = 0;
    QObject::connect(&library, &InterfaceLayoutLibrary::refreshStarted, [&] { ++started; });
    QObject::connect(&library, &InterfaceLayoutLibrary::refreshFinished, [&] { ++finished; });
    EXPECT_TRUE(library.isRefreshing());
    waitForScan(library);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);

    const QStringList names = namesOf(library);
    EXPECT_EQ(names.first(), QString());
    // System files come before the user's.
    QStringList systemNames = names.mid(1, 3);
    systemNames.sort();
    EXPECT_EQ(systemNames, (QStringList{"Commented", "Shared", "Twice"}));
    QStringList userNames = names.mid(4);
    userNames.sort();
    EXPECT_EQ(userNames, (QStringList{"Mine", "mine"})); // names compare with their case
    EXPECT_EQ(library.rowCount(), 6);

    const InterfaceLayout* shared = library.layoutByName(QStringLiteral("Shared"));
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(dynamic_cast<QVBoxLayout*>(shared->item(T).get()), nullptr); // the system folder's
    EXPECT_EQ(shared->item(T)->layout()->thread(), library.thread());      // handed to the library's thread
    EXPECT_EQ(library.indexOfLayout(QStringLiteral("Shared")).row(), names.indexOf(QStringLiteral("Shared")));
    EXPECT_EQ(library.indexOfLayout(QStringLiteral("Mine")).column(), 0);
    EXPECT_EQ(library.layoutByName(QStringLiteral("Broken")), nullptr);
    EXPECT_EQ(library.layoutByName(QStringLiteral("shared")), nullptr);
    EXPECT_EQ(library.indexOfLayout(QStringLiteral("Mine")).data(InterfaceLayoutLibrary::OrientationRole).value<Orientation>(),
              Orientation::Landscape);
    EXPECT_FALSE(library.hasErrors()); // the scan reports nothing
}

TEST(InterfaceLayoutLibrary, IconsAreRenderedPerHardwareTypeAndAgainAfterClearing)
{
    TestSupport::TempDir dir;
    dir.write(QStringLiteral("system/small.xml"), layoutFile(QStringLiteral("Small panels"), "<hbox><button/><slider/></hbox>"));
    dir.write(QStringLiteral("system/none.xml"),
              layoutFile(QStringLiteral("No panel"), "<hardware><hbox/></hardware>"));
    InterfaceLayoutLibrary library(dir.filePath(QStringLiteral("system")), QString());
    waitForScan(library);

    const QModelIndex small = library.indexOfLayout(QStringLiteral("Small panels"));
    ASSERT_TRUE(small.isValid());
    EXPECT_EQ(small.data(InterfaceLayoutLibrary::HardwareTypesRole).value<LayoutHardwareTypes>(), (LayoutHardwareTypes{T, U}));
    const LayoutIcons icons = small.data(Qt::DecorationRole).value<LayoutIcons>();
    ASSERT_EQ(icons.size(), 2);
    EXPECT_EQ(icons[T].availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(120, 68)});
    EXPECT_EQ(icons[U].availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(120, 72)});
    EXPECT_EQ(icons[U].availableSizes(QIcon::Disabled, QIcon::Off), QList<QSize>{QSize(72, 120)});

    const InterfaceLayout* layout = library.layoutByName(QStringLiteral("Small panels"));
    EXPECT_TRUE(layout->hasIcons());
    library.clearIcons();
    EXPECT_FALSE(layout->hasIcons());
    EXPECT_FALSE(library.layoutByName(QString())->hasIcons());
    EXPECT_EQ(small.data(Qt::DecorationRole).value<LayoutIcons>().size(), 2);
    EXPECT_TRUE(layout->hasIcons());

    // A layout whose hardware element names no panel has no icons.
    const QModelIndex none = library.indexOfLayout(QStringLiteral("No panel"));
    ASSERT_TRUE(none.isValid());
    EXPECT_TRUE(none.data(Qt::DecorationRole).value<LayoutIcons>().isEmpty());
}

TEST(InterfaceLayoutLibrary, TheScanNeverWaitsForTheGuiThreadNorForReaders)
{
    TestSupport::TempDir dir;
    constexpr int files = 150;
    for (int i = 0; i < files; ++i)
        dir.write(QStringLiteral("system/layout%1.xml").arg(i),
                  layoutFile(QStringLiteral("Layout %1").arg(i),
                             "<grid rows=\"3\" columns=\"3\"><button/><slider/><label/><clock/><keypad/></grid>"));
    {
        InterfaceLayoutLibrary library(dir.filePath(QStringLiteral("system")), QString());
        // Rows are added on this thread only, when its event loop runs: until then the model
        // holds just the blank row however far the scan has come.
        EXPECT_EQ(library.rowCount(), 1);

        // A reader on another thread and this thread's own reads (icons included) go on while
        // the scan runs.
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::thread reader([&] {
            while (!stop.load()) {
                library.rowCount();
                library.layoutByName(QStringLiteral("Layout 7"));
                library.indexOfLayout(QStringLiteral("Layout 3"));
                ++reads;
            }
        });
        waitForScan(library, [&] {
            for (int row = 0; row < library.rowCount(); row += 25)
                library.index(row).data(Qt::DecorationRole);
        });
        stop = true;
        reader.join();
        EXPECT_EQ(library.rowCount(), files + 1);
        EXPECT_GT(reads.load(), 0);
    }

    // Destroying a library whose scan is still running waits for the scan and drops its rows.
    for (int i = 0; i < 5; ++i) {
        auto library = std::make_unique<InterfaceLayoutLibrary>(dir.filePath(QStringLiteral("system")), QString());
        library.reset();
    }
    QCoreApplication::processEvents();
}

TEST(InterfaceLayoutLibrary, ViewDelegateSizesAndPaintsPreviews)
{
    TestSupport::TempDir dir;
    dir.write(QStringLiteral("system/one.xml"),
              layoutFile(QStringLiteral("A long layout name that cannot fit"), "<hbox><button/></hbox>"));
    InterfaceLayoutLibrary library(dir.filePath(QStringLiteral("system")), QString());
    waitForScan(library);

    InterfaceLayoutViewDelegate delegate;
    delegate.orientation = Orientation::Landscape;
    delegate.hardwareType = U;
    QStyleOptionViewItem option;
    const int fontHeight = int(QFontMetricsF(QApplication::font()).height());
    EXPECT_EQ(delegate.sizeHint(option, library.index(1)), QSize(128, 72 + 8 + fontHeight));

    QImage image(delegate.sizeHint(option, library.index(1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        option.rect = image.rect();
        option.fontMetrics = QFontMetrics(QApplication::font());
        option.palette = QGuiApplication::palette();
        option.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_HasFocus;
        delegate.paint(&painter, option, library.index(1));
    }
    // The preview sits 4 pixels down, centred: its middle shows the layout's button.
    EXPECT_NE(image.pixelColor(64, 4 + 36), QColor(Qt::white));
}

TEST(InterfaceLayoutLibrary, ErrorDelegateShowsLocationAndMessage)
{
    QStandardItemModel errors;
    auto* item = new QStandardItem(QStringLiteral("Unexpected element \"table\" in a grid"));
    item->setData(QStringLiteral("/layouts/page.xml"), 257);
    item->setData(12, 258);
    item->setData(4, 259);
    errors.appendRow(item);

    InterfaceLayoutErrorDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 10);
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    const QSize hint = delegate.sizeHint(option, errors.index(0, 0));
    EXPECT_EQ(hint.width(), 400);
    EXPECT_GE(hint.height(), 2 * option.fontMetrics.height() - 1);

    QImage image(400, hint.height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    option.rect = image.rect();
    delegate.paint(&painter, option, errors.index(0, 0));
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(inked, 50);
}
