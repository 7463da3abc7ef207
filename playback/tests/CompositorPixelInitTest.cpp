// Every pixel of a pixture container reaches the compositor with its position and colour record.

#include "playback/CompositorPixelInit.h"

#include "fixtures/PixtureContainer.h"
#include "model/fixtures/FixtureModel.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "archive/Stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel {
    quint32 index;
    float x;
    float y;
    ModelData data;
};

class RecordingCompositor : public Compositor {
public:
    PixelSink startMemoryInitialise(quint32 pixelCount) override
    {
        announced = pixelCount;
        if (refuse)
            return {};
        return [this](quint32 index, float x, float y, const ModelData& data) { pixels.push_back({index, x, y, data}); };
    }
    bool finishMemoryInitialise() override { return true; }

    bool refuse = false;
    quint32 announced = 0;
    std::vector<Pixel> pixels;
};

Parameter colourParameter(int type, quint16 from, quint16 to)
{
    Parameter p;
    p.type = type;
    p.offset = 0;
    ParamRange range;
    range.from = from;
    range.to = to;
    p.ranges.push_back(range);
    return p;
}

class CompositorPixelInitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {34, Archive::STORAGE_BINARY, QStringLiteral("fixture_model"), 40000},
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
    }
    void TearDown() override { Archive::deleteDatabase(db); }

    // A model of RGB elements at the given geometry points (16.16).
    quint16 addModel(std::vector<QPoint> geometry, int type = Parameter::Ltp8, quint16 from = 0, quint16 to = 255,
                     quint16 flags = 0, bool withBlue = true)
    {
        auto model = std::make_unique<FixtureModel>();
        model->spec.geometry = std::move(geometry);
        for (std::size_t i = 0; i < model->spec.geometry.size(); ++i) {
            FixtureModelElement e;
            e.index = quint16(i);
            e.flags = flags;
            e.parameters[FixtureFunction::Red] = colourParameter(type, from, to);
            e.parameters[FixtureFunction::Green] = colourParameter(type, from, to);
            if (withBlue)
                e.parameters[FixtureFunction::Blue] = colourParameter(type, from, to);
            model->elements.push_back(e);
        }
        models.push_back(*model);
        quint32 id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr p(model.release());
        Archive::addObject(FixtureModel::ArrayId, id, p, db);
        edit.commit();
        return quint16(id);
    }
    void place(quint32 index, quint16 model, double x, double y, float rotation = 0, quint8 level = 255)
    {
        Pixture p;
        p.modelIndex = model;
        p.x = qint32(x * 65536);
        p.y = qint32(y * 65536);
        p.rotation = rotation;
        p.setMaxIntensity(level);
        const Archive::ConstObjectPtr<FixtureModel> m(Archive::getObject(FixtureModel::ArrayId, model, db));
        ASSERT_EQ(container.addPixture(index, p, m.get()), index);
    }

    int db = -1;
    std::vector<FixtureModel> models;
    PixtureContainer container{1000};
    RecordingCompositor compositor;
    std::map<quint32, quint32> firstPixel;
};

TEST_F(CompositorPixelInitTest, PositionsRunOnAcrossPixtures)
{
    const quint16 bar = addModel({QPoint(0, 0), QPoint(65536, 0)});
    place(3, bar, 10, 20);
    place(7, bar, 0.5, 1, 90);
    firstPixel[7] = 99; // kept
    const CompositorBounds bounds{0, 0, 639, 479};
    ASSERT_TRUE(initialiseCompositorPixels(compositor, container, bounds, firstPixel, db));
    EXPECT_EQ(compositor.bounds, bounds);
    EXPECT_EQ(compositor.announced, 4u);
    ASSERT_EQ(compositor.pixels.size(), 4u);
    for (quint32 i = 0; i < 4; ++i)
        EXPECT_EQ(compositor.pixels[i].index, i);
    EXPECT_EQ(compositor.pixels[0].x, 10.0f);
    EXPECT_EQ(compositor.pixels[1].x, 11.0f);
    EXPECT_EQ(compositor.pixels[1].y, 20.0f);
    // At 90 degrees the model point (1, 0) lands exactly one unit below the pixture.
    EXPECT_EQ(compositor.pixels[3].x, 0.5f);
    EXPECT_EQ(compositor.pixels[3].y, 2.0f);
    EXPECT_EQ(firstPixel, (std::map<quint32, quint32>{{3, 0}, {7, 99}}));
}

TEST_F(CompositorPixelInitTest, RotationsUseCosineAndSineToFourDecimals)
{
    // The model point (1, 2) of a pixture at (3, 5): x = 3 + c - 2s, y = 5 + s + 2c, with c and s
    // rounded to four decimals (products in single precision, sums in double).
    const quint16 point = addModel({QPoint(65536, 131072)});
    struct Case {
        float rotation;
        double c, s;
    };
    const Case cases[] = {
        {0, 1, 0},           {30, 0.866, 0.5},        {45, 0.7071, 0.7071}, {90, 0, 1},
        {135, -0.7071, 0.7071}, {180, -1, 0},          {-90, 0, -1},         {-30, 0.866, -0.5},
        {400, 0.766, 0.6428},
    };
    quint32 index = 0;
    for (const Case& c : cases)
        place(index++, point, 3, 5, c.rotation);
    ASSERT_TRUE(initialiseCompositorPixels(compositor, container, {}, firstPixel, db));
    ASSERT_EQ(compositor.pixels.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const float c = float(cases[i].c);
        const float s = float(cases[i].s);
        const float x = float(3.0 + double(c * 1.0f) - double(s * 2.0f));
        const float y = float(5.0 + double(s * 1.0f) + double(c * 2.0f));
        EXPECT_EQ(compositor.pixels[i].x, x) << cases[i].rotation;
        EXPECT_EQ(compositor.pixels[i].y, y) << cases[i].rotation;
    }
}

TEST_F(CompositorPixelInitTest, ColourRecords)
{
    const quint16 rgb = addModel({QPoint(0, 0)});
    const quint16 narrow = addModel({QPoint(0, 0)}, Parameter::Ltp16, 0x1000, 0xF000);
    const quint16 noBlue = addModel({QPoint(0, 0)}, Parameter::Ltp8, 0, 255, FixtureModelElement::AdditiveWhiteFlag, false);
    place(0, rgb, 0, 0);
    place(1, rgb, 0, 0, 0, 128);
    place(2, narrow, 0, 0);
    place(3, noBlue, 0, 0);
    ASSERT_TRUE(initialiseCompositorPixels(compositor, container, {}, firstPixel, db));
    ASSERT_EQ(compositor.pixels.size(), 4u);

    ModelData full;
    EXPECT_EQ(compositor.pixels[0].data, full); // 0, 0, 0, 255, 255, 255 and no flag
    ModelData dimmed;
    dimmed.flags = ModelData::ScaledChannels;
    dimmed.width[0] = dimmed.width[1] = dimmed.width[2] = 128;
    EXPECT_EQ(compositor.pixels[1].data, dimmed);
    ModelData high; // 16-bit ranges by their high bytes
    high.flags = ModelData::ScaledChannels;
    high.low[0] = high.low[1] = high.low[2] = 0x10;
    high.width[0] = high.width[1] = high.width[2] = 0xE0;
    EXPECT_EQ(compositor.pixels[2].data, high);
    ModelData additive; // the missing blue counts as a full range
    additive.flags = ModelData::AdditiveWhite;
    EXPECT_EQ(compositor.pixels[3].data, additive);
}

TEST_F(CompositorPixelInitTest, AmberWhiteAndMonochromeModels)
{
    // A single-colour element (its lowest function a real intensity) with amber and white.
    auto model = std::make_unique<FixtureModel>();
    FixtureModelElement e;
    e.flags = FixtureModelElement::VirtualFunctionFlag;
    e.parameters[FixtureFunction::Intensity] = colourParameter(Parameter::Ltp8, 0, 255);
    e.parameters[FixtureFunction::Amber] = colourParameter(Parameter::Ltp8, 0, 255);
    e.parameters[FixtureFunction::White] = colourParameter(Parameter::Ltp8, 0, 255);
    model->elements.push_back(e);
    quint32 id = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr p(model.release());
        Archive::addObject(FixtureModel::ArrayId, id, p, db);
        edit.commit();
    }
    place(0, quint16(id), 0, 0);
    ASSERT_TRUE(initialiseCompositorPixels(compositor, container, {}, firstPixel, db));
    ASSERT_EQ(compositor.pixels.size(), 1u);
    EXPECT_EQ(compositor.pixels[0].data.flags, ModelData::HasAmber | ModelData::HasWhite | ModelData::Monochrome);
}

TEST_F(CompositorPixelInitTest, UnresolvedModelsAndRefusals)
{
    const quint16 rgb = addModel({QPoint(0, 0)});
    place(0, rgb, 0, 0);
    // A pixture whose model is gone gives no pixels; the next pixture's pixels follow on.
    Pixture orphan;
    orphan.modelIndex = 777;
    ASSERT_EQ(container.addPixture(1, orphan, &models[0]), 1u);
    place(2, rgb, 4, 0);
    ASSERT_TRUE(initialiseCompositorPixels(compositor, container, {}, firstPixel, db));
    EXPECT_EQ(compositor.announced, 2u);
    ASSERT_EQ(compositor.pixels.size(), 2u);
    EXPECT_EQ(compositor.pixels[1].x, 4.0f);
    EXPECT_EQ(firstPixel, (std::map<quint32, quint32>{{0, 0}, {1, 1}, {2, 1}}));

    RecordingCompositor refusing;
    refusing.refuse = true;
    std::map<quint32, quint32> untouched;
    EXPECT_FALSE(initialiseCompositorPixels(refusing, container, {1, 2, 3, 4}, untouched, db));
    EXPECT_TRUE(untouched.empty());
    EXPECT_EQ(refusing.bounds, CompositorBounds());
}

} // namespace
