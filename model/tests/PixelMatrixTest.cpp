#include "model/PixelMatrix.h"
#include "model/StreamSupport.h"

#include "../fixtures/tests/ProjectTestSupport.h"
#include "ModelTestSupport.h"
#include "testsupport/QtPrinters.h"

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

namespace {

std::vector<PixelCell> cells(std::initializer_list<std::pair<int, int>> list)
{
    std::vector<PixelCell> r;
    for (auto [x, y] : list)
        r.push_back({x, y});
    return r;
}

class PixelMatrixInProject : public ModelTest::ProjectDatabase {
protected:
    PixmatFixtureInfo place(quint32 fixtureId, int x, int y, quint16 rotation = 0,
                            quint32 elementId = PixmatFixtureInfo::WholeFixture)
    {
        PixmatFixtureInfo item;
        item.fixtureId = fixtureId;
        item.elementId = elementId;
        item.position = {x, y};
        item.rotation = rotation;
        return item;
    }
};

TEST_F(PixelMatrixInProject, LaysOutABarAtEachRotation)
{
    const quint32 bar = addFixture(addModel(ModelTest::barModel(4)));
    const struct {
        quint16 rotation;
        std::vector<PixelCell> expected;
    } cases[] = {
        {0, cells({{10, 5}, {11, 5}, {12, 5}, {13, 5}})},
        {90, cells({{12, 4}, {12, 5}, {12, 6}, {12, 7}})},
        {180, cells({{13, 5}, {12, 5}, {11, 5}, {10, 5}})},
        {270, cells({{12, 7}, {12, 6}, {12, 5}, {12, 4}})},
        {45, cells({{10, 4}, {11, 5}, {12, 6}, {13, 7}})},
    };
    for (const auto& c : cases) {
        PixmatFixtureInfo item = place(bar, 10, 5, c.rotation);
        EXPECT_EQ(item.getElements(), c.expected) << c.rotation;
        EXPECT_FALSE(item.stale);
    }
    // A single element ignores the rotation.
    PixmatFixtureInfo single = place(bar, 3, 4, 90, fixture(bar)->getElementIds()[1]);
    EXPECT_EQ(single.getElements(), cells({{3, 4}}));
    EXPECT_EQ(single.getBounds(), QRect(QPoint(3, 4), QPoint(3, 4)));

    // A model without element points lays out nothing.
    FixtureModel empty = ModelTest::barModel(0);
    PixmatFixtureInfo none = place(addFixture(addModel(empty)), 0, 0);
    EXPECT_TRUE(none.getElements().empty());
    EXPECT_EQ(none.getBounds(), QRect(QPoint(INT_MAX, INT_MAX), QPoint(INT_MIN, INT_MIN)));
    EXPECT_EQ(empty.spec.getGeometrySize(), std::make_pair(1.0000152587890625, 1.0000152587890625));
}

TEST_F(PixelMatrixInProject, RotationThirtyKeepsOneElementPerCellAlongTheLongerAxis)
{
    const quint32 bar = addFixture(addModel(ModelTest::barModel(4)));
    PixmatFixtureInfo item = place(bar, 0, 0, 30);
    const auto& e = item.getElements();
    ASSERT_EQ(e.size(), 4u);
    for (std::size_t i = 1; i < e.size(); ++i)
        EXPECT_EQ(e[i].x - e[i - 1].x, 1) << i;
    EXPECT_LE(e.back().y - e.front().y, 3);
}

TEST_F(PixelMatrixInProject, IndexFollowsAddMoveRotateAndRemove)
{
    FixtureModel model = ModelTest::barModel(4);
    model.elements[3].flags = FixtureModelElement::HiddenFlag;
    const quint32 bar = addFixture(addModel(model));
    const std::vector<quint32> ids = fixture(bar)->getElementIds();

    PixelMatrix m;
    m.addItem(place(bar, 10, 5));
    EXPECT_EQ(m.getOccupiedCellCount(), 4);
    EXPECT_EQ(m.cellIndex().flaggedElementCount, 1u);
    m.addItem(place(bar, 48, 0, 0, ids[0]));
    EXPECT_EQ(m.cellIndex().insideCells.count({48, 0}), 1u);

    m.moveItems({{bar, PixmatFixtureInfo::WholeFixture}}, QPoint(38, 0));
    EXPECT_EQ(m.getItem({bar, PixmatFixtureInfo::WholeFixture}).position, (PixelCell{48, 5}));
    EXPECT_EQ(m.cellIndex().outsideCells.size(), 2u); // x 50 and 51 lie outside 50 x 50
    m.setSize(QSize(52, 50));
    EXPECT_TRUE(m.cellIndex().outsideCells.empty());

    m.setItemRotation({bar, PixmatFixtureInfo::WholeFixture}, 90);
    EXPECT_EQ(m.cellIndex().insideCells.count({50, 4}), 1u);
    m.setItemRotation({bar, ids[0]}, 90);
    EXPECT_EQ(m.getItem({bar, ids[0]}).rotation, 0);

    boost::dynamic_bitset<unsigned long> inside(100);
    m.collectInsideElements(inside);
    EXPECT_EQ(inside.count(), 4u);

    auto conflicts = m.findConflictingItems({bar, PixmatFixtureInfo::WholeFixture});
    EXPECT_EQ(conflicts.size(), 2u);
    m.removeItem({bar, PixmatFixtureInfo::WholeFixture});
    m.removeItem({bar, ids[0]});
    EXPECT_EQ(m.getOccupiedCellCount(), 0);
    EXPECT_EQ(m.cellIndex().flaggedElementCount, 0u);

    const PixmatFixtureInfo absent = m.getItem({1, 2});
    EXPECT_EQ(absent.fixtureId, 0xFFFFFFFFu);
    EXPECT_TRUE(absent.stale);
}

TEST_F(PixelMatrixInProject, CropMovesItemsAndGrowingRepartitions)
{
    const quint32 bar = addFixture(addModel(ModelTest::barModel(4)));
    PixelMatrix m;
    m.addItem(place(bar, 5, 5));
    m.addItem(place(bar, 11, 9, 0, fixture(bar)->getElementIds()[0]));
    EXPECT_EQ(m.getContentBounds(), QRect(QPoint(5, 5), QPoint(11, 9)));
    m.crop(QRect(QPoint(5, 5), QPoint(14, 9)));
    EXPECT_EQ(m.getSize(), QSize(10, 5));
    EXPECT_EQ(m.getItem({bar, PixmatFixtureInfo::WholeFixture}).position, (PixelCell{0, 0}));
    EXPECT_EQ(m.getContentBounds(), QRect(QPoint(0, 0), QPoint(6, 4)));
    EXPECT_EQ(m.cellIndex().insideCells.size(), 5u);

    // A cell outside in y stays outside when only the width grows.
    PixelMatrix g;
    g.setSize(QSize(2, 2));
    g.addItem(place(bar, 0, 3));
    EXPECT_EQ(g.cellIndex().outsideCells.size(), 4u);
    g.setSize(QSize(10, 2));
    EXPECT_EQ(g.cellIndex().outsideCells.size(), 4u);
    g.setSize(QSize(10, 4));
    EXPECT_EQ(g.cellIndex().insideCells.size(), 4u);

    boost::dynamic_bitset<unsigned long> bits(100);
    PixelMatrix fresh = m;
    fresh.reset();
    EXPECT_EQ(fresh.getSize(), QSize(-1, -1));
    EXPECT_EQ(fresh.getOccupiedCellCount(), 0);
}

TEST_F(PixelMatrixInProject, DisplayNamesAndFilteredIndex)
{
    const quint32 bar = addFixture(addModel(ModelTest::barModel(4)));
    PixelMatrix named;
    named.setUserName(QStringLiteral("Facade"));
    PixelMatrix unnamed;
    unnamed.setUserNumber(7);
    unnamed.addItem(place(bar, 0, 0));
    const quint32 a = add(PixelMatrix::ArrayId, named);
    const quint32 b = add(PixelMatrix::ArrayId, unnamed);
    bool generated = true;
    EXPECT_EQ(pixelMatrixDisplayName(a, 0, &generated), QStringLiteral("Facade"));
    EXPECT_FALSE(generated);
    EXPECT_EQ(pixelMatrixDisplayName(b, 0, &generated), QStringLiteral("Pixel Matrix 7"));
    EXPECT_TRUE(generated);
    EXPECT_TRUE(pixelMatrixDisplayName(0xFFFFFFFF).isEmpty());
    EXPECT_TRUE(pixelMatrixDisplayName(200).isEmpty());

    const quint32 skipped = fixture(bar)->getElementIds()[2];
    {
        Archive::EditTransaction t;
        PixelMatrix::rebuildAllIndexes(0, [&](quint32 e) { return e != skipped; });
        t.commit();
    }
    const auto stored = get<PixelMatrix>(PixelMatrix::ArrayId, b);
    EXPECT_EQ(stored->getOccupiedCellCount(), 3);

    // A matrix read from a stream has no index yet; the committed object is not changed.
    const auto readBack = ModelTest::roundTrip(*stored, Form::Binary);
    ASSERT_TRUE(readBack);
    const PixelMatrix& shared = *readBack;
    boost::dynamic_bitset<unsigned long> inside(60000);
    shared.collectInsideElements(inside);
    EXPECT_EQ(inside.count(), 4u);
    EXPECT_EQ(shared.getOccupiedCellCount(), 0);
}

class PixelMatrixForms : public ModelTest::ProjectDatabase, public ::testing::WithParamInterface<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, PixelMatrixForms, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

TEST_P(PixelMatrixForms, StoredFormAndOldVersions)
{
    PixelMatrix m;
    m.setUserName(QStringLiteral("Grid"));
    m.setSize(QSize(20, 10));
    PixmatFixtureInfo item;
    item.fixtureId = 4;
    item.position = {3, -2};
    item.rotation = 90;
    m.addItem(item);
    m.setGridSubdivisions(8);
    const auto back = ModelTest::roundTrip(m, GetParam());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getUserName(), QStringLiteral("Grid"));
    EXPECT_EQ(back->getSize(), QSize(20, 10));
    EXPECT_EQ(back->getGridSubdivisions(), 8u);
    ASSERT_EQ(back->items().size(), 1u);
    EXPECT_EQ(back->items().begin()->second.position, (PixelCell{3, -2}));
    EXPECT_TRUE(back->items().begin()->second.stale);

    for (const quint16 v : {quint16(25), quint16(26), quint16(299)}) {
        const Stored stored(GetParam(), v, [&](OutStream& out) {
            out << QStringLiteral("Old\nName") << quint32(3) << QSize(5, 6);
            out.openTag(ClassCode::Set, true);
            out << quint32(2);
            for (quint16 rotation : {quint16(0), quint16(90)}) {
                out.openTag(178, true);
                out << quint32(1) << quint32(0xFFFFFFFF) << QPoint(rotation, 1) << rotation;
                out.closeTag(178);
            }
            out.closeTag(ClassCode::Set);
            if (v > 25)
                out << quint32(2);
        });
        const PixelMatrix old = stored.readFields<PixelMatrix>();
        EXPECT_EQ(old.getUserName(), QStringLiteral("Old Name"));
        EXPECT_EQ(old.getUserNumber(), 3);
        EXPECT_EQ(old.getGridSubdivisions(), v > 25 ? 2u : 4u);
        ASSERT_EQ(old.items().size(), 1u); // the later duplicate is dropped
        EXPECT_EQ(old.items().begin()->second.rotation, 0);
    }
}

} // namespace
