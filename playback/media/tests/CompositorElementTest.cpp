// The compositor element over a recording compositor with two alternating output buffers: its
// targets and pool, the passes that publish into the channel-source table, colour overrides and
// adjustment transitions.

#include "MediaSupport.h"

#include "playback/media/CompositorElement.h"
#include "playback/media/MediaPlayerPlayEl.h"

#include "fixtures/PixtureContainer.h"
#include "model/Composition.h"
#include "model/Layout.h"
#include "model/fixtures/FixtureModel.h"
#include "output/ChannelSource.h"
#include "output/Controller.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "archive/Stream.h"

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

constexpr int ControllerSlot = 3;

class CompositorElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {23, Archive::STORAGE_BINARY, QStringLiteral("layout"), 100},
            {34, Archive::STORAGE_BINARY, QStringLiteral("fixture_model"), 40000},
            {38, Archive::STORAGE_BINARY, QStringLiteral("pixture_container"), 100},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.singleFile = false;
        config.binaryStreams = true;
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, table);

        Archive::EditTransaction edit(db);
        auto model = std::make_unique<FixtureModel>();
        model->spec.geometry = {QPoint(0, 0), QPoint(65536, 0)};
        model->elements.resize(2);
        quint32 modelId = Archive::INVALID_OBJECT;
        Archive::ObjectPtr m(model.release());
        Archive::addObject(FixtureModel::ArrayId, modelId, m, db);
        auto container = std::make_unique<PixtureContainer>(100);
        Pixture p;
        p.modelIndex = quint16(modelId);
        container->addPixture(5, p, static_cast<const FixtureModel*>(m.get()));
        quint32 layoutId = Archive::INVALID_OBJECT;
        Archive::ObjectPtr l(new Layout);
        Archive::addObject(23, layoutId, l, db);
        quint32 containerId = Archive::INVALID_OBJECT;
        Archive::ObjectPtr c(container.release());
        Archive::addObject(38, containerId, c, db);
        edit.commit();
        ASSERT_EQ(layoutId, containerId);
        layout = layoutId;

        composition.setControllerNumber(ControllerSlot);
        ContentTarget content;
        content.addInstance();
        content.setBlurRadius(2);
        composition.insertContentTarget(0, content);
        composition.insertContentTarget(1, content);
        adjustment.setControllerNumber(ControllerSlot);
        ChannelSourceTable::clearAll();
    }
    void TearDown() override
    {
        ChannelSourceTable::clearAll();
        Archive::deleteDatabase(db);
    }
    Archive::ConstObjectPtr<Controller> controller(quint8 type) const
    {
        auto* c = new Controller;
        c->setType(type);
        c->setDviLayoutId(layout);
        return Archive::ConstObjectPtr<Controller>(Archive::ObjectPtr(c));
    }
    std::unique_ptr<CompositorElement> element(quint8 type, const KernelManager* manager)
    {
        CompositorProjectLookup lookup;
        lookup.composition = [this](quint32 i) { return i == 7 ? &composition : nullptr; };
        lookup.adjustment = [this](quint32 i) { return i == 4 ? &adjustment : nullptr; };
        lookup.databaseId = db;
        return std::make_unique<CompositorElement>(controller(type), ControllerSlot, nullptr, manager, lookup);
    }

    int db = -1;
    quint32 layout = 0;
    Composition composition;
    Adjustment adjustment;
    FakeEngine engine;
};

} // namespace

TEST_F(CompositorElementTest, QmzHasOneTargetAndTurningItIntoQmzPlusKeepsTheCompositor)
{
    auto e = element(4, &engine);
    EXPECT_EQ(e->contentTargets(), (std::vector<quint8>{0}));
    EXPECT_EQ(e->pool().totalLimit(), 2);
    EXPECT_EQ(e->pool().perTargetLimit(), 2);
    Compositor* compositor = &e->compositor();
    e->setController(controller(5));
    EXPECT_EQ(e->contentTargets(), (std::vector<quint8>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(e->pool().totalLimit(), 8);
    EXPECT_EQ(e->pool().perTargetLimit(), 4);
    EXPECT_EQ(&e->compositor(), compositor);
    // The blur channel of each content target of the controller's compositions is seeded.
    ASSERT_TRUE(e->findTarget(1)->properties(7));
    EXPECT_EQ(e->findTarget(1)->properties(7)->blur.current, 2 * 65536);
    EXPECT_EQ(e->findTarget(2)->properties(7), nullptr);
    ASSERT_TRUE(e->adjustmentState(4));
}

TEST_F(CompositorElementTest, PassesPublishTheAlternatingBuffersAndDestructionClearsTheEntry)
{
    auto e = element(4, &engine);
    RecordingCompositor& c = *engine.lastCompositor;
    ASSERT_EQ(c.pixels, 2u);
    EXPECT_EQ(e->pixelIndex(5), 0);
    EXPECT_EQ(e->pixelIndexOf(6), -1);
    // The stopped simulation publishes a first (empty) frame at once.
    EXPECT_EQ(e->outputNumber(), 1u);
    EXPECT_EQ(e->currentOutput(), c.colour[1].data());
    c.colour[0][0] = 0x11;
    c.colour[1][0] = 0x22;
    EXPECT_EQ(ChannelSourceTable::colourByte(ControllerSlot, 0), 0x22);

    c.calls.clear();
    e->compose(10);
    EXPECT_EQ(c.calls.front(), "reset");
    EXPECT_EQ(c.calls[c.calls.size() - 2], "end 65536");
    EXPECT_EQ(c.calls.back(), "request 2");
    EXPECT_NE(std::find(c.calls.begin(), c.calls.end(), "adjust 4"), c.calls.end());
    e->collectOutput();
    EXPECT_EQ(e->outputNumber(), 2u);
    EXPECT_EQ(c.released, (std::vector<unsigned int>{1}));
    EXPECT_EQ(ChannelSourceTable::colourByte(ControllerSlot, 0), 0x11);
    EXPECT_EQ(e->previewImage().width(), 2);

    // Without new output the previous one stays published.
    c.withholdOutput = true;
    e->compose(11);
    e->collectOutput();
    EXPECT_EQ(e->outputNumber(), 2u);
    EXPECT_EQ(ChannelSourceTable::colourByte(ControllerSlot, 0), 0x11);

    // The buffers go with the element: the drivers then read nothing of them.
    e.reset();
    EXPECT_EQ(ChannelSourceTable::colourByte(ControllerSlot, 0), 0);
}

TEST_F(CompositorElementTest, OnTheFallbackEnginePassesPublishNothing)
{
    const DummyKernelManager fallback(false);
    auto e = element(5, &fallback);
    EXPECT_EQ(e->pixelIndex(5), -1);
    e->compose(1);
    e->collectOutput();
    EXPECT_EQ(e->currentOutput(), nullptr);
    EXPECT_EQ(e->outputNumber(), 0u);
    EXPECT_TRUE(e->previewImage().isNull());
    e.reset();
    EXPECT_EQ(ChannelSourceTable::colourByte(ControllerSlot, 0), 0);
}

TEST_F(CompositorElementTest, SetRgbLayersFadeOverEachOtherAndAReleaseKeepsTheNewestAtZero)
{
    auto e = element(4, &engine);
    RecordingCompositor& c = *engine.lastCompositor;
    e->startOverride(0, 7, 0, 255, 0, 0, 50);
    e->compose(50);
    e->startOverride(50, 7, 0, 0, 0, 255, 50);
    e->compose(75);
    auto layers = e->overrideLayers(7, 0);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].blue, 255);
    EXPECT_EQ(layers[0].level, 0x8000);
    EXPECT_EQ(layers[1].level, 0x8000);
    e->compose(100); // the older layer reaches 0 and goes in the same pass
    layers = e->overrideLayers(7, 0);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].level, 0x10000);

    e->releaseOverride(200, 7, 0, 0);
    c.calls.clear();
    e->compose(200);
    layers = e->overrideLayers(7, 0);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].level, 0);
    // Still painted, at level 0: key (7 << 8) | (0 << 4) | instance 0.
    EXPECT_NE(std::find(c.calls.begin(), c.calls.end(), "override 1792 0,0,255 0 m65536"), c.calls.end());
}

TEST_F(CompositorElementTest, OutOfRangeCompositionsAndTargetsFromCommandsAreIgnored)
{
    auto e = element(5, &engine);
    e->startOverride(0, 100, 0, 1, 2, 3, 0);
    e->startOverride(0, -7, 0, 1, 2, 3, 0);
    e->startOverride(0, 7, 8, 1, 2, 3, 0);
    e->setContentTargetColour(0, 250, 3, 1, 2, 3, 0);
    EXPECT_TRUE(e->overrideLayers(100, 0).empty());
    EXPECT_TRUE(e->overrideLayers(7, 8).empty());
    TransitionRecord record;
    record.target = 65536;
    e->setTargetChannel(0, 100, 0, 2, record);
    e->setTargetChannel(0, 7, 9, 2, record);
    e->setAdjustmentChannel(0, 1, 100, record);
    EXPECT_EQ(e->findTarget(0)->properties(100), nullptr);
    EXPECT_EQ(e->getAdjustmentChannel(1, 100), 0.0f);
    // A target of 255 reaches every target; composition -2 every composition of the controller.
    e->startOverride(0, -2, 255, 9, 9, 9, 0);
    EXPECT_EQ(e->overrideLayers(7, 0).size(), 1u);
    EXPECT_EQ(e->overrideLayers(7, 7).size(), 1u);
    e->compose(1);
}

TEST_F(CompositorElementTest, AdjustmentTransitionsRepeatWrapAndSettle)
{
    auto e = element(4, &engine);
    TransitionRecord endless;
    endless.target = 100 * 65536;
    endless.timing[1] = 100;
    e->setAdjustmentChannel(0, 2, 4, endless);
    TransitionRecord thrice = endless;
    thrice.timing[0] = 3;
    e->setAdjustmentChannel(0, 3, 4, thrice);
    e->compose(150);
    EXPECT_FLOAT_EQ(e->getAdjustmentChannel(2, 4), 50.0f);
    e->compose(350);
    EXPECT_FLOAT_EQ(e->getAdjustmentChannel(2, 4), 50.0f);
    EXPECT_FLOAT_EQ(e->getAdjustmentChannel(3, 4), 100.0f);

    TransitionRecord turn;
    turn.target = 350 * 65536;
    turn.timing[1] = 100;
    turn.wrap = 1;
    turn.wrapMaximum = 360 * 65536;
    e->setAdjustmentChannel(400, 1, 4, turn);
    e->compose(400);
    // From 0 the short way to 350 runs backwards from 360.
    EXPECT_EQ(e->adjustmentState(4)->rotation.start, 360 * 65536);
    EXPECT_FLOAT_EQ(e->getAdjustmentChannel(1, 4), 360.0f);
    e->compose(450);
    EXPECT_FLOAT_EQ(e->getAdjustmentChannel(1, 4), 355.0f);
    // A removed adjustment loses its state.
    e->adjustmentChanged(4, true);
    EXPECT_EQ(e->adjustmentState(4), nullptr);
}
