// The CPU frame fill and the colour frame writer on a real project with real frame-array files
// in a temporary folder, read back byte by byte; the CPU-drawn presets' renderers.

#include "programming/presets/BokehPreset.h"
#include "programming/presets/BuildWork.h"
#include "programming/presets/CellsPreset.h"
#include "programming/presets/FrameFill.h"
#include "programming/presets/GradientMeshPreset.h"
#include "programming/presets/GradientNoisePreset.h"
#include "programming/presets/RipplePreset.h"

#include "FrameArrayTestProject.h"

#include "model/PixelMatrix.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "playback/FrameArrayStore.h"
#include "programming/ColourGradient.h"
#include "programming/FrameArray.h"
#include "programming/TimelineFragment.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

// A colour-mixing model: every element has cyan, magenta and yellow on 0..255; element 0's cyan
// may run reversed.
using PresetTest::colourModel;

class PlainRenderer final : public FrameArrayRenderer {
public:
    PlainRenderer(RGBData colour, qint32 frames) : m_colour(colour), m_frames(frames) {}
    qint32 frameCount(qint32) const override { return m_frames; }
    quint64 colourAt(qint32 x, qint32, double t) const override
    {
        ++calls;
        if (cancelAfterFirstFrame && t > 0)
            cancelAfterFirstFrame->store(true);
        RGBData c = m_colour;
        c.blue = quint8(c.blue + x); // tells the pixels apart
        return packColour(c);
    }
    mutable int calls = 0;
    std::atomic<bool>* cancelAfterFirstFrame = nullptr;

private:
    RGBData m_colour;
    qint32 m_frames;
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 bigEndian(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 | quint32(quint8(bytes[at + 2])) << 8
           | quint8(bytes[at + 3]);
}

ColourGradient twoStops()
{
    ColourGradient g;
    g.addPoint(0, RGBData(255, 0, 0));
    g.addPoint(65535, RGBData(0, 0, 255));
    return g;
}

class FrameFill : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        // No workers: the tests call the builders themselves; this makes the folder.
        TimelineBuilder::initialise(dir.path(), 0);
    }
    void TearDown() override
    {
        TimelineBuilder::shutdown();
        FrameArrayStore::clear();
        ModelTest::ProjectDatabase::TearDown();
    }
    QString folder() const { return dir.path() + "/framearrays/"; }

    // One fixture of `count` colour elements at (0, 0) of a 4 x 2 matrix, and a frame array of it.
    void makeProject(quint16 count = 3, bool invertFirstCyan = false)
    {
        fixtureId = addFixture(addModel(colourModel(count, invertFirstCyan)));
        elements = fixture(fixtureId)->getElementIds();
        PixelMatrix m;
        m.setSize(QSize(4, 2));
        PixmatFixtureInfo item;
        item.fixtureId = fixtureId;
        item.position = {0, 0};
        m.addItem(item);
        matrix = add(PixelMatrix::ArrayId, m);
        frameArray = add(FrameArray::ArrayId, FrameArray(FrameArray::PixelMatrixArray, matrix));
    }
    template <class Record>
    TimelineFragment fragment(qint32 type, const Record& record, qint32 durationMs = 1000)
    {
        TimelineEl e;
        e.setType(type);
        *e.parameters.record<Record>() = record;
        e.linkedRows = {makeRowKey(4, quint16(matrix))};
        return TimelineFragment(e, frameArray, 0, durationMs, 0, 0);
    }
    TimelineFragment plainFragment() { return fragment(216, BokehParameters()); }
    QString mainFile() { return FrameArrayStore::filePath(folder(), get<FrameArray>(FrameArray::ArrayId, frameArray)->getUuid(-1), false); }

    TestSupport::TempDir dir;
    quint32 fixtureId = 0;
    std::vector<quint32> elements;
    quint32 matrix = 0;
    quint32 frameArray = 0;
};

} // namespace

TEST_F(FrameFill, ElementsOnTwoPixelsGetAGroupOnEachAndColoursBecomeTheirComplements)
{
    makeProject(3, true);
    const PixelMap map{{0, 0, {elements[0], elements[1], elements[1]}}, {1, 0, {elements[1], elements[2]}}};
    const QUuid id = QUuid::createUuid();
    {
        FrameArrayRgbWriter writer;
        ASSERT_EQ(writer.open(frameArray, folder(), id, map, 2), FrameArrayRgbWriter::Created);
        ASSERT_EQ(writer.rows().size(), 2u);
        EXPECT_EQ(writer.rows()[0].base, 0u);
        EXPECT_THAT(writer.rows()[0].elements, testing::ElementsAre(elements[0], elements[1]));
        EXPECT_EQ(writer.rows()[1].base, 2u);
        EXPECT_THAT(writer.rows()[1].elements, testing::ElementsAre(elements[1], elements[2]));
        EXPECT_EQ(writer.groupCount(), 4u);
        EXPECT_EQ(writer.open(frameArray, folder(), id, map, 2), FrameArrayRgbWriter::AlreadyOpen);
        // Red 255, green 0, blue 128 as its complement.
        for (quint32 frame = 0; frame < 2; ++frame) {
            writer.writePixel(0, frame, 0, 255, 127);
            writer.writePixel(1, frame, 0, 255, 127);
        }
        writer.writePixel(2, 0, 1, 1, 1);   // no such row
        writer.writePixel(0, 2, 1, 1, 1);   // no such frame
        writer.complete();
    }
    const QByteArray bytes = readFile(FrameArrayStore::filePath(folder(), id, false));
    ASSERT_EQ(bytes.size(), 12 + 2 * 12);
    EXPECT_EQ(bigEndian(bytes, 4), 12u);
    EXPECT_EQ(bigEndian(bytes, 8), 2u);
    // The first element's cyan runs reversed: 255 for red 255.
    const std::vector<quint8> frame{255, 255, 127, 0, 255, 127, 0, 255, 127, 0, 255, 127};
    for (int f = 0; f < 2; ++f)
        EXPECT_EQ(std::vector<quint8>(bytes.begin() + 12 + 12 * f, bytes.begin() + 24 + 12 * f), frame) << f;
}

TEST_F(FrameFill, ChannelValuesFollowTheRange)
{
    using C = FrameArrayRgbWriter::Component;
    struct Case {
        C range;
        quint8 c;
        quint16 value;
    } cases[] = {
        {{0, 255, false}, 0, 0},   {{0, 255, false}, 255, 255}, {{0, 255, false}, 127, 127}, {{0, 255, true}, 0, 255},
        {{0, 255, true}, 255, 0},  {{10, 20, false}, 255, 20}, {{20, 10, false}, 255, 10},   {{0, 65535, false}, 255, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameArrayRgbWriter::channelValue(c.range, c.c), c.value) << c.range.zero << ".." << c.range.full;
}

TEST_F(FrameFill, MissingElementsAndOversizedArraysBuildNothing)
{
    makeProject();
    FrameArrayRgbWriter writer;
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(writer.open(frameArray, folder(), id, PixelMap{{0, 0, {elements[0], 59999}}}, 3),
              FrameArrayRgbWriter::AlreadyOpen);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.openPlain(frameArray, folder(), id, 3000000, 1000), FrameArrayRgbWriter::Failed);
    EXPECT_FALSE(writer.isOpen());
    writer.close();
    EXPECT_FALSE(QFile::exists(FrameArrayStore::filePath(folder(), id, false)));

    // A frame array or pixel matrix that no longer exists.
    TimelineFragment f = plainFragment();
    const PlainRenderer renderer(RGBData(1, 2, 3), 2);
    f.setFrameArray(frameArray + 5);
    EXPECT_EQ(fillFrameArray(f, folder(), nullptr, renderer), -1);
    TimelineEl orphan = f.getTimelineEl();
    orphan.linkedRows = {makeRowKey(4, quint16(matrix + 5))};
    EXPECT_EQ(fillFrameArray(TimelineFragment(orphan, frameArray, 0, 1000, 0, 0), folder(), nullptr, renderer), -1);
    EXPECT_EQ(renderer.calls, 0);
}

TEST_F(FrameFill, TheFillWritesEveryFrameOnceAndAnExistingFileIsKept)
{
    makeProject();
    const PlainRenderer renderer(RGBData(255, 0, 128), 3);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    ASSERT_EQ(fillFrameArray(plainFragment(), folder(), cancel, renderer), 1);
    const QByteArray bytes = readFile(mainFile());
    ASSERT_EQ(bytes.size(), 12 + 3 * 9);
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 3; ++p) {
            const int at = 12 + 9 * f + 3 * p;
            EXPECT_EQ(quint8(bytes[at]), 0);
            EXPECT_EQ(quint8(bytes[at + 1]), 255);
            EXPECT_EQ(quint8(bytes[at + 2]), 127 - p);
        }
    // Built already: nothing is drawn again.
    const PlainRenderer again(RGBData(0, 0, 0), 3);
    EXPECT_EQ(fillFrameArray(plainFragment(), folder(), cancel, again), 0);
    EXPECT_EQ(again.calls, 0);
    EXPECT_EQ(readFile(mainFile()), bytes);
}

TEST_F(FrameFill, NoFramesGiveAnEmptyFileAndACancelledFillLeavesNone)
{
    makeProject();
    const PlainRenderer none(RGBData(1, 2, 3), 0);
    EXPECT_EQ(fillFrameArray(plainFragment(), folder(), nullptr, none), 1);
    const QByteArray bytes = readFile(mainFile());
    ASSERT_EQ(bytes.size(), 12);
    EXPECT_EQ(bigEndian(bytes, 8), 0u);
    EXPECT_EQ(none.calls, 0);

    FrameArrayStore::clear();
    QFile::remove(mainFile());
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    PlainRenderer renderer(RGBData(1, 2, 3), 50);
    renderer.cancelAfterFirstFrame = cancel.get();
    EXPECT_EQ(fillFrameArray(plainFragment(), folder(), cancel, renderer), 1);
    // Stopped after the frame in which the flag went up.
    EXPECT_EQ(renderer.calls, 2 * 3);
    EXPECT_FALSE(QFile::exists(mainFile()));

    // The build worker's builder: a cancelled build forms no follow-up.
    CpuPresets::registerBuilders();
    cancel->store(true);
    const auto builder = FrameArrayBuilders::find(216);
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder(plainFragment(), cancel, 0), 1);
    EXPECT_FALSE(QFile::exists(mainFile()));
}

TEST_F(FrameFill, EveryCpuPresetBuildsThroughTheBuildWorker)
{
    makeProject();
    CpuPresets::registerBuilders();
    auto cancel = std::make_shared<std::atomic<bool>>(false);

    BokehParameters bokeh;
    bokeh.gradient = twoStops();
    bokeh.loop = {true, 1000};
    bokeh.count = 30;
    bokeh.size = 80;
    bokeh.seed = 9;
    const TimelineFragment f = fragment(216, bokeh);
    ASSERT_EQ(FrameArrayBuilders::find(216)(f, cancel, 0), 1);
    const QByteArray bytes = readFile(mainFile());
    const BokehRenderer renderer(bokeh, 4, 2);
    ASSERT_EQ(bytes.size(), 12 + 30 * 9);
    for (int frame = 0; frame < 30; ++frame)
        for (int p = 0; p < 3; ++p) {
            const quint32 inverse = ~quint32(renderer.colourAt(p, 0, frame / 30.0));
            const int at = 12 + 9 * frame + 3 * p;
            ASSERT_EQ(quint8(bytes[at]), quint8(inverse)) << frame << " " << p;
            ASSERT_EQ(quint8(bytes[at + 1]), quint8(inverse >> 8));
            ASSERT_EQ(quint8(bytes[at + 2]), quint8(inverse >> 16));
        }

    // A target that is not a pixel matrix, or a ripple without a loop time, builds nothing.
    TimelineEl fixtureRow = f.getTimelineEl();
    fixtureRow.linkedRows = {FixOrGroupKey::fixture(quint16(fixtureId))};
    EXPECT_EQ(FrameArrayBuilders::find(216)(TimelineFragment(fixtureRow, frameArray, 0, 1000, 0, 0), cancel, 0), -1);
    RippleParameters ripple;
    ripple.loop = {false, 20};
    ripple.rippleCount = 2;
    EXPECT_EQ(FrameArrayBuilders::find(217)(fragment(217, ripple, 10), cancel, 0), -1);

    for (qint32 type : {207, 215, 219, 217})
        EXPECT_TRUE(FrameArrayBuilders::find(type)) << type;
}

// ---- Renderers ----

namespace {

template <class R>
std::vector<quint64> grid(const R& renderer, int w, int h, double t)
{
    std::vector<quint64> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(renderer.colourAt(x, y, t));
    return out;
}

} // namespace

TEST(CpuPresets, SeedZeroDrawsAsSeedOne)
{
    BokehParameters bokeh;
    bokeh.gradient = twoStops();
    bokeh.count = 40;
    CellsParameters cells;
    cells.gradient = twoStops();
    cells.cellCount = 12;
    PerlinNoiseParameters noise;
    noise.gradient = twoStops();
    noise.rate = 2;
    noise.depth = 3;
    noise.xScale = noise.yScale = 1;
    RippleParameters ripple;
    ripple.gradient = twoStops();
    ripple.backgroundColour = RGBData(0, 0, 0);
    ripple.rippleCount = 5;
    ripple.loop = {true, 2000};
    ripple.lifetime = 2000;
    ripple.speed = 10;
    ripple.width = 3;

    auto seeded = [](auto p, quint16 seed) {
        if constexpr (requires { p.positionSeed; })
            p.positionSeed = seed;
        else
            p.seed = seed;
        return p;
    };
    for (double t : {0.0, 0.3}) {
        const auto b0 = seeded(bokeh, 0), b1 = seeded(bokeh, 1), b2 = seeded(bokeh, 2);
        EXPECT_EQ(grid(BokehRenderer(b0, 12, 8), 12, 8, t), grid(BokehRenderer(b1, 12, 8), 12, 8, t));
        EXPECT_NE(grid(BokehRenderer(b0, 12, 8), 12, 8, t), grid(BokehRenderer(b2, 12, 8), 12, 8, t));
        const auto c0 = seeded(cells, 0), c1 = seeded(cells, 1), c2 = seeded(cells, 2);
        EXPECT_EQ(grid(CellsRenderer(c0, 12, 8), 12, 8, t), grid(CellsRenderer(c1, 12, 8), 12, 8, t));
        EXPECT_NE(grid(CellsRenderer(c0, 12, 8), 12, 8, t), grid(CellsRenderer(c2, 12, 8), 12, 8, t));
        const auto n0 = seeded(noise, 0), n1 = seeded(noise, 1), n2 = seeded(noise, 2);
        using Noise = GradientNoisePreset::Renderer;
        EXPECT_EQ(grid(Noise(n0, 12, 8), 12, 8, t), grid(Noise(n1, 12, 8), 12, 8, t));
        EXPECT_NE(grid(Noise(n0, 12, 8), 12, 8, t), grid(Noise(n2, 12, 8), 12, 8, t));
        const auto r0 = seeded(ripple, 0), r1 = seeded(ripple, 1), r2 = seeded(ripple, 2);
        using Ripple = RipplePreset::Renderer;
        EXPECT_EQ(grid(Ripple(r0, 12, 8, 2000, r0.backgroundColour), 12, 8, t),
                  grid(Ripple(r1, 12, 8, 2000, r1.backgroundColour), 12, 8, t));
        EXPECT_NE(grid(Ripple(r0, 12, 8, 2000, r0.backgroundColour), 12, 8, t),
                  grid(Ripple(r2, 12, 8, 2000, r2.backgroundColour), 12, 8, t));
    }
}

TEST(CpuPresets, RenderersOnSeveralThreadsAgree)
{
    GradientMeshParameters mesh;
    mesh.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    mesh.xPoints = 4;
    mesh.yPoints = 3;
    mesh.colourChanges = 3;
    mesh.colourChangeVariance = 40000;
    mesh.weightVariance = 30000;
    mesh.dynamicWeights = 1;
    mesh.dynamicWeightRate = 2;
    mesh.seed = 77;
    BokehParameters bokeh;
    bokeh.gradient = twoStops();
    bokeh.count = 40;
    bokeh.seed = 5;

    std::vector<std::vector<quint64>> results(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (double t : {0.0, 0.25, 0.5}) {
                const auto m = grid(GradientMeshPreset::Renderer(mesh, 16, 9), 16, 9, t);
                const auto b = grid(BokehRenderer(bokeh, 16, 9), 16, 9, t);
                results[std::size_t(i)].insert(results[std::size_t(i)].end(), m.begin(), m.end());
                results[std::size_t(i)].insert(results[std::size_t(i)].end(), b.begin(), b.end());
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(results[std::size_t(i)], results[0]);
}

TEST(CpuPresets, BokehWithoutDiscsOrDepthShowsTheBackground)
{
    const RGBData background(10, 20, 30);
    BokehParameters p;
    p.gradient = twoStops();
    p.backgroundColour = background;
    p.count = 0;
    for (double t : {0.0, 0.5})
        for (quint64 c : grid(BokehRenderer(p, 6, 4), 6, 4, t))
            EXPECT_EQ(unpackColour(c), background);
    p.count = 50;
    p.depth = 0;
    const BokehRenderer noDepth(p, 6, 4);
    for (const auto& [key, disc] : noDepth.discs())
        for (double t : {double(disc.key), 0.0})
            for (quint64 c : grid(noDepth, 6, 4, t))
                EXPECT_EQ(unpackColour(c), background);
    // With depth discs show, and a disc near the loop's start appears again past its end.
    p.depth = 100;
    const BokehRenderer full(p, 6, 4);
    bool drawn = false;
    for (quint64 c : grid(full, 6, 4, 0.5))
        drawn = drawn || unpackColour(c) != background;
    EXPECT_TRUE(drawn);
}

TEST(CpuPresets, NoiseWithoutOctavesIsTheMiddleOfTheGradientAndTheLoopCloses)
{
    PerlinNoiseParameters p;
    p.gradient = twoStops();
    p.rate = 1.5f;
    p.xScale = 2;
    p.yScale = -1;
    p.seed = 3;
    const quint64 middle = packColour(p.gradient.colourAt(32767));
    for (double t : {0.0, 0.4})
        for (quint64 c : grid(GradientNoisePreset::Renderer(p, 8, 5), 8, 5, t))
            EXPECT_EQ(c, middle);
    p.depth = 4;
    const GradientNoisePreset::Renderer renderer(p, 8, 5);
    EXPECT_EQ(grid(renderer, 8, 5, 0.0), grid(renderer, 8, 5, 1.0));
    EXPECT_NE(grid(renderer, 8, 5, 0.0), grid(renderer, 8, 5, 0.5));
    // An unknown noise type draws as improved Perlin noise.
    PerlinNoiseParameters unknown = p;
    unknown.option = 9;
    EXPECT_EQ(grid(GradientNoisePreset::Renderer(unknown, 8, 5), 8, 5, 0.3), grid(renderer, 8, 5, 0.3));
    PerlinNoiseParameters simplex = p;
    simplex.option = 1;
    EXPECT_NE(grid(GradientNoisePreset::Renderer(simplex, 8, 5), 8, 5, 0.3), grid(renderer, 8, 5, 0.3));
    // Rate 0 takes the gradient's start.
    p.rate = 0;
    for (quint64 c : grid(GradientNoisePreset::Renderer(p, 8, 5), 8, 5, 0.2))
        EXPECT_EQ(c, packColour(p.gradient.colourAt(0)));
}

TEST(CpuPresets, MeshStopsWeightsAndBlend)
{
    GradientMeshParameters p;
    p.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255), RGBData(90, 90, 90)};
    p.xPoints = 2;
    p.yPoints = 2;
    p.colourChanges = 3;
    p.colourChangeVariance = 0;
    p.weightVariance = 0;
    p.seed = 12;
    const GradientMeshPreset::Renderer renderer(p, 10, 10);
    ASSERT_EQ(renderer.points().size(), 4u);
    for (const auto& point : renderer.points()) {
        std::vector<quint16> positions;
        for (const auto& [position, stop] : point.gradient.points())
            positions.push_back(position);
        EXPECT_THAT(positions, testing::ElementsAre(0, 16383, 32767, 49151, 65535));
        EXPECT_EQ(point.weight, 1.0);
    }
    // A plain bilinear blend of the four corners.
    for (double t : {0.0, 0.3})
        for (int y : {0, 3, 9})
            for (int x : {0, 5, 7}) {
                const double fx = x / 10.0, fy = y / 10.0;
                const double area[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
                double sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const RGBData c = renderer.points()[std::size_t(k)].gradient.colourAt(quint16(t * 65535));
                    sum[0] += area[k] * c.red;
                    sum[1] += area[k] * c.green;
                    sum[2] += area[k] * c.blue;
                }
                const RGBData got = unpackColour(renderer.colourAt(x, y, t));
                EXPECT_EQ(got.red, quint8(sum[0])) << x << "," << y;
                EXPECT_EQ(got.green, quint8(sum[1]));
                EXPECT_EQ(got.blue, quint8(sum[2]));
                EXPECT_EQ(got.componentWord, RGBData::CompleteColour);
            }

    // Weights stay well above 0 whatever the variance; empty meshes and palettes draw transparent.
    p.weightVariance = 0xFFFFFFFFu;
    const GradientMeshPreset::Renderer heavy(p, 10, 10);
    for (const auto& point : heavy.points())
        EXPECT_GE(point.weight, 0.3);
    const quint8 transparent = 0;
    GradientMeshParameters empty = p;
    empty.colours.clear();
    EXPECT_EQ(unpackColour(GradientMeshPreset::Renderer(empty, 10, 10).colourAt(1, 1, 0)).alpha, transparent);
    empty = p;
    empty.xPoints = 0;
    EXPECT_EQ(unpackColour(GradientMeshPreset::Renderer(empty, 10, 10).colourAt(1, 1, 0)).alpha, transparent);
    empty = p;
    empty.xPoints = empty.yPoints = 5000;
    EXPECT_TRUE(GradientMeshPreset::Renderer(empty, 10, 10).points().empty());
}

TEST(CpuPresets, RippleFrontsRingsAndOrder)
{
    RippleParameters p;
    p.gradient = twoStops();
    p.backgroundColour = RGBData(0, 0, 0);
    p.loop = {true, 1000};
    p.rippleCount = 4;
    p.lifetime = 1000;
    p.speed = 4;
    p.width = 100;
    p.positionSeed = 7;
    const RipplePreset::Renderer renderer(p, 20, 20, 1000, p.backgroundColour);
    ASSERT_EQ(renderer.ripples().size(), 4u);
    EXPECT_EQ(renderer.ripples()[2].start, 0.5f);
    const RipplePreset::Ripple& first = renderer.ripples()[0];
    const float cx = float(first.x), cy = float(first.y);
    // At t = 0.5 the first ripple's radius is 1000 / 1000 x 4 x 0.5 = 2.
    EXPECT_EQ(renderer.rippleColour(first, cx + 2, cy, 0.5f).componentWord, RGBData::NoColour);
    EXPECT_EQ(renderer.rippleColour(first, cx + 1.5f, cy, 0.5f).componentWord, RGBData::CompleteColour);
    // A ring: inside its inner edge nothing.
    p.width = 1;
    const RipplePreset::Renderer ring(p, 20, 20, 1000, p.backgroundColour);
    EXPECT_EQ(ring.rippleColour(first, cx + 0.5f, cy, 0.5f).componentWord, RGBData::NoColour);
    EXPECT_EQ(ring.rippleColour(first, cx + 1.5f, cy, 0.5f).componentWord, RGBData::CompleteColour);
    // A ring width of 0 covers nothing.
    p.width = 0;
    p.filled = 1;
    p.type = 1;
    const RipplePreset::Renderer band(p, 20, 20, 1000, p.backgroundColour);
    EXPECT_EQ(band.rippleColour(first, cx + 1.0f, cy, 0.5f).componentWord, RGBData::NoColour);
    // No pixels or no ripples: the background.
    EXPECT_TRUE(RipplePreset::Renderer(p, 0, 20, 1000, p.backgroundColour).ripples().empty());
    p.rippleCount = 0;
    for (quint64 c : grid(RipplePreset::Renderer(p, 5, 5, 1000, p.backgroundColour), 5, 5, 0.4))
        EXPECT_EQ(unpackColour(c), p.backgroundColour);
}

TEST(CpuPresets, PreviewsDrawCompleteColoursOnly)
{
    PerlinNoiseParameters noise;
    noise.gradient = twoStops();
    const QImage image = GradientNoisePreset::preview(noise, 6, 3);
    ASSERT_EQ(image.size(), QSize(6, 3));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const RGBData middle = noise.gradient.colourAt(32767);
    EXPECT_EQ(image.pixelColor(5, 2), QColor(middle.red, middle.green, middle.blue));

    CellsParameters cells; // no centres: the none colour, left black
    const QImage none = CellsPreset::preview(cells, 4, 4);
    EXPECT_EQ(none.pixelColor(2, 2), QColor(0, 0, 0));
    EXPECT_TRUE(BokehPreset::preview(BokehParameters(), 0, 5).isNull());
}

TEST(CpuPresets, Summaries)
{
    BokehParameters bokeh;
    bokeh.gradient = twoStops();
    bokeh.backgroundColour = RGBData(1, 2, 3, 0);
    bokeh.loop = {false, 2};
    EXPECT_EQ(BokehPreset::summary(bokeh),
              "(255,0,0) at 0%, (0,0,255) at 100%, Background Colour (1,2,3), Count 2, Item Count 20, Item Size 20, "
              "Item Size Variance 20, Depth 40%, Seed 0");
    CellsParameters cells;
    cells.loop = {true, 1500};
    cells.cellCount = 7;
    cells.seed = 4;
    EXPECT_EQ(CellsPreset::summary(cells), "Period 1.5s, Cell Count 7, Seed 4");
    PerlinNoiseParameters noise;
    noise.xScale = 0.1f;
    noise.rate = -1;
    EXPECT_EQ(GradientNoisePreset::summary(noise),
              "Phase Shift 0, X Scale 0.10000000149011612, Y Scale 0, Depth 0, Rate -1, Seed 0");
    RippleParameters ripple;
    ripple.loop = {false, 1};
    ripple.antialiasing = 1;
    ripple.fadeOut = 1;
    ripple.rippleCount = 3;
    ripple.speed = 2.5f;
    ripple.filled = 1;
    EXPECT_EQ(RipplePreset::summary(ripple), "Count 1, Anti-aliasing Enabled, Ripple fade Linear, Ripples 3, Speed 2.5, "
                                             "Width 0, Ripple type Solid, Ripple lifetime 0, Position seed 0, Infinite Yes");
    EXPECT_TRUE(GradientMeshPreset::summary(GradientMeshParameters()).isEmpty());
}

TEST(CpuPresets, CellsTakeTheNearestCentreThroughTheWrappedTimeAxis)
{
    CellsParameters p;
    p.gradient = twoStops();
    p.cellCount = 6;
    p.seed = 21;
    const CellsRenderer solid(p, 10, 10);
    ASSERT_EQ(solid.centres().size(), 6u);
    // Every pixel has the colour of a centre nearest to it, measured around the time loop.
    for (double t : {0.0, 0.98})
        for (int y = 0; y < 10; y += 3)
            for (int x = 0; x < 10; x += 3) {
                const float px = (x + 0.5f) / 10, py = (y + 0.5f) / 10, ft = float(t);
                float best = 10;
                for (const auto& c : solid.centres()) {
                    float dz = std::fabs(c.z - ft);
                    dz = std::min({dz, std::fabs(c.z + 1 - ft), std::fabs(c.z - 1 - ft)});
                    best = std::min(best, (c.x - px) * (c.x - px) + (c.y - py) * (c.y - py) + dz * dz);
                }
                bool found = false;
                const RGBData got = unpackColour(solid.colourAt(x, y, t));
                for (const auto& c : solid.centres()) {
                    float dz = std::fabs(c.z - ft);
                    dz = std::min({dz, std::fabs(c.z + 1 - ft), std::fabs(c.z - 1 - ft)});
                    const float d = (c.x - px) * (c.x - px) + (c.y - py) * (c.y - py) + dz * dz;
                    found = found || (std::fabs(d - best) < 1e-6f && c.colour == got);
                }
                EXPECT_TRUE(found) << x << "," << y << " at " << t;
            }
    // Rows farther than the square root of 10 from every centre take the none colour.
    EXPECT_EQ(unpackColour(CellsRenderer(p, 10, 100).colourAt(5, 95, 0.1)).componentWord, RGBData::NoColour);

    // Shaded: one centre is not enough for a border; a pixel on the border takes the edge colour.
    p.fillStyle = 1;
    p.cellCount = 1;
    for (quint64 c : grid(CellsRenderer(p, 4, 4), 4, 4, 0.2))
        EXPECT_EQ(unpackColour(c).componentWord, RGBData::NoColour);
    p.cellCount = 9;
    const CellsRenderer shaded(p, 40, 40);
    int edge = 0, mixed = 0;
    for (quint64 packed : grid(shaded, 40, 40, 0.3)) {
        const RGBData c = unpackColour(packed);
        EXPECT_EQ(c.componentWord, RGBData::CompleteColour);
        if (c == RGBData(0, 0, 0, 255))
            ++edge;
        else
            ++mixed;
    }
    EXPECT_GT(mixed, 0);
    EXPECT_EQ(edge + mixed, 1600);
}

TEST(CpuPresets, RippleColoursOrderFadeAndAntiAliasing)
{
    RippleParameters p;
    p.gradient = twoStops();
    p.backgroundColour = RGBData(0, 0, 0);
    p.loop = {true, 1000};
    p.rippleCount = 4;
    p.lifetime = 2000; // longer than the loop: the whole loop
    p.speed = 40;
    p.width = 4;
    p.positionSeed = 2;
    p.type = 2;
    const RipplePreset::Renderer a(p, 30, 30, 1000, p.backgroundColour);
    ColourGradient other;
    other.addPoint(0, RGBData(0, 200, 0));
    other.addPoint(65535, RGBData(10, 0, 90));
    RippleParameters q = p;
    q.gradient = other;
    const RipplePreset::Renderer b(q, 30, 30, 1000, q.backgroundColour);
    std::vector<qint32> ra, rb;
    for (const auto& r : a.ripples())
        ra.push_back(r.random);
    for (const auto& r : b.ripples())
        rb.push_back(r.random);
    EXPECT_NE(ra, rb);
    // The centres come from the position seed alone.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(a.ripples()[i].x + 30 * a.ripples()[i].y, b.ripples()[i].x + 30 * b.ripples()[i].y);

    // Fading with an empty gradient leaves the ripple incomplete: only the background shows.
    RippleParameters fading = p;
    fading.gradient = ColourGradient();
    fading.fadeOut = 1;
    fading.type = 0;
    for (quint64 c : grid(RipplePreset::Renderer(fading, 8, 8, 1000, fading.backgroundColour), 8, 8, 0.3))
        EXPECT_EQ(unpackColour(c), fading.backgroundColour);

    // The youngest ripple lies on top: with four ripples at t = 0.3, ripple 1 (started at 0.25)
    // is drawn last. Put every centre on the same pixel to see it.
    RippleParameters solid = p;
    solid.type = 0;
    solid.filled = 1;
    const RipplePreset::Renderer order(solid, 1, 1, 1000, solid.backgroundColour);
    const RGBData top = order.composite(0.5f, 0.5f, 0.3f);
    const RGBData youngest = order.rippleColour(order.ripples()[1], 0.5f, 0.5f, 0.3f);
    EXPECT_EQ(top.red, youngest.red);
    EXPECT_EQ(top.blue, youngest.blue);
    EXPECT_EQ(top.alpha, 255);

    // Anti-aliasing: the average of four samples, with the fourth sample's alpha.
    RippleParameters smooth = p;
    smooth.antialiasing = 1;
    const RipplePreset::Renderer aa(smooth, 30, 30, 1000, smooth.backgroundColour);
    const RGBData s[4] = {aa.composite(3.25f, 4.25f, 0.2f), aa.composite(3.25f, 4.75f, 0.2f),
                          aa.composite(3.75f, 4.25f, 0.2f), aa.composite(3.75f, 4.75f, 0.2f)};
    const RGBData got = unpackColour(aa.colourAt(3, 4, 0.2));
    EXPECT_EQ(got.red, (s[0].red + s[1].red + s[2].red + s[3].red) / 4);
    EXPECT_EQ(got.blue, (s[0].blue + s[1].blue + s[2].blue + s[3].blue) / 4);
    EXPECT_EQ(got.alpha, s[3].alpha);
}

TEST(CpuPresets, RandomisedMeshesAreDrawable)
{
    for (int i = 0; i < 40; ++i) {
        const GradientMeshParameters p = GradientMeshPreset::randomise();
        ASSERT_GE(p.colours.size(), 2u);
        ASSERT_LE(p.colours.size(), 7u);
        EXPECT_GE(p.colourChanges, 2);
        EXPECT_LE(p.colourChanges, 9);
        EXPECT_GE(p.seed, 1);
        EXPECT_LE(p.weightVariance, 65535u);
        EXPECT_LE(p.colourChangeVariance, 65536u);
        EXPECT_TRUE(p.xPoints >= 1 && p.xPoints <= 13 && p.yPoints >= 1 && p.yPoints <= 13);
        const GradientMeshPreset::Renderer renderer(p, 8, 8);
        EXPECT_EQ(renderer.points().size(), std::size_t(p.xPoints) * p.yPoints);
        EXPECT_EQ(unpackColour(renderer.colourAt(3, 3, 0.5)).componentWord, RGBData::CompleteColour);
    }
}
