#include "programming/presets/MediaPreset.h"

#include "programming/presets/BuildWork.h"

#include "archive/ArchiveAccess.h"
#include "media/MediaDecoder.h"
#include "model/ObjectFolder.h"
#include "playback/MediaPlayerInitParams.h"
#include "programming/ContentRecords.h"
#include "programming/TimelineFragment.h"
#include "util/names/ObjectDisplayNames.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MediaPreset {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("MediaPreset", text); }

QString seconds(qint32 ms) { return QString::number(double(ms) / 1000.0, 'g', 15); }

} // namespace

qint32 frameCount(double fps, qint64 inMs, qint64 endMs)
{
    const double frames = std::trunc(fps * double(endMs - inMs) / 1000.0);
    if (!(frames >= 1.0))
        return 1;
    return frames >= 2147483647.0 ? 2147483647 : qint32(frames);
}

void sampleImage(const Image& image, const PixelMap& map, bool mirror, bool flip, quint8 blackLevel,
                 FrameArrayRgbWriter& writer, quint32 frame)
{
    const int width = image.width();
    const int height = image.height();
    const bool readable = !image.isNull()
                          && (image.format() == Image::FormatRgb32 || image.format() == Image::FormatArgb32);
    for (std::size_t i = 0; i < map.size(); ++i) {
        int x = map[i].column;
        int y = map[i].row;
        if (mirror)
            x = width - 1 - x;
        if (flip)
            y = height - 1 - y;
        quint32 pixel = 0;
        if (readable && x >= 0 && x < width && y >= 0 && y < height) {
            std::memcpy(&pixel, image.bits() + qint64(y) * image.bytesPerLine() + qint64(x) * 4, 4);
            if (image.format() == Image::FormatRgb32)
                pixel |= 0xFF000000u;
        }
        quint8 red = quint8(pixel >> 16);
        quint8 green = quint8(pixel >> 8);
        quint8 blue = quint8(pixel);
        if (std::max({red, green, blue}) < blackLevel)
            red = green = blue = 0;
        writer.writePixel(quint32(i), frame, quint8(255 - red), quint8(255 - green), quint8(255 - blue));
    }
}

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const TimelineElParameters& parameters = fragment.getTimelineEl().parameters;
    const MediaParameters* p = parameters.record<MediaParameters>();
    if (p == nullptr)
        return 0;
    {
        const Archive::ConstObjectPtr<MediaClip> clip(Archive::getObject(7, p->mediaClip));
        if (!clip || clip->resourceUuid().isNull())
            return 0;
    }
    if (p->start < 0 || p->end < p->start)
        return 0;
    const std::optional<FrameArrayDestination> target = frameArrayDestinationOf(fragment);
    if (!target)
        return FrameArrayRgbWriter::AlreadyOpen;
    const int width = target->size.width();
    const int height = target->size.height();

    // The clip's file as the players find it: inside the project's folders (or chosen by the
    // user), never anywhere a project names.
    QString path;
    if (const auto made = buildMediaInitParams(MediaTarget{200, (fragment.end() - fragment.start()) / 10, &parameters},
                                               quint16(std::clamp(width, 0, 65535)),
                                               quint16(std::clamp(height, 0, 65535)), qint32(-1)))
        if (const auto* video = dynamic_cast<const VideoMediaPlayerInitParams*>(made.get()))
            path = video->filePath;
    MediaDecoder decoder;
    const bool opened = !path.isEmpty() && decoder.open(path);
    qint64 end = p->end;
    qint32 frames = 1;
    if (opened) {
        end = std::min<qint64>(decoder.durationMs(), p->end);
        frames = frameCount(decoder.frameRate(), p->start, end);
    }

    FrameArrayRgbWriter writer;
    const int result = writer.open(target->number, TimelineBuilder::frameArrayFolder(), target->id, target->map, frames);
    if (result != FrameArrayRgbWriter::Created)
        return result;
    const quint8 blackLevel = quint8(std::min<quint16>(p->blackLevel, 255));
    quint32 frame = 0;
    if (opened && width > 0 && height > 0) {
        decoder.decodeRange(
            p->start, end, width, height,
            [&](const Image& image) {
                // Images past the expected count are ignored.
                if (frame >= quint32(frames))
                    return;
                sampleImage(image, target->map, p->mirror != 0, p->flip != 0, blackLevel, writer, frame);
                ++frame;
            },
            cancel.get());
    }
    // A cancelled build must not stand as built.
    if (!(cancel && cancel->load()))
        writer.complete();
    writer.close();
    return result;
}

QString summary(const MediaParameters& p)
{
    QString text = tr("Clip \"%1\", %2, In Time %3s, Out Time %4s")
                       .arg(mediaClipDisplayName(p.mediaClip), PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount),
                            seconds(p.start), seconds(p.end));
    if (p.direction == 2)
        text += tr(", Bounce");
    else if (p.direction == 1)
        text += tr(", Backwards");
    if (p.flip)
        text += tr(", Flip");
    if (p.mirror)
        text += tr(", Mirror");
    text += tr(", Temperature %1").arg(p.temperature);
    return text;
}

void registerBuilders()
{
    FrameArrayBuilders::registerBuilder(
        200, [](const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel, qint32) {
            return CpuPresets::builderResult(rebuildFrameArray(fragment, cancel));
        });
}

} // namespace MediaPreset
