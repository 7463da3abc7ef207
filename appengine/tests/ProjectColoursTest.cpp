// The project's colour swatch and palette on a real project database: built from the stored
// colour state in its order, offered to the pickers, written back after each change (after the
// change notification when the change is made inside one), and gone at close.

#include "appengine/ProjectColours.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/PanelStates.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourSwatch.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr quint32 Red = 0xFFFF0000u;
constexpr quint32 Green = 0xFF00FF00u;
constexpr quint32 Blue = 0xFF0000FFu;
constexpr quint32 Yellow = 0xFFFFFF00u;

class ProjectColoursTest : public ModelTest::ProjectDatabase {
protected:
    void store(std::vector<quint32> swatch, std::vector<quint32> palette)
    {
        ColourDataState state;
        state.swatchColours = std::move(swatch);
        state.paletteColours = std::move(palette);
        add(ProjectColours::StateArray, state, ProjectColours::StateObject);
    }
    Archive::ConstObjectPtr<ColourDataState> state()
    {
        return get<ColourDataState>(ProjectColours::StateArray, ProjectColours::StateObject);
    }
    static std::vector<quint32> argb(const std::list<RGBData>& colours)
    {
        std::vector<quint32> out;
        for (const RGBData& c : colours)
            out.push_back(c.toArgb());
        return out;
    }
    static int paletteRows() { return ColourPaletteModel::instance()->rowCount(); }
};

} // namespace

TEST_F(ProjectColoursTest, ActivationShowsTheStoredOrderAndChangesAreWrittenBack)
{
    store({Red, Green, Blue}, {Blue, Blue, Yellow});
    const int rowsBefore = paletteRows();
    ProjectColours colours;
    int modified = 0;
    colours.setModifiedHook([&] { ++modified; });
    colours.activate(0);

    ASSERT_NE(colours.swatch(), nullptr);
    EXPECT_EQ(ColourSwatch::activeSwatch(), colours.swatch());
    EXPECT_EQ(colours.swatch()->size(), 3u);
    EXPECT_EQ(argb(colours.swatch()->colours()), (std::vector<quint32>{Red, Green, Blue}));
    ASSERT_NE(colours.palette(), nullptr);
    EXPECT_EQ(colours.palette()->count(), 3); // palettes keep duplicates
    EXPECT_EQ(paletteRows(), rowsBefore + 1);
    EXPECT_EQ(modified, 0); // building them writes nothing

    // A chosen colour goes to the front and the oldest falls out; the project follows.
    colours.swatch()->addColour(RGBData::fromArgb(Yellow));
    EXPECT_EQ(state()->swatchColours, (std::vector<quint32>{Yellow, Red, Green}));
    EXPECT_EQ(state()->paletteColours, (std::vector<quint32>{Blue, Blue, Yellow}));
    EXPECT_EQ(modified, 1);
    colours.palette()->removeColourAt(0);
    EXPECT_EQ(state()->paletteColours, (std::vector<quint32>{Blue, Yellow}));
    EXPECT_EQ(modified, 2);

    // Activating again replaces both with the stored lists.
    colours.activate(0);
    EXPECT_EQ(argb(colours.swatch()->colours()), (std::vector<quint32>{Yellow, Red, Green}));
    EXPECT_EQ(paletteRows(), rowsBefore + 1);

    colours.deactivate();
    EXPECT_EQ(colours.swatch(), nullptr);
    EXPECT_EQ(colours.palette(), nullptr);
    EXPECT_EQ(ColourSwatch::activeSwatch(), nullptr);
    EXPECT_EQ(paletteRows(), rowsBefore);
}

TEST_F(ProjectColoursTest, AChangeMadeInsideAChangeNotificationIsWrittenAfterIt)
{
    store({Red, Green}, {});
    ProjectColours colours;
    colours.activate(0);

    // A picker recording a colour from a change handler of another array.
    Archive::ArrayTransponder watcher(Fixture::ArrayId);
    bool inside = false;
    watcher.callback = [&](const Archive::ArrayChangeSignal&) {
        inside = true;
        colours.swatch()->addColour(RGBData::fromArgb(Blue));
    };
    addFixture(addModel(ModelTest::barModel(2)));
    ASSERT_TRUE(inside);
    EXPECT_EQ(state()->swatchColours, (std::vector<quint32>{Red, Green})); // not yet
    QTRY_VERIFY(state()->swatchColours == (std::vector<quint32>{Blue, Red}));
}

TEST_F(ProjectColoursTest, AProjectWithoutColourStateStartsEmptyAndGetsOneOnTheFirstChange)
{
    ProjectColours colours;
    colours.activate(0);
    ASSERT_NE(colours.swatch(), nullptr);
    EXPECT_EQ(colours.swatch()->size(), 0u);
    EXPECT_EQ(colours.palette()->count(), 0);
    colours.palette()->addColour(RGBData::fromArgb(Green));
    ASSERT_TRUE(state());
    EXPECT_EQ(state()->paletteColours, (std::vector<quint32>{Green}));
    EXPECT_TRUE(state()->swatchColours.empty());

    // No database any more: a change is dropped, not a crash.
    Archive::deleteDatabase(0);
    colours.palette()->addColour(RGBData::fromArgb(Red));
    colours.deactivate();
}
