#include "util/interface/InterfaceLayout.h"

#include "testsupport/QtPrinters.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>

#include <gtest/gtest.h>

namespace {

using Interface::Orientation;

QByteArray doc(const char* body, const char* rootAttributes = "name=\"Test\"")
{
    return QByteArray("<layout ") + rootAttributes + ">" + body + "</layout>";
}

// The layout of a document, failing the test when it is rejected.
std::unique_ptr<InterfaceLayout> parsed(const QByteArray& bytes)
{
    auto layout = std::make_unique<InterfaceLayout>();
    EXPECT_TRUE(layout->parse(bytes)) << bytes.constData();
    return layout;
}

bool rejects(const QByteArray& bytes)
{
    InterfaceLayout layout;
    return !layout.parse(bytes) && layout.name().isEmpty() && layout.items().empty();
}

template <class T>
T* as(const InterfaceLayout::Item& item)
{
    return item ? dynamic_cast<T*>(item.get()) : nullptr;
}

struct GridPlace {
    int row, column, rowSpan, columnSpan;
    friend bool operator==(const GridPlace&, const GridPlace&) = default;
};

GridPlace placeOf(QGridLayout& grid, int index)
{
    GridPlace p{};
    grid.getItemPosition(index, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
    return p;
}

} // namespace

TEST(InterfaceLayoutFormat, SizesOnlyTakePixelsAsTheyAreAndNegatePlainNumbers)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"20px", 20},          {"20PX", 20},       {"20", -20},          {"-5", 5},
        {"0", 0},              {"abc", 0},         {"", 0},              {"px", 0},
        {"12.5px", 0},         {"2147483648", 0},  {"-2147483648", 0},   {"2147483647", -65535},
        {"-2147483647", 65535}, {"999999px", 65535}, {"-2147483648px", -65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceLayoutFormat::parseSize(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(InterfaceLayoutFormat, OrientationsAlignmentsAndTargets)
{
    using namespace InterfaceLayoutFormat;
    EXPECT_EQ(parseOrientation(QStringLiteral("LandScape")), Orientation::Landscape);
    EXPECT_EQ(parseOrientation(QStringLiteral("portrait")), Orientation::Portrait);
    EXPECT_EQ(parseOrientation(QStringLiteral("any")), Orientation::Any);
    EXPECT_EQ(parseOrientation(QStringLiteral("sideways")), Orientation::Any);

    EXPECT_EQ(parseAlignment(QStringLiteral("CENTER")), Qt::AlignHCenter);
    EXPECT_EQ(parseAlignment(QStringLiteral("vcenter")), Qt::AlignVCenter);
    EXPECT_EQ(parseAlignment(QStringLiteral("Right")), Qt::AlignRight);
    EXPECT_EQ(parseAlignment(QStringLiteral("right left")), Qt::Alignment());

    EXPECT_EQ(parseTargets(QStringLiteral("  WNQ5 \t  WNQ8 \n")), (LayoutHardwareTypes{HardwareType::U, HardwareType::V}));
    EXPECT_EQ(parseTargets(QStringLiteral("WNQ")), LayoutHardwareTypes{HardwareType::T});
    // Names are exact; a word naming no panel gives nothing.
    EXPECT_FALSE(parseTargets(QStringLiteral("wnq WNQ")));
    EXPECT_FALSE(parseTargets(QStringLiteral("WNQ WNQ9")));
    EXPECT_EQ(parseTargets(QString()), LayoutHardwareTypes{});
}

TEST(InterfaceLayout, RootItemsServeTheSmallPanelsAndHardwareElementsTheirTargets)
{
    const auto layout = parsed(doc("<vbox><button/></vbox><hardware target=\"WNQ8\"><hbox><slider/></hbox></hardware>",
                                   "name=\"Two trees\" orientation=\"PORTRAIT\""));
    EXPECT_EQ(layout->name(), QStringLiteral("Two trees"));
    EXPECT_EQ(layout->orientation(), Orientation::Portrait);
    EXPECT_EQ(layout->hardwareTypes(), (LayoutHardwareTypes{HardwareType::T, HardwareType::U, HardwareType::V}));
    ASSERT_NE(as<QVBoxLayout>(layout->item(HardwareType::T)), nullptr);
    EXPECT_EQ(layout->item(HardwareType::T), layout->item(HardwareType::U)); // one shared tree
    ASSERT_NE(as<QHBoxLayout>(layout->item(HardwareType::V)), nullptr);

    // A later root item replaces the small panels' tree but not the large one's.
    const auto replaced = parsed(doc("<hardware target=\"WNQ WNQ5 WNQ8\"><grid rows=\"1\" columns=\"1\"/></hardware>"
                                     "<hbox/>"));
    EXPECT_NE(as<QHBoxLayout>(replaced->item(HardwareType::T)), nullptr);
    EXPECT_NE(as<QHBoxLayout>(replaced->item(HardwareType::U)), nullptr);
    EXPECT_NE(as<QGridLayout>(replaced->item(HardwareType::V)), nullptr);

    // A root without children is usable and has no trees; a hardware element without a target
    // stores nothing.
    EXPECT_TRUE(parsed(doc(""))->items().empty());
    EXPECT_TRUE(parsed(doc("<hardware><button/></hardware>"))->items().empty());
}

TEST(InterfaceLayout, RejectedFilesLeaveNothingBehind)
{
    const QByteArray cases[] = {
        "<layout name=\"x\"><vbox></layout>",                                // not well-formed
        "<layout><vbox/></layout>",                                           // no name
        doc("<table/>"),                                                      // unknown item
        doc("stray text"),                                                    // text under the root
        doc("<grid rows=\"0\" columns=\"3\"/>"),                              // grid without rows
        doc("<grid rows=\"2\"/>"),                                            // grid without columns
        doc("<spacer/>"),                                                     // spacer outside a box
        doc("<hardware target=\"WNQ\"><!-- nothing --></hardware>"),          // hardware without item
        doc("<hardware target=\"WNQ\"><table/><button/></hardware>"),         // first child no item
        doc("<hardware target=\"WNQ WNQ12\"><hbox/></hardware>"),             // a word naming no panel
        doc("<hardware target=\"WNQ12\"><hbox/></hardware>"),
        doc("<vbox/><hardware target=\"wnq8\"><hbox/></hardware>"),           // names are exact
        QByteArray(""),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_TRUE(rejects(bytes)) << bytes.constData();

    // A document nested deeper than any layout needs is refused before it is walked.
    QByteArray deep = "<layout name=\"deep\">";
    for (int i = 0; i < InterfaceLayoutLimits::MaxNesting + 1; ++i)
        deep += "<vbox>";
    for (int i = 0; i < InterfaceLayoutLimits::MaxNesting + 1; ++i)
        deep += "</vbox>";
    deep += "</layout>";
    EXPECT_TRUE(rejects(deep));
}

TEST(InterfaceLayout, CommentsAndProcessingInstructionsDoNotRejectAFile)
{
    // Comments carry no meaning wherever they stand: under the root, before a hardware element's
    // item and inside boxes.
    const auto commented = parsed(doc("<!-- page with two buttons --><?editor hint?>"
                                      "<hardware target=\"WNQ8\"><!-- big panel --><hbox/></hardware>"
                                      "<vbox><!-- top --><button/></vbox>"));
    EXPECT_NE(as<QVBoxLayout>(commented->item(HardwareType::T)), nullptr);
    EXPECT_NE(as<QHBoxLayout>(commented->item(HardwareType::V)), nullptr);
    EXPECT_EQ(as<QVBoxLayout>(commented->item(HardwareType::T))->count(), 1);
}

TEST(InterfaceLayout, BoxesTakeSpacersAndSkipWhatGivesNoItem)
{
    const auto layout = parsed(doc("<vbox margin=\"7\" spacing=\"3\">"
                                   "<spacer/><spacer size=\"0\"/><spacer size=\"20\"/><spacer size=\"-5\"/>"
                                   "<Button/><table/><grid rows=\"0\" columns=\"1\"/><hbox/></vbox>"));
    auto* box = as<QVBoxLayout>(layout->item(HardwareType::T));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contentsMargins(), QMargins(7, 7, 7, 7));
    EXPECT_EQ(box->spacing(), 3);
    ASSERT_EQ(box->count(), 6); // four spacers, the button and the inner box
    EXPECT_EQ(box->stretch(0), 1);                                              // no size: stretch 1
    EXPECT_EQ(box->stretch(1), 0);                                              // "0": 0 pixels
    EXPECT_EQ(box->itemAt(1)->spacerItem()->sizeHint().height(), 0);
    EXPECT_EQ(box->stretch(2), 20);                                             // "20": stretch 20
    EXPECT_EQ(box->stretch(3), 0);                                              // "-5": 5 pixels
    EXPECT_EQ(box->itemAt(3)->spacerItem()->sizeHint().height(), 5);
    EXPECT_NE(dynamic_cast<ControlLayoutItem*>(box->itemAt(4)), nullptr);      // element names in any case
    EXPECT_NE(dynamic_cast<QHBoxLayout*>(box->itemAt(5)->layout()), nullptr);
    EXPECT_EQ(box->itemAt(5)->layout()->parent(), box);                         // the inner box is owned
}

TEST(InterfaceLayout, ControlItemsTakeSizesAlignmentAndProperties)
{
    const auto layout = parsed(doc(
        "<hbox>"
        "<button width=\"40px\" height=\"30px\" align=\"CENTER\"><property name=\"caption\" value=\"A\"/>"
        "<property name=\"caption\" value=\"B\"/><property name=\"unit\"/><note/></button>"
        "<slider width=\"20px\" Align=\"right\"/>"
        "<label height=\"10px\"/>"
        "<clock width=\"20\"/>"
        "<keypad width=\"abc\"/>"
        "</hbox>"));
    auto* box = as<QHBoxLayout>(layout->item(HardwareType::U));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 5);
    const auto control = [&](int i) { return dynamic_cast<ControlLayoutItem*>(box->itemAt(i)); };

    EXPECT_EQ(control(0)->controlType(), Interface::ControlType::Button);
    EXPECT_EQ(control(0)->minimumSize(), QSize(40, 30));
    EXPECT_EQ(control(0)->maximumSize(), QSize(40, 30));
    EXPECT_EQ(control(0)->sizeHint(), QSize(40, 30));
    EXPECT_EQ(control(0)->expandingDirections(), Qt::Orientations());
    EXPECT_EQ(control(0)->alignment(), Qt::AlignHCenter);
    EXPECT_EQ(control(0)->properties(), (InterfaceControlFactory::Attributes{{QStringLiteral("caption"), QStringLiteral("B")}}));

    // Attribute names are exact: "Align" is not read.
    EXPECT_EQ(control(1)->alignment(), Qt::Alignment());
    EXPECT_EQ(control(1)->expandingDirections(), Qt::Vertical);
    EXPECT_EQ(control(1)->maximumSize(), QSize(20, 65535));
    EXPECT_EQ(control(2)->expandingDirections(), Qt::Horizontal);
    EXPECT_EQ(control(2)->minimumSize(), QSize(0, 10));
    // "20" without unit is -20: not fixed.
    EXPECT_EQ(control(3)->expandingDirections(), Qt::Horizontal | Qt::Vertical);
    EXPECT_EQ(control(3)->maximumSize(), QSize(65535, 65535));
    // "abc" is a fixed width of 0.
    EXPECT_EQ(control(4)->maximumSize(), QSize(0, 65535));
}

TEST(InterfaceLayout, ControlGeometryFollowsItsAlignment)
{
    const struct {
        Qt::Alignment alignment;
        QRect expected;
    } cases[] = {
        {Qt::AlignRight, QRect(QPoint(49, 0), QPoint(98, 19))},            // right edge 99 minus 50
        {Qt::AlignHCenter, QRect(25, 0, 50, 20)},
        {Qt::Alignment(), QRect(0, 0, 50, 20)},
        {Qt::AlignBottom, QRect(0, 19, 50, 20)},                            // bottom edge 39 minus 20
        {Qt::AlignVCenter, QRect(0, 10, 50, 20)},
    };
    for (const auto& c : cases) {
        ControlLayoutItem item(getInterfaceControlFactory(1), 50, 20);
        item.setAlignment(c.alignment);
        item.setGeometry(QRect(QPoint(0, 0), QPoint(99, 39)));
        EXPECT_EQ(item.geometry(), c.expected) << int(c.alignment);
    }
    ControlLayoutItem tall(getInterfaceControlFactory(1), 50, 20);
    tall.setAlignment(Qt::AlignVCenter);
    tall.setGeometry(QRect(10, 10, 30, 61));
    EXPECT_EQ(tall.geometry(), QRect(10, 30, 30, 20)); // narrower area: its width; top 10 + 41 / 2
}

TEST(InterfaceLayout, GridsPlaceChildrenCellByCellWithSpans)
{
    // Colspan 2, colspan 1, rowspan 2 in a 2 x 2 grid: (0,0) over two columns, (1,0), and the
    // third does not fit the rows left.
    const auto layout = parsed(doc("<grid rows=\"2\" columns=\"2\">"
                                   "<button colspan=\"2\"/><slider colspan=\"1\"/><label rowspan=\"2\"/></grid>"));
    auto* grid = as<QGridLayout>(layout->item(HardwareType::T));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->count(), 2);
    EXPECT_EQ(placeOf(*grid, 0), (GridPlace{0, 0, 1, 2}));
    EXPECT_EQ(placeOf(*grid, 1), (GridPlace{1, 0, 1, 1}));

    // A column span that does not fit moves to the next free cell and is placed there without a
    // second check; its marks run on into the next row. A child that gives no item keeps the
    // current cell, and the grid takes no more children once no free cell follows.
    const auto moved = parsed(doc("<grid rows=\"3\" columns=\"3\" margin=\"2\" spacing=\"4\">"
                                  "<button/><button colspan=\"3\"/><table/><button rowspan=\"2\" colspan=\"2\"/>"
                                  "<button/><button/><button/></grid>"));
    auto* g = as<QGridLayout>(moved->item(HardwareType::U));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->spacing(), 4);
    EXPECT_EQ(g->contentsMargins(), QMargins(2, 2, 2, 2));
    ASSERT_EQ(g->count(), 4);
    EXPECT_EQ(placeOf(*g, 0), (GridPlace{0, 0, 1, 1}));
    EXPECT_EQ(placeOf(*g, 1), (GridPlace{0, 2, 1, 3})); // covers (0,2), (1,0), (1,1)
    EXPECT_EQ(placeOf(*g, 2), (GridPlace{2, 0, 2, 2})); // moved from (1,2); covers (2,0), (2,1)
    EXPECT_EQ(placeOf(*g, 3), (GridPlace{2, 2, 1, 1})); // the last free cell after it

    // A control keeps its own alignment inside a grid.
    const auto aligned = parsed(doc("<grid rows=\"1\" columns=\"2\"><button align=\"right\" width=\"10px\"/></grid>"));
    auto* a = as<QGridLayout>(aligned->item(HardwareType::T));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->itemAt(0)->alignment(), Qt::AlignRight);
}

TEST(InterfaceLayout, HugeGridsAreCapped)
{
    // A number beyond 32 bits is no number: such a grid has no columns.
    EXPECT_TRUE(rejects(doc("<grid rows=\"2\" columns=\"99999999999\"><button/></grid>")));

    const auto capped = parsed(doc("<grid rows=\"2000000000\" columns=\"2000000000\">"
                                   "<button rowspan=\"2000000000\" colspan=\"2000000000\"/><button/></grid>"));
    auto* grid = as<QGridLayout>(capped->item(HardwareType::T));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->count(), 1); // the first covers every cell of the capped grid
    const int cap = InterfaceLayoutLimits::MaxGridRowsOrColumns;
    EXPECT_EQ(placeOf(*grid, 0), (GridPlace{0, 0, cap, cap}));
    EXPECT_LE(grid->rowCount(), cap);
    EXPECT_LE(grid->columnCount(), cap);
}

TEST(InterfaceLayout, InstantiateLaysOutAndMakesControls)
{
    const auto layout = parsed(doc("<vbox margin=\"10\" spacing=\"5\">"
                                   "<hbox spacing=\"10\"><button><property name=\"Caption\" value=\"On\"/></button>"
                                   "<button><property name=\"caption\" value=\"Off\"/></button></hbox>"
                                   "<slider height=\"40px\"><property name=\"UNIT\" value=\"Percent\"/></slider>"
                                   "</vbox>"));
    const auto controls = layout->instantiate(QRect(0, 0, 480, 272), HardwareType::T);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0]->controlType(), Interface::ControlType::Button);
    EXPECT_EQ(controls[0]->getCaption(), QStringLiteral("On"));
    EXPECT_EQ(controls[1]->getCaption(), QStringLiteral("Off"));
    EXPECT_EQ(controls[0]->getGeometry(), QRect(10, 10, 225, 207));
    EXPECT_EQ(controls[1]->getGeometry(), QRect(245, 10, 225, 207));
    EXPECT_EQ(controls[2]->getGeometry(), QRect(10, 222, 460, 40));
    const auto* slider = dynamic_cast<const InterfaceSlider*>(controls[2].get());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getUnit(), InterfaceSlider::Percent);

    EXPECT_TRUE(layout->instantiate(QRect(0, 0, 100, 100), HardwareType::V).empty());
}

TEST(InterfaceLayout, PreviewsShowTheTreeOnTheAlternateBaseColour)
{
    // The stretch takes the left of the screen, the button its right 100 pixels.
    const auto layout = parsed(doc("<hbox><spacer/><button width=\"100px\"/></hbox>"));
    const QPixmap landscape = layout->getPreviewPixmap(Orientation::Landscape, QSize(120, 68), HardwareType::T);
    ASSERT_FALSE(landscape.isNull());
    EXPECT_EQ(landscape.size(), QSize(120, 68));
    const QPixmap portrait = layout->getPreviewPixmap(Orientation::Portrait, QSize(68, 120), HardwareType::T);
    EXPECT_EQ(portrait.size(), QSize(68, 120));

    const QImage image = landscape.toImage();
    const QColor background = QGuiApplication::palette().color(QPalette::AlternateBase);
    EXPECT_EQ(image.pixelColor(2, 34).rgb(), background.rgb());     // left: empty
    EXPECT_NE(image.pixelColor(110, 34).rgb(), background.rgb());   // right: the button

    EXPECT_TRUE(layout->getPreviewPixmap(Orientation::Landscape, QSize(120, 90), HardwareType::V).isNull());
}

TEST(InterfaceLayout, IconsAreKeptPerHardwareTypeUntilCleared)
{
    const auto layout = parsed(doc("<hardware target=\"WNQ8\"><vbox/></hardware>"));
    EXPECT_FALSE(layout->hasIcons());
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    layout->addIconPixmap(HardwareType::V, pixmap, QIcon::Normal);
    EXPECT_TRUE(layout->hasIcons());
    layout->clearIcons();
    EXPECT_FALSE(layout->hasIcons());
    EXPECT_EQ(layout->icons().size(), 1);
    EXPECT_EQ(layout->hardwareTypes(), LayoutHardwareTypes{HardwareType::V});
}

TEST(InterfaceLayout, PreviewSizesOfOrientations)
{
    EXPECT_EQ(getInterfacePreviewSize(Orientation::Portrait), QSize(272, 480));
    EXPECT_EQ(getInterfacePreviewSize(Orientation::Landscape), QSize(480, 272));
    EXPECT_EQ(getInterfacePreviewSize(Orientation::Any), QSize(480, 272));
}
