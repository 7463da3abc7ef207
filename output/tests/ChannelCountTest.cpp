#include "output/tests/PatchCacheTestSupport.h"

#include "model/PixelMatrix.h"
#include "model/fixtures/ControllerChannelCounter.h"

namespace {

using namespace PatchTest;

class ChannelCountTest : public PatchProject {
protected:
    void SetUp() override
    {
        PatchProject::SetUp();
        const quint32 model = addModel(ModelTest::barModel(4, 3));
        for (int i = 0; i < 3; ++i)
            for (quint32 e : fixture(addFixture(model))->getElementIds())
                m_elements.push_back(qint32(e));
    }
    void TearDown() override
    {
        PatchCache::instance().clear();
        PatchProject::TearDown();
    }
    quint32 count(quint32 controller, const ChannelCountFilter* filter = nullptr)
    {
        PatchCache::instance().clear();
        PatchCache::instance().rebuild();
        return ControllerChannelCounter(qint32(controller), filter).total;
    }
    Patch::FixtureRecord rec(int element, quint16 start, quint32 patchPoint = 0)
    {
        return {m_elements[std::size_t(element)], patchPoint, start, 3};
    }
    quint32 universeOf(quint32 controller, quint16 type, quint32 number, Patch::FixtureRecordSet records,
                       Patch::PixtureRecordSet pixtures = {})
    {
        Universe u(1, {type, number, 0}, qint32(controller));
        u.setPatchRecords(std::move(records));
        u.setQmzPatchRecords(std::move(pixtures));
        return addUniverse(u);
    }
    std::vector<qint32> m_elements;
};

TEST_F(ChannelCountTest, CountsEachElementOnceAndEachPixturePatch)
{
    const quint32 c = addController(Controller(Patch::ControllerKvd));
    const quint32 other = addController(Controller(Patch::ControllerKvd));
    EXPECT_EQ(count(c), 0u); // no universes, no DVI

    // Element 0 in two patch points on two universes; element 1 once.
    universeOf(c, Patch::ProtocolDmx, 0, {rec(0, 0, 0), rec(1, 3)});
    universeOf(c, Patch::ProtocolArtNet, 1, {rec(0, 10, 1)});
    EXPECT_EQ(count(c), 6u);

    // Universes of DVI, DALI and nLight add nothing.
    universeOf(c, Patch::ProtocolDvi, 0, {rec(2, 0)});
    universeOf(c, Patch::ProtocolDali, 0, {rec(3, 0)});
    universeOf(c, Patch::ProtocolNlight, 0, {rec(4, 0)});
    EXPECT_EQ(count(c), 6u);

    // Pixture entries count every time; pixture index 1 is not element 1.
    universeOf(c, Patch::ProtocolDmx, 2, {}, {{qint32(m_elements[1]), 0, 0, 4}, {qint32(m_elements[1]), 1, 8, 4}});
    EXPECT_EQ(count(c), 14u);
    EXPECT_EQ(count(other), 0u);

    // A filter that refuses every entry, or every universe, leaves nothing.
    ChannelCountFilter none;
    none.entryFilter = [](const PatchRecordContainer::Entry&) { return false; };
    EXPECT_EQ(count(c, &none), 0u);
    ChannelCountFilter firstOnly;
    firstOnly.universeFilter = [](qint32 u) { return u == 0; };
    EXPECT_EQ(count(c, &firstOnly), 6u);
}

TEST_F(ChannelCountTest, PlannedEntriesCountOnlyOnTheControllersUniverses)
{
    const quint32 c = addController(Controller(Patch::ControllerKvd));
    const quint32 other = addController(Controller(Patch::ControllerKvd));
    const quint32 mine = universeOf(c, Patch::ProtocolDmx, 0, {rec(0, 0)});
    const quint32 theirs = universeOf(other, Patch::ProtocolDmx, 0, {});
    PatchCache::instance().rebuild();
    ControllerChannelCounter counter{qint32(c)};
    EXPECT_EQ(counter.total, 3u);
    PatchRecordContainer planned;
    planned.addFixturePatch(1, 0, qint32(theirs), 0);
    counter.addEntries(planned);
    EXPECT_EQ(counter.total, 3u);
    PatchRecordContainer here;
    here.addFixturePatch(1, 0, qint32(mine), 100);
    counter.addEntries(here);
    EXPECT_EQ(counter.total, 3u + 12u);
}

TEST_F(ChannelCountTest, DviPixelsAddThreeChannelsForElementsNotCountedYet)
{
    PixelMatrix matrix;
    PixmatFixtureInfo item;
    item.fixtureId = 0;
    matrix.addItem(item);
    const quint32 m = add(PixelMatrix::ArrayId, matrix);
    Controller x(Patch::ControllerKvdX);
    x.setDviPixelMatrixId(qint32(m));
    const quint32 c = addController(x);
    EXPECT_EQ(count(c), 12u); // four elements, three channels each
    universeOf(c, Patch::ProtocolDmx, 0, {rec(0, 0), rec(5, 3)});
    EXPECT_EQ(count(c), 6u + 9u);
    ChannelCountFilter none;
    none.entryFilter = [](const PatchRecordContainer::Entry&) { return false; };
    EXPECT_EQ(count(c, &none), 12u);
}

} // namespace
