// The media preset: clips written by the test with FFmpeg's encoder, decoded into the frame
// array of a 4 x 1 pixel matrix and read back; frame counts, mirror, flip and the black level of
// the sampling, the refusals, and the summary.

#include "programming/presets/MediaPreset.h"

#include "FrameArrayTestProject.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "media/tests/ClipWriter.h"
#include "model/ObjectFolder.h"
#include "programming/ContentRecords.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <array>
#include <cstring>
#include <tuple>

namespace {

class MediaPresetTest : public PresetTest::FrameArrayProject {
protected:
    void SetUp() override
    {
        PresetTest::FrameArrayProject::SetUp();
        project = dir.path() + QStringLiteral("/project");
        ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/resources")));
        Archive::EditTransaction edit;
        ensureProjectResourceManager();
        editProjectResourceManager()->activateProject(project, m_db);
        edit.commit();
        MediaPreset::registerBuilders();
    }

    // A clip of `frames` frames at 25 fps inside the project, as a media clip of the project.
    quint32 addClip(int frames, const QString& folder = {})
    {
        const QString file = (folder.isEmpty() ? project + QStringLiteral("/resources") : folder) + QStringLiteral("/clip.mkv");
        EXPECT_TRUE(cliptest::writeClip(file, 8, 4, frames, 25));
        Archive::EditTransaction edit;
        const QUuid key = editProjectResourceManager()->addProjectFile(file);
        auto* clip = new MediaClip();
        clip->setResourceUuid(key);
        quint32 id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr p(clip);
        Archive::addObject(7, id, p);
        edit.commit();
        return id;
    }
    int build(const MediaParameters& p) { return FrameArrayBuilders::find(200)(fragment(200, p), cancel, 0); }

    QString project;
};

// Each decoded frame i is one colour (ClipWriter::colourOf); its complement in the file.
void expectFrameColour(const QByteArray& bytes, int frame, int colourFrame)
{
    const auto c = cliptest::colourOf(colourFrame);
    for (int pixel = 0; pixel < 4; ++pixel) {
        const int at = frame * 12 + pixel * 3;
        ASSERT_EQ(quint8(bytes[at]), 255 - c[0]) << frame << " " << pixel;
        ASSERT_EQ(quint8(bytes[at + 1]), 255 - c[1]) << frame << " " << pixel;
        ASSERT_EQ(quint8(bytes[at + 2]), 255 - c[2]) << frame << " " << pixel;
    }
}

} // namespace

TEST(MediaPresetFrames, Counts)
{
    EXPECT_EQ(MediaPreset::frameCount(25.0, 2000, 6000), 100);
    EXPECT_EQ(MediaPreset::frameCount(25.0, 3000, 3000), 1);
    EXPECT_EQ(MediaPreset::frameCount(29.97, 0, 1000), 29);
    EXPECT_EQ(MediaPreset::frameCount(0.0, 0, 1000), 1);
}

TEST_F(MediaPresetTest, Summary)
{
    MediaParameters p;
    p.mediaClip = 12345; // no such clip: no name
    p.loop = {true, 2500};
    p.start = 1500;
    p.end = 3000;
    p.direction = 2;
    p.mirror = 1;
    p.temperature = 40;
    EXPECT_EQ(MediaPreset::summary(p).toStdString(),
              "Clip \"\", Period 2.5s, In Time 1.5s, Out Time 3s, Bounce, Mirror, Temperature 40");
    p.loop = {false, 3};
    p.direction = 1;
    p.mirror = 0;
    p.flip = 1;
    EXPECT_EQ(MediaPreset::summary(p).toStdString(),
              "Clip \"\", Count 3, In Time 1.5s, Out Time 3s, Backwards, Flip, Temperature 40");
}

TEST_F(MediaPresetTest, ClipStretchesBecomeFramesOfTheFrameArray)
{
    const quint32 clip = addClip(200); // 8 s at 25 fps
    MediaParameters p;
    p.mediaClip = clip;
    p.start = 2000;
    p.end = 6000;
    // Not applied while building.
    p.loop = {true, 700};
    p.direction = 1;
    p.temperature = 99;
    ASSERT_EQ(build(p), 1);
    auto [frames, bytes] = built();
    EXPECT_EQ(frames, 100u);
    ASSERT_EQ(bytes.size(), 100 * 12);
    expectFrameColour(bytes, 0, 50);
    expectFrameColour(bytes, 99, 149);

    // In = out: one frame. An out time past the end is cut to the clip's duration.
    forget();
    p.start = p.end = 4000;
    ASSERT_EQ(build(p), 1);
    EXPECT_EQ(built().first, 1u);
    expectFrameColour(built().second, 0, 100);
    forget();
    p.start = 7000;
    p.end = 60000;
    ASSERT_EQ(build(p), 1);
    // The container gives the duration (8 s, or 7.96 s to the last frame's start).
    EXPECT_GE(built().first, 24u);
    EXPECT_LE(built().first, 25u);

    // Refused: a negative in time, an out time before the in time, a missing clip.
    forget();
    for (auto [in, out, id] : {std::tuple{-40, 100, clip}, std::tuple{500, 400, clip}, std::tuple{0, 100, clip + 99}}) {
        p.start = in;
        p.end = out;
        p.mediaClip = id;
        EXPECT_EQ(build(p), 0) << in << " " << out;
        EXPECT_EQ(built().first, 0u);
    }
}

TEST_F(MediaPresetTest, MediaOutsideTheProjectIsNeverOpened)
{
    // A clip the project names outside its own folders: a one-frame frame array, nothing decoded.
    const QString outside = dir.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    MediaParameters p;
    p.mediaClip = addClip(50, outside);
    p.start = 0;
    p.end = 1000;
    ASSERT_EQ(build(p), 1);
    const auto [frames, bytes] = built();
    EXPECT_EQ(frames, 1u);
}

TEST_F(MediaPresetTest, MirrorFlipAndBlackLevel)
{
    // A 4 x 2 image: row 0 columns (10, 20, 30, 255) in red, row 1 all green 200.
    Image image(4, 2, Image::FormatRgb32);
    auto* rows = image.bits();
    for (int x = 0; x < 4; ++x) {
        const quint32 top = quint32(x == 3 ? 255 : 10 * (x + 1)) << 16;
        const quint32 bottom = 200u << 8;
        std::memcpy(rows + x * 4, &top, 4);
        std::memcpy(rows + image.bytesPerLine() + x * 4, &bottom, 4);
    }
    const PixelMap map = pixelMapOf(*get<PixelMatrix>(PixelMatrix::ArrayId, matrix));
    ASSERT_EQ(map.size(), 4u);
    struct Case {
        bool mirror;
        bool flip;
        quint8 blackLevel;
        std::array<int, 4> red;
        int green;
    };
    const Case cases[] = {
        {false, false, 0, {10, 20, 30, 255}, 0},
        {true, false, 0, {255, 30, 20, 10}, 0}, // pixel (0, y) shows the last column
        {false, true, 0, {0, 0, 0, 0}, 200},    // pixel (x, 0) shows the last row
        {false, false, 255, {0, 0, 0, 255}, 0}, // only channels at 255 survive
        {false, false, 20, {0, 20, 30, 255}, 0},
    };
    for (const Case& c : cases) {
        forget();
        FrameArrayRgbWriter writer;
        ASSERT_EQ(writer.open(frameArray, folder(), get<FrameArray>(FrameArray::ArrayId, frameArray)->getUuid(-1), map, 1),
                  FrameArrayRgbWriter::Created);
        MediaPreset::sampleImage(image, map, c.mirror, c.flip, c.blackLevel, writer, 0);
        writer.complete();
        writer.close();
        const auto [frames, bytes] = built();
        ASSERT_EQ(bytes.size(), 12);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(quint8(bytes[i * 3]), 255 - c.red[std::size_t(i)]) << i;
            EXPECT_EQ(quint8(bytes[i * 3 + 1]), 255 - c.green) << i;
        }
    }
    // Other formats read as black.
    forget();
    FrameArrayRgbWriter writer;
    ASSERT_EQ(writer.open(frameArray, folder(), get<FrameArray>(FrameArray::ArrayId, frameArray)->getUuid(-1), map, 1),
              FrameArrayRgbWriter::Created);
    MediaPreset::sampleImage(Image(4, 1, Image::FormatGrey8), map, false, false, 0, writer, 0);
    writer.complete();
    writer.close();
    EXPECT_EQ(built().second, QByteArray(12, char(255)));
}
