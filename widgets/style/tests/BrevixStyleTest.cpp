// The application style on real widgets offscreen: the theme tables as compiled in, the table
// reader's treatment of malformed lines, the metrics and sub-rectangles that other code relies
// on, and painting checked pixel by pixel.

#include "widgets/style/BrevixPalette.h"
#include "widgets/style/BrevixStyle.h"

#include "nimbet_widgets/functions/StyleAnimation.h"
#include "nimbet_widgets/functions/WidgetFunctions.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

void useTheme(const QString& tree)
{
    QDir::setSearchPaths(QStringLiteral("vlmr"), {QStringLiteral(":/") + tree, QStringLiteral(":/")});
}

QPalette paletteFrom(const QByteArray& text, const QPalette& start = QPalette())
{
    BrevixPalette reader;
    reader.palette() = start;
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    reader.read(buffer);
    return reader.palette();
}

struct RoleRow {
    const char* role;
    const char* dark;
    const char* darkDisabled;
    const char* light;
    const char* lightDisabled;
};

// The theme tables, role by role (colour for all groups, then the Disabled group's colour).
const RoleRow kRows[] = {
    {"Window", "#181818", "#181818", "#fdfdfd", "#fdfdfd"},
    {"Button", "#282828", "#282828", "#e6e6e6", "#f2f2f2"},
    {"Base", "#181818", "#181818", "#fdfdfd", "#e6e6e6"},
    {"AlternateBase", "#414141", "#414141", "#e6e6e6", "#f2f2f2"},
    {"Text", "#c9c9c9", "#58575b", "#000000", "#c0c0c0"},
    {"WindowText", "#a8a7ac", "#58575b", "#4d4d4d", "#c0c0c0"},
    {"ButtonText", "#0080ff", "#58575b", "#0080ff", "#c0c0c0"},
    {"BrightText", "#808080", "#58575b", "#808080", "#999999"},
    {"Link", "#0080ff", "#58575b", "#0080ff", "#c0c0c0"},
    {"LinkVisited", "#2c6899", "#58575b", "#2c6899", "#e6e6e6"},
    {"ToolTipBase", "#414141", "#414141", "#e6e6e6", "#e6e6e6"},
    {"ToolTipText", "#c9c9c9", "#c9c9c9", "#4d4d4d", "#4d4d4d"},
    {"PlaceholderText", "#58575b", "#58575b", "#c0c0c0", "#c0c0c0"},
    {"Light", "#ffffff", "#ffffff", "#fdfdfd", "#e6e6e6"},
    {"Midlight", "#58575b", "#58575b", "#f2f2f2", "#e6e6e6"},
    {"Mid", "#3b3b3b", "#3b3b3b", "#999999", "#c0c0c0"},
    {"Dark", "#414141", "#282828", "#4d4d4d", "#c0c0c0"},
    {"Shadow", "#282828", "#282828", "#000000", "#4d4d4d"},
    {"Highlight", "#004080", "#58575b", "#c0e3ff", "#c0c0c0"},
    {"HighlightedText", "#c9c9c9", "#c9c9c9", "#000000", "#e6e6e6"},
};

TEST(ThemePalette, BothTreesGiveTheTableColoursPerRoleAndGroup)
{
    ASSERT_EQ(paletteRoleNames().size(), 20);
    for (const bool dark : {true, false}) {
        useTheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QPalette palette;
        readThemePalette(palette);
        for (const RoleRow& row : kRows) {
            SCOPED_TRACE(std::string(row.role) + (dark ? " dark" : " light"));
            const QPalette::ColorRole role = paletteRoleNames().value(QString::fromLatin1(row.role));
            const QColor all(QString::fromLatin1(dark ? row.dark : row.light));
            const QColor disabled(QString::fromLatin1(dark ? row.darkDisabled : row.lightDisabled));
            EXPECT_EQ(palette.color(QPalette::Active, role), all);
            EXPECT_EQ(palette.color(QPalette::Inactive, role), all);
            EXPECT_EQ(palette.color(QPalette::Disabled, role), disabled);
        }
    }
}

TEST(ThemePalette, MalformedLinesAreSkippedOneByOne)
{
    const QPalette start;
    // No white space after the comma: one field, ignored.
    EXPECT_EQ(paletteFrom("#123456, base\nWindow,base\n", start).color(QPalette::Window), start.color(QPalette::Window));
    // A name defined further down is not known yet; a standard colour name still works.
    const QPalette later = paletteFrom("Window, later\nBase, red\n#123456, later\nText, later\n", start);
    EXPECT_EQ(later.color(QPalette::Window), start.color(QPalette::Window));
    EXPECT_EQ(later.color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(later.color(QPalette::Text), QColor(0x12, 0x34, 0x56));
    // A role outside the table changes nothing, and reading goes on after it.
    const QPalette accent = paletteFrom("Accent, #ff0000\nLink, #00ff00\n", start);
    EXPECT_EQ(accent.color(QPalette::Link), QColor(0, 255, 0));
    // A third field that is no colour leaves the Disabled group with the all-groups colour.
    const QPalette third = paletteFrom("#0a0b0c, base\nWindow, base, nonsense\n", start);
    EXPECT_EQ(third.color(QPalette::Disabled, QPalette::Window), QColor(0x0a, 0x0b, 0x0c));
    // The first definition of a name wins; a "#" line without a second field is a comment.
    const QPalette first = paletteFrom("# comment line\n#111111, a\n#222222, a\nButton, a\n\n, ,\n", start);
    EXPECT_EQ(first.color(QPalette::Button), QColor(0x11, 0x11, 0x11));
    // Damaged bytes: nothing readable, nothing changed, no crash.
    const QPalette junk = paletteFrom(QByteArray("\xff\xfe\x00\x01,\t\x80", 7) + QByteArray(300, ','), start);
    EXPECT_EQ(junk, start);
}

TEST(ThemePalette, AMissingFileKeepsTheDefault)
{
    QDir::setSearchPaths(QStringLiteral("vlmr"), {QStringLiteral(":/no-such-tree")});
    const QPalette before;
    QPalette palette = before;
    readThemePalette(palette);
    EXPECT_EQ(palette, before);
    BrevixPalette reader;
    EXPECT_FALSE(reader.readFile(QStringLiteral("/nonexistent/palette.csv")));
    useTheme(QStringLiteral("light"));
}

class StyleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTheme(QStringLiteral("light"));
        QPixmapCache::clear();
        style = std::make_unique<BrevixStyle>();
    }
    std::unique_ptr<BrevixStyle> style;
};

TEST_F(StyleTest, FontsPaletteAndMetrics)
{
    EXPECT_EQ(BrevixStyle::normalFont.pointSize(), 11);
    EXPECT_EQ(BrevixStyle::titleFont.pointSize(), 19);
    EXPECT_EQ(BrevixStyle::smallFont.pointSize(), 9);
    EXPECT_EQ(BrevixStyle::monospaceFont.pointSize(), 11);
    EXPECT_TRUE(QFontInfo(BrevixStyle::monospaceFont).fixedPitch()) << BrevixStyle::monospaceFont.family().toStdString();
    EXPECT_EQ(BrevixStyle::secondaryTextPalette.color(QPalette::Active, QPalette::Text), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(BrevixStyle::secondaryTextPalette.color(QPalette::Disabled, QPalette::ButtonText), QColor(0x78, 0x78, 0x78));
    EXPECT_EQ(style->standardPalette().color(QPalette::Window), QColor(0xfd, 0xfd, 0xfd));

    const std::pair<QStyle::PixelMetric, int> metrics[] = {
        {QStyle::PM_DefaultFrameWidth, 1},  {QStyle::PM_ScrollBarExtent, 14},  {QStyle::PM_ScrollBarSliderMin, 10},
        {QStyle::PM_TabBarTabOverlap, -2},  {QStyle::PM_TabBarTabHSpace, 12},  {QStyle::PM_TabBarTabVSpace, 17},
        {QStyle::PM_TabBarBaseHeight, 0},   {QStyle::PM_TabBarBaseOverlap, 4}, {QStyle::PM_SplitterWidth, 4},
        {QStyle::PM_TabCloseIndicatorWidth, 12}, {BrevixStyle::PM_TabIndicatorWidth, 14},
        {BrevixStyle::PM_TabIndicatorHeight, 8}};
    for (const auto& [metric, value] : metrics)
        EXPECT_EQ(style->pixelMetric(metric), value) << int(metric);
    EXPECT_EQ(style->styleHint(QStyle::SH_TabBar_Alignment), int(Qt::AlignCenter));
    EXPECT_EQ(style->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
    EXPECT_FALSE(style->standardIcon(QStyle::SP_ArrowLeft).isNull());
}

TEST_F(StyleTest, CloseButtonSitsOnTheTabBody)
{
    QStyleOptionTab tab;
    tab.rect = QRect(100, 0, 120, 30);
    tab.shape = QTabBar::RoundedNorth;
    tab.rightButtonSize = QSize(12, 12);
    tab.direction = Qt::LeftToRight;
    const QRect right = style->subElementRect(QStyle::SE_TabBarTabRightButton, &tab);
    EXPECT_EQ(right.top(), 5); // ceil((30 - 8 - 1 - 12) / 2)
    EXPECT_EQ(right.right(), 219 - 6);
    tab.shape = QTabBar::RoundedSouth;
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabBarTabRightButton, &tab).top(), 13); // ceil(25 / 2)
}

TEST_F(StyleTest, ScrollBarSliderForEmptyAndHugeRanges)
{
    QStyleOptionSlider bar;
    bar.orientation = Qt::Vertical;
    bar.rect = QRect(0, 0, 14, 204);
    bar.minimum = bar.maximum = bar.sliderPosition = 0;
    bar.pageStep = 10;
    const QRect whole = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(whole, QRect(0, 2, 14, 200));
    bar.maximum = std::numeric_limits<int>::max();
    bar.minimum = -5;
    bar.pageStep = 1000;
    EXPECT_EQ(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider).height(), 10);
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddLine).isEmpty());
    bar.minimum = 0;
    bar.maximum = 90;
    bar.pageStep = 10; // a tenth of the length
    EXPECT_EQ(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider).height(), 20);
}

int selectors(const QObject& spin)
{
    int count = 0;
    for (QObject* child : spin.children())
        count += dynamic_cast<SpecialValueTextSelector*>(child) ? 1 : 0;
    return count;
}

TEST_F(StyleTest, SpinBoxesAreOnePixelLowerAndGetOneSelector)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOptionSpinBox option;
    option.rect = QRect(0, 0, 80, 20);
    const QSize base = fusion->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(60, 16), nullptr);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(60, 16), nullptr), base - QSize(0, 1));

    QSpinBox spin;
    spin.setSpecialValueText(QStringLiteral("None"));
    spin.setStyle(style.get());
    spin.ensurePolished();
    style->polish(&spin);
    style->polish(&spin);
    EXPECT_EQ(selectors(spin), 1);
    QSpinBox plain;
    plain.setStyle(style.get());
    plain.ensurePolished();
    EXPECT_EQ(selectors(plain), 0);

    QTabBar bar;
    bar.setStyle(style.get());
    bar.ensurePolished();
    EXPECT_TRUE(bar.testAttribute(Qt::WA_Hover));
    style->unpolish(&bar);
    EXPECT_FALSE(bar.testAttribute(Qt::WA_Hover));
}

TEST_F(StyleTest, ThemedArrowsAreCachedPerColourAndAngle)
{
    const QPixmap red = BrevixStyle::themedArrow(Qt::red, 0);
    ASSERT_FALSE(red.isNull());
    EXPECT_EQ(red.size(), QSize(16, 9));
    EXPECT_EQ(BrevixStyle::themedArrow(Qt::red, 0).cacheKey(), red.cacheKey());
    EXPECT_NE(BrevixStyle::themedArrow(Qt::blue, 0).cacheKey(), red.cacheKey());
    const QPixmap turned = BrevixStyle::themedArrow(Qt::red, 90);
    EXPECT_NE(turned.cacheKey(), red.cacheKey());
    EXPECT_EQ(turned.size(), QSize(9, 16));
    EXPECT_EQ(red.toImage().pixelColor(8, 2), QColor(Qt::red));
    EXPECT_EQ(red.toImage().pixelColor(0, 8).alpha(), 0);

    // Too small a rectangle draws nothing.
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOption option;
    option.palette.setColor(QPalette::WindowText, Qt::red);
    option.rect = QRect(5, 5, 1, 10);
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
    option.rect = QRect(5, 5, 10, 1);
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
    option.rect = QRect(0, 0, 16, 9);
    style->drawPrimitive(QStyle::PE_IndicatorArrowUp, &option, &painter);
    painter.end();
    int red2 = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            red2 += image.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    EXPECT_GT(red2, 8); // the arrow is held to the rectangle's shorter side: 9 x 5
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

QImage paintTab(const BrevixStyle& style, QStyleOptionTab::TabPosition position, bool selected)
{
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionTab tab;
    tab.rect = image.rect();
    tab.shape = QTabBar::RoundedNorth;
    tab.position = position;
    tab.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    tab.palette.setColor(QPalette::Dark, Qt::black);
    tab.palette.setColor(QPalette::Button, Qt::blue);
    style.drawControl(QStyle::CE_TabBarTabShape, &tab, &painter);
    return image;
}

TEST_F(StyleTest, TabsKeepTheirGapAndShowThePointer)
{
    const QImage lone = paintTab(*style, QStyleOptionTab::OnlyOneTab, false);
    EXPECT_EQ(lone.pixelColor(59, 10), QColor(Qt::blue));
    const QImage middle = paintTab(*style, QStyleOptionTab::Middle, false);
    EXPECT_EQ(middle.pixelColor(57, 10), QColor(Qt::blue));
    EXPECT_EQ(middle.pixelColor(58, 10), QColor(Qt::white));
    EXPECT_EQ(middle.pixelColor(30, 23), QColor(Qt::white)); // no pointer on an unselected tab

    const QImage selected = paintTab(*style, QStyleOptionTab::OnlyOneTab, true);
    EXPECT_EQ(selected.pixelColor(30, 10), QColor(Qt::black));
    // The pointer below the body (rows 22 to 29): a triangle 14 px wide and 8 px deep, so its
    // antialiased coverage adds up to 14 x 8 / 2 pixels, centred on x = 30.
    double area = 0, moment = 0;
    for (int y = 22; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const double c = selected.pixelColor(x, y).black() / 255.0;
            area += c;
            moment += c * (x + 0.5);
        }
    EXPECT_NEAR(area, 56, 1.5);
    EXPECT_NEAR(moment / area, 30, 0.1);
    EXPECT_EQ(selected.pixelColor(22, 22), QColor(Qt::white));
    EXPECT_EQ(selected.pixelColor(38, 22), QColor(Qt::white));
    EXPECT_GT(selected.pixelColor(30, 28).black(), 200);
}

TEST_F(StyleTest, BusyBarRunsOneAnimationUntilItGetsARange)
{
    QProgressBar bar;
    bar.setStyle(style.get());
    bar.resize(200, 20);
    bar.setRange(0, 0);
    bar.grab();
    EXPECT_EQ(style->busyAnimationCount(), 1);
    ProgressStyleAnimation* first = style->busyAnimation(&bar);
    ASSERT_NE(first, nullptr);
    bar.grab();
    EXPECT_EQ(style->busyAnimation(&bar), first);
    EXPECT_EQ(style->busyAnimationCount(), 1);
    bar.setRange(0, 100);
    bar.setValue(40);
    QPointer<ProgressStyleAnimation> guard(first);
    bar.grab();
    EXPECT_EQ(style->busyAnimationCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));

    // A determinate bar shows the Link colour up to its progress and only the track after it.
    const QImage image = bar.grab().toImage();
    const QColor link = style->themePalette().color(QPalette::Link);
    EXPECT_EQ(image.pixelColor(40, 10), link);
    EXPECT_NE(image.pixelColor(150, 10), link);
}

TEST_F(StyleTest, ViewModeGlyphs)
{
    const QImage list = BrevixStyle::viewModePixmap(0, Qt::white, Qt::black).toImage();
    EXPECT_EQ(list.pixelColor(2, 3), QColor(Qt::black));
    EXPECT_EQ(list.pixelColor(13, 12), QColor(Qt::black));
    EXPECT_EQ(list.pixelColor(2, 5), QColor(Qt::white));
    const QImage grid = BrevixStyle::viewModePixmap(1, Qt::white, Qt::black).toImage();
    EXPECT_EQ(grid.pixelColor(9, 9), QColor(Qt::black));
    EXPECT_EQ(grid.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_TRUE(BrevixStyle::viewModePixmap(2, Qt::white, Qt::black).isNull());
}

TEST(ThemeTree, WithoutImagesAndWithADamagedTableNothingIsDrawnAndNothingBreaks)
{
    // A theme tree of its own (as "theme_rcc" names one) holding only a damaged table.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("theme")));
    QFile table(dir.filePath(QStringLiteral("theme/palette.csv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("#zzzzzz, broken\nWindow, broken\nBase, #102030, #\n\x01\x02, ,\nLink,\n");
    table.close();
    QDir::setSearchPaths(QStringLiteral("vlmr"), {dir.path()});
    QPixmapCache::clear();
    {
        BrevixStyle style;
        EXPECT_EQ(style.themePalette().color(QPalette::Base), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(style.themePalette().color(QPalette::Window), QPalette().color(QPalette::Window));
        EXPECT_TRUE(BrevixStyle::themedArrow(Qt::red, 0).isNull());
        EXPECT_TRUE(BrevixStyle::rotatedPixmap(QStringLiteral("vlmr:/theme/images/brevix_arrow.png"), 90).isNull());
        QWidget page;
        page.setStyle(&style);
        auto* combo = new QComboBox(&page);
        combo->addItem(QStringLiteral("one"));
        combo->setStyle(&style);
        auto* edit = new QLineEdit(&page);
        edit->setStyle(&style);
        edit->move(0, 40);
        page.resize(200, 80);
        EXPECT_FALSE(page.grab().isNull());
    }
    useTheme(QStringLiteral("light"));
}

} // namespace
