// Channel sources: the order in which a record's flags decide its value, patching fixtures and
// pixtures onto the records, park, refresh-rate resizing, the driver's life with its universes,
// and the channel-source table.

#include "output/drivers/tests/DriverTestSupport.h"

#include "playback/PlayFixElement.h"

#include <thread>

using namespace DriverTest;

namespace {

Parameter channel(int type, quint16 offset, quint16 defaultValue = 0)
{
    Parameter p;
    p.type = type;
    p.offset = offset;
    p.defaultValue = defaultValue;
    ParamRange r;
    r.to = Parameter::maximumOf(type);
    r.flags = ParamRange::DefaultRange;
    p.ranges.push_back(r);
    return p;
}

// One element: red 8-bit at 0, green 16-bit at 1-2, a constant 77 at 3, channel 4 a duplicate
// of channel 0; five channels on patch point 0.
std::shared_ptr<FixtureModel> fiveChannelModel()
{
    auto m = std::make_shared<FixtureModel>(ModelTest::barModel(1, 5));
    FixtureModelElement& e = m->elements[0];
    e.parameters[FixtureFunction::Red] = channel(Parameter::Ltp8, 0);
    e.parameters[FixtureFunction::Green] = channel(Parameter::Ltp16, 1);
    e.constants.push_back({3, 77});
    e.duplicates.push_back({4, 0});
    return m;
}

class ChannelSources : public DriverProject {
protected:
    void SetUp() override
    {
        DriverProject::SetUp();
        controller = addController();
        universeId = addUniverse(qint32(controller), {1, 0, 0});
        group = std::make_unique<OutputDriverGroup>(qint32(controller));
        group->addUniverse(*u(), false);
    }
    void TearDown() override
    {
        group.reset();
        DriverProject::TearDown();
    }

    Archive::ConstObjectPtr<Universe> u() { return universe(universeId); }
    // A play fixture element of the model with its levels set.
    std::unique_ptr<PlayFixElement> element(std::shared_ptr<FixtureModel> model, std::map<quint32, quint16> levels)
    {
        auto e = std::make_unique<PlayFixElement>();
        e->initialise(1, std::move(model), 0, {});
        for (const auto& [kind, level] : levels)
            e->param(kind)->output = level;
        return e;
    }
    void patch(PlayFixElement& e, quint16 start, quint16 count)
    {
        group->addChannelSource(*u(), 1, Patch::FixtureRecord{1, 0, start, count}, &e);
    }
    std::vector<quint8> values()
    {
        ChannelSourceArray copy;
        EXPECT_TRUE(group->copyChannelSources(*u(), copy));
        std::vector<quint8> out;
        for (const ChannelSource& s : copy)
            out.push_back(s.value());
        return out;
    }

    quint32 controller = 0;
    quint32 universeId = 0;
    std::unique_ptr<OutputDriverGroup> group;
};

} // namespace

TEST(ChannelSourceRecord, TheFirstFlagSetDecidesTheValue)
{
    const quint8 pointed = 5;
    auto make = [&](quint8 flags) {
        ChannelSource s;
        s.setPointer(&pointed);
        if (flags & ChannelSource::ValueKind)
            s.setValue(6);
        s.flags |= flags;
        s.parkValue = 1;
        s.holdValue1 = 2;
        s.holdValue2 = 3;
        return s;
    };
    struct Case {
        quint8 flags;
        quint8 value;
    };
    const std::vector<Case> cases = {
        {ChannelSource::Parked | ChannelSource::Hold1 | ChannelSource::Hold2, 1},
        {ChannelSource::Hold1 | ChannelSource::Hold2, 2},
        {ChannelSource::Hold2, 3},
        {0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make(c.flags).value(), c.value) << int(c.flags);
    ChannelSource value;
    value.setValue(6);
    EXPECT_EQ(value.value(), 6);
    EXPECT_TRUE(value.isPatched());
    ChannelSource none;
    EXPECT_EQ(none.value(), 0);
    EXPECT_FALSE(none.isPatched());
    // Park and unpatch are independent.
    value.park(9);
    value.clearSource();
    EXPECT_EQ(value.value(), 9);
    value.unpark();
    EXPECT_EQ(value.value(), 0);
}

TEST_F(ChannelSources, AFixturePatchPointsAtItsLevels)
{
    auto e = element(fiveChannelModel(), {{FixtureFunction::Red, 0x12}, {FixtureFunction::Green, 0xABCD}});
    patch(*e, 10, 5);
    std::vector<quint8> v = values();
    ASSERT_EQ(v.size(), 512u);
    // 8-bit red, green high then low byte, the constant, the duplicate of red.
    EXPECT_EQ(std::vector<quint8>(v.begin() + 10, v.begin() + 15), (std::vector<quint8>{0x12, 0xAB, 0xCD, 77, 0x12}));
    EXPECT_EQ(v[9], 0);
    EXPECT_EQ(v[15], 0);
    // The records follow the element's levels.
    e->param(FixtureFunction::Red)->output = 0x40;
    EXPECT_EQ(values()[10], 0x40);
    EXPECT_EQ(values()[14], 0x40);
    group->removeChannelSource(*u(), Patch::FixtureRecord{1, 0, 10, 5});
    v = values();
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](quint8 x) { return x == 0; }));
}

TEST_F(ChannelSources, ParkBeatsAPatchAndUnparkRestoresIt)
{
    auto e = element(fiveChannelModel(), {{FixtureFunction::Red, 0x12}});
    patch(*e, 0, 5);
    EXPECT_EQ(group->parkChannel(*u(), 0, 200), 1);
    EXPECT_EQ(group->parkChannel(*u(), 512, 1), 0);
    EXPECT_EQ(group->parkChannel(*u(), -1, 1), 0);
    // Readers see their park at once; the frames take it at the next pass.
    EXPECT_EQ(values()[0], 200);
    RecordingReceiver receiver;
    group->outputFrames();
    ASSERT_EQ(receiver.deliver().size(), 1u);
    EXPECT_EQ(receiver.packets[0].at(68), 200);
    // Unpatching keeps the park; re-patching under it changes nothing visible.
    group->removeChannelSource(*u(), Patch::FixtureRecord{1, 0, 0, 5});
    patch(*e, 0, 5);
    group->outputFrames();
    EXPECT_EQ(receiver.deliver().back().at(68), 200);
    group->unparkChannel(*u(), 0);
    group->outputFrames();
    EXPECT_EQ(receiver.deliver().back().at(68), 0x12);
}

TEST_F(ChannelSources, APatchPastTheLastRecordIsRefusedWhole)
{
    auto model = std::make_shared<FixtureModel>(ModelTest::barModel(1, 2));
    model->elements[0].parameters[FixtureFunction::Intensity] = channel(Parameter::Ltp16, 0);
    auto e = element(model, {{FixtureFunction::Intensity, 0x0102}});
    patch(*e, 511, 2);
    EXPECT_EQ(values()[511], 0);
    ChannelSourceArray copy;
    group->copyChannelSources(*u(), copy);
    EXPECT_FALSE(copy[511].isPatched());
    patch(*e, 510, 2);
    EXPECT_EQ(values()[510], 1);
    EXPECT_EQ(values()[511], 2);
}

TEST_F(ChannelSources, AnOverlappingPatchKeepsTheFirst)
{
    auto first = element(fiveChannelModel(), {{FixtureFunction::Red, 1}, {FixtureFunction::Green, 0x0203}});
    auto second = element(fiveChannelModel(), {{FixtureFunction::Red, 9}, {FixtureFunction::Green, 0x0909}});
    patch(*first, 0, 5);
    patch(*second, 3, 5);
    const std::vector<quint8> v = values();
    EXPECT_EQ(std::vector<quint8>(v.begin(), v.begin() + 8), (std::vector<quint8>{1, 2, 3, 77, 1, 0, 0, 0}));
}

// At the 60 Hz refresh setting DMX universes have 340 records (FOV SDI 1020), the packets still
// 512 values; switching back resizes them with the new records zeroed.
TEST_F(ChannelSources, TheSixtyHertzRefreshShortensTheUniverses)
{
    const quint32 slow = addController(1, 3);
    const auto dmx = universe(addUniverse(qint32(slow), {1, 0, 0}));
    const auto sdi = universe(addUniverse(qint32(slow), {256, 1, 0}));
    OutputDriverGroup g{qint32(slow)};
    g.addUniverse(*dmx, false);
    g.addUniverse(*sdi, false);
    ChannelSourceArray copy;
    ASSERT_TRUE(g.copyChannelSources(*dmx, copy));
    EXPECT_EQ(copy.size(), 340u);
    ASSERT_TRUE(g.copyChannelSources(*sdi, copy));
    EXPECT_EQ(copy.size(), 1020u);
    EXPECT_EQ(g.parkChannel(*dmx, 339, 9), 1);
    EXPECT_EQ(g.parkChannel(*dmx, 340, 9), 0);

    RecordingReceiver receiver;
    g.outputFrames();
    const std::vector<Posted>& posted = receiver.deliver();
    ASSERT_EQ(posted.size(), 3u); // one DMX packet, two SDI chunks
    EXPECT_EQ(posted[0].at(68 + 339), 9);
    for (int i = 68 + 340; i < 68 + 512; ++i)
        ASSERT_EQ(posted[0].at(i), 0);

    Archive::EditTransaction t;
    Archive::editObject(Controller::ArrayId, slow).as<Controller>()->setDmxRefreshRate(0);
    t.commit();
    g.refreshRateChanged();
    ASSERT_TRUE(g.copyChannelSources(*dmx, copy));
    ASSERT_EQ(copy.size(), 512u);
    EXPECT_TRUE(copy[339].isParked());
    EXPECT_FALSE(copy[340].isParked() || copy[340].isPatched());
    ASSERT_TRUE(g.copyChannelSources(*sdi, copy));
    EXPECT_EQ(copy.size(), 1536u);
}

TEST_F(ChannelSources, TheLastUniverseOfATypeTakesItsDriver)
{
    const auto second = universe(addUniverse(qint32(controller), {1, 1, 0}));
    group->addUniverse(*second, false);
    EXPECT_EQ(group->useCount(1), 2);
    group->parkChannel(*u(), 5, 50);
    group->removeUniverse(*second);
    EXPECT_TRUE(group->driver(1));
    group->removeUniverse(*u());
    EXPECT_FALSE(group->driver(1));
    group->addUniverse(*u(), false);
    ASSERT_TRUE(group->driver(1));
    EXPECT_EQ(values()[5], 0);
}

// A universe moved to another controller keeps its records.
TEST_F(ChannelSources, SwappedRecordsTravelWithTheUniverse)
{
    auto e = element(fiveChannelModel(), {{FixtureFunction::Red, 0x33}});
    patch(*e, 0, 5);
    group->parkChannel(*u(), 100, 7);
    group->outputFrames(); // the park reaches the records
    ChannelSourceList taken;
    group->swapChannelSources(*u(), taken);
    group->removeUniverse(*u());
    ASSERT_EQ(taken.sources.size(), 512u);

    const quint32 other = addController();
    OutputDriverGroup moved{qint32(other)};
    moved.addUniverse(*u(), false);
    moved.swapChannelSources(*u(), taken);
    ChannelSourceArray copy;
    ASSERT_TRUE(moved.copyChannelSources(*u(), copy));
    EXPECT_EQ(copy[0].value(), 0x33);
    EXPECT_EQ(copy[100].value(), 7);
}

// Park requests from another thread are handed to the pass and never written under a frame
// build; every request lands.
TEST_F(ChannelSources, ParksFromAnotherThreadLandAtTheNextPass)
{
    RecordingReceiver receiver;
    std::thread parker([this, u = u()] {
        for (int channel = 0; channel < 512; ++channel)
            group->parkChannel(*u, channel, quint8(channel));
    });
    for (int pass = 0; pass < 50; ++pass)
        group->outputFrames();
    parker.join();
    group->outputFrames();
    const Posted& last = receiver.deliver().back();
    for (int channel = 0; channel < 512; ++channel)
        ASSERT_EQ(last.at(68 + channel), quint8(channel)) << channel;
}

// Pixtures read the compositor output of their controller through the table; a table index
// outside the table's 40 entries gives no table sources.
TEST_F(ChannelSources, PixturesReadTheCompositorTable)
{
    FixtureModel model = ModelTest::barModel(2, 4);
    for (FixtureModelElement& e : model.elements) {
        e.flags = FixtureModelElement::ColourMixFlag;
        e.parameters[FixtureFunction::Red] = channel(Parameter::Ltp8, 0);
        e.parameters[FixtureFunction::Green] = channel(Parameter::Ltp8, 1);
        e.parameters[FixtureFunction::Blue] = channel(Parameter::Ltp8, 2);
        e.parameters[40] = channel(Parameter::Ltp8, 3, 0x5A);
    }
    const quint32 modelId = addModel(model);
    // Two pixels: red, green, blue, alpha as 16-bit values, low byte first.
    const std::vector<quint8> colour = {0, 0x10, 0, 0x20, 0, 0x30, 0, 0, 0, 0x40, 0, 0x50, 0, 0x60, 0, 0};
    const std::vector<quint8> calculated(8, 0);
    ChannelSourceTable::set(3, colour.data(), calculated.data(), 2);
    group->addPixelSource(*u(), quint16(modelId), Patch::PixtureRecord{0, 0, 20, 8}, 0, 3);
    group->addPixelSource(*u(), quint16(modelId), Patch::PixtureRecord{1, 0, 40, 8}, 0, 40);
    const std::vector<quint8> v = values();
    EXPECT_EQ(std::vector<quint8>(v.begin() + 20, v.begin() + 28),
              (std::vector<quint8>{0x10, 0x20, 0x30, 0x5A, 0x40, 0x50, 0x60, 0x5A}));
    ChannelSourceArray copy;
    group->copyChannelSources(*u(), copy);
    EXPECT_FALSE(copy[40].isPatched());
    EXPECT_EQ(copy[43].value(), 0x5A); // the default of a non-colour channel needs no table
    EXPECT_EQ(ChannelSourceTable::colourByte(40, 0), 0);
    ChannelSourceTable::set(40, colour.data(), calculated.data(), 2); // ignored
    EXPECT_EQ(ChannelSourceTable::colourByte(40, 1), 0);
    // Positions past the buffer read 0.
    EXPECT_EQ(ChannelSourceTable::colourByte(3, 16), 0);
}
