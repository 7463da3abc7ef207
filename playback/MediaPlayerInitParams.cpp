#include "playback/MediaPlayerInitParams.h"

#include "playback/Playback.h"

#include "programming/ContentRecords.h"
#include "programming/Cuelist.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "model/ObjectFolder.h"
#include "nimbet_core/HsiColour.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

std::mutex& hookMutex()
{
    static std::mutex mutex;
    return mutex;
}
ParticlePresets& particlePresets()
{
    static ParticlePresets presets;
    return presets;
}
std::function<TilesLayout(const TilesParameters&, qint32)>& tilesLayout()
{
    static std::function<TilesLayout(const TilesParameters&, qint32)> layout;
    return layout;
}

// The cycle time in ms of a timing pair: the period itself (1 for 0) or the period rule's ticks.
double cycleMs(const RecordFields::LoopPair& loop, quint32 period)
{
    if (loop.byPeriod)
        return loop.periodOrCount == 0 ? 1.0 : double(loop.periodOrCount);
    return double(period) * 10.0;
}

// A float of the element taken as a 16-bit integer: truncated, limited to the range, NaN as 0.
quint16 floatToU16(float v)
{
    if (!(v > 0))
        return 0;
    if (v >= 65535.0f)
        return 65535;
    return quint16(v);
}

// The lifetime in ms of the particle presets: the period, or the duration per cycle; 1 below 2.
qint32 particleLifetime(const RecordFields::LoopPair& loop, qint32 duration)
{
    qint64 lifetime = 0;
    if (loop.byPeriod)
        lifetime = qint64(loop.periodOrCount);
    else
        lifetime = qint64(duration) * 10 / qint64(std::max<quint32>(loop.periodOrCount, 1));
    lifetime = std::min<qint64>(lifetime, 0x7FFFFFFF);
    return lifetime < 2 ? 1 : qint32(lifetime);
}

unsigned int hueOf(const RGBData& c)
{
    unsigned int h = 0, s = 0, i = 0;
    rgbToHsi(c.red, c.green, c.blue, h, s, i);
    return h & 0xFFFF;
}

// A media file named by the project is opened only when it lies inside the project's folder (the
// resource store keeps its copies there) or the user chose it.
bool mediaPathAllowed(const QString& path, const QString& projectFolder, bool userChosen)
{
    if (path.isEmpty())
        return false;
    if (userChosen)
        return true;
    if (projectFolder.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(projectFolder).canonicalFilePath();
    const QString filePath = canonicalFile.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonicalFile;
    const QString folder = canonicalFolder.isEmpty() ? QDir::cleanPath(QFileInfo(projectFolder).absoluteFilePath())
                                                     : canonicalFolder;
    return filePath.startsWith(folder + QLatin1Char('/'));
}


template <class R>
const R* recordOf(const MediaTarget& target)
{
    return target.parameters ? target.parameters->record<R>() : nullptr;
}

void fillChase(ColourChaseMediaPlayerInitParams& chase, const RecordFields::LoopPair& loop, qint32 duration,
               qint32 fadeMs, const std::vector<RGBData>& colours, quint32 colourOrder, bool bounceDoubles)
{
    chase.period = periodTicks(loop.byPeriod, loop.periodOrCount, duration);
    std::size_t steps = colours.size();
    if (bounceDoubles && colourOrder == 2 && steps >= 1)
        steps = 2 * steps - 2;
    chase.fade = float(double(steps) * double(fadeMs) / cycleMs(loop, chase.period));
    chase.colourOrder = colourOrder;
    chase.colours = colours;
}

// The offsetting fields an effect record shares with its player's parameters.
template <typename P, typename R>
void copyOffsetting(P& params, const R& record)
{
    params.offsetStyle = record.offsetStyle;
    params.reverseDirection = record.reverse != 0;
    params.buddying = record.buddy;
    params.repeat = record.repeat;
}

std::unique_ptr<MediaPlayerInitParams> build(const MediaTarget& target, quint16 width, quint16 height,
                                             qint32 timelineId, int databaseId)
{
    const qint32 duration = target.duration;
    const QSize size(width, height);
    std::unique_ptr<MediaPlayerInitParams> made;
    switch (target.elementType) {
    case 2: {
        auto r = std::make_unique<RandomColourMediaPlayerInitParams>();
        r->chase.width = width;
        r->chase.height = height;
        if (const auto* e = recordOf<RandomColourParameters>(target)) {
            fillChase(r->chase, e->loop, duration, e->fade, e->colours, 0, false);
            copyOffsetting(r->chase, *e);
        }
        return r; // its own size stays 0 x 0
    }
    case 3: {
        auto r = std::make_unique<RainbowMediaPlayerInitParams>();
        if (const auto* e = recordOf<RainbowParameters>(target)) {
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->offsetStyle = e->offsetStyle;
            r->scale = float(double(e->scale) / 65536.0);
            r->reverseDirection = e->reverseDirection != 0;
            r->buddying = e->buddy;
            r->repeat = e->repeat;
            r->startColour = e->startColour;
            r->hueReverse = r->reverseDirection != (e->reverseColour != 0);
        }
        made = std::move(r);
        break;
    }
    case 4: {
        auto r = std::make_unique<StrobeMediaPlayerInitParams>();
        if (const auto* e = recordOf<StrobeParameters>(target)) {
            r->period = quint32(e->period);
            r->duration = quint32(e->duration);
            r->transparent = e->transparent != 0;
            r->colour = e->colour;
        }
        made = std::move(r);
        break;
    }
    case 5: {
        auto r = std::make_unique<SparkleMediaPlayerInitParams>();
        if (const auto* e = recordOf<SparkleParameters>(target)) {
            // Colour A and colour B are the element's first and second colours.
            const RGBData& a = e->sparkColour;
            const RGBData& b = e->baseColour;
            r->active = float(double(e->density) / 65536.0);
            // No active share would divide by zero: the cycle is then the sparkle time.
            const double period = r->active > 0 ? double(e->period) / double(r->active) : double(e->period);
            r->period = quint32(std::clamp(std::trunc(period), 0.0, 4294967295.0));
            r->sparkColour = b;
            r->baseColour = a;
        }
        made = std::move(r);
        break;
    }
    case 6: {
        auto r = std::make_unique<ColourChaseMediaPlayerInitParams>();
        if (const auto* e = recordOf<ColourChaseParameters>(target)) {
            fillChase(*r, e->loop, duration, e->fade, e->steps, e->direction, true);
            copyOffsetting(*r, *e);
        }
        made = std::move(r);
        break;
    }
    case 8:
    case 11: {
        auto r = std::make_unique<FixedColourMediaPlayerInitParams>();
        if (const auto* e = recordOf<ColourParameters>(target)) {
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->colour = e->colour;
            r->fxTable = qint16(e->effectShape);
            r->base = e->effectBase;
            r->size = e->effectSize;
            copyOffsetting(*r, *e);
        }
        made = std::move(r);
        break;
    }
    case 10: {
        const auto* e = recordOf<HueFadeParameters>(target);
        const RGBData a = e ? e->startColour : RGBData();
        const RGBData b = e ? e->endColour : RGBData();
        const bool direction = e && e->reverse != 0;
        const quint32 hA = hueOf(a);
        const quint32 hB = hueOf(b);
        const quint32 span = direction ? (hA >= hB ? hA : hA + 65536) - hB : (hB >= hA ? hB : hB + 65536) - hA;
        if (span == 0) {
            auto r = std::make_unique<FixedColourMediaPlayerInitParams>();
            r->colour = a;
            made = std::move(r);
        } else {
            auto r = std::make_unique<RainbowMediaPlayerInitParams>();
            const quint64 period = quint64(std::max(duration, 0)) * 65536 / span;
            r->period = quint32(std::clamp<quint64>(period, 1, 0xFFFFFFFFu));
            r->offsetStyle = 0;
            r->scale = 0.0f;
            r->startColour = a;
            r->hueReverse = (hB > hA) != !direction;
            made = std::move(r);
        }
        break;
    }
    case 13: {
        auto r = std::make_unique<CrossfadeMediaPlayerInitParams>();
        if (const auto* e = recordOf<CrossfadeParameters>(target)) {
            r->backColour = e->endColour;
            r->frontColour = e->startColour;
        }
        r->duration = quint32(std::max(duration, 0));
        made = std::move(r);
        break;
    }
    case 200: {
        auto r = std::make_unique<VideoMediaPlayerInitParams>();
        if (const auto* e = recordOf<MediaParameters>(target)) {
            r->crop[0] = qint32(e->cropLeft);
            r->crop[1] = qint32(e->cropRight);
            r->crop[2] = qint32(e->cropTop);
            r->crop[3] = qint32(e->cropBottom);
            qint64 length = e->loop.byPeriod
                                ? qint64(e->loop.periodOrCount)
                                : qint64(std::max(duration, 0)) * 10 / qint64(std::max<quint32>(e->loop.periodOrCount, 1));
            length = std::min<qint64>(length, 0xFFFFFFFF);
            r->playLength = length == 0 ? 1 : quint32(length);
            r->clipWindow[0] = quint32(e->start);
            r->clipWindow[1] = quint32(e->end);
            r->filePath = mediaClipPath(e->mediaClip, databaseId);
            r->level = float(e->blackLevel) / 255.0f;
        }
        made = std::move(r);
        break;
    }
    case 201: {
        auto r = std::make_unique<Rainbow2DMediaPlayerInitParams>();
        if (const auto* e = recordOf<Rainbow2DParameters>(target)) {
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->contour = e->contour;
            r->contourForward = e->reverse == 1;
            r->startColour = e->startColour;
        }
        made = std::move(r);
        break;
    }
    case 202: {
        auto r = std::make_unique<GradientMediaPlayerInitParams>();
        if (const auto* e = recordOf<GradientParameters>(target)) {
            r->contour = e->contour;
            r->stops = e->gradient.getStops();
        }
        made = std::move(r);
        break;
    }
    case 203: {
        auto r = std::make_unique<ParticleMediaPlayerInitParams>();
        const auto* e = recordOf<StarfieldParameters>(target);
        std::lock_guard<std::mutex> lock(hookMutex());
        if (e && particlePresets().starfield) {
            // A speed of 0 is taken as the slowest speed, 1.
            const float speed = float(200000 / std::max<quint32>(e->speed, 1));
            particlePresets().starfield(size, e->seed, e->starCount, speed, e->opacity, e->starColour,
                                        e->spaceTransparent != 0, e->spaceColour, r->sysParams);
        }
        made = std::move(r);
        break;
    }
    case 204: {
        auto r = std::make_unique<ColourOnColourMediaPlayerInitParams>();
        if (const auto* e = recordOf<ColourOnColour2DParameters>(target)) {
            r->backColour = e->baseColour;
            r->frontColour = e->topColour;
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->contour = e->contour;
            r->offset = e->phase;
            r->contourForward = e->reverse == 1;
            r->fx = e->shape;
            r->active = e->pulseWidth;
            r->invert = e->invertPulse != 0;
        }
        made = std::move(r);
        break;
    }
    case 205: {
        auto r = std::make_unique<LiveVideoMediaPlayerInitParams>();
        if (const auto* e = recordOf<LiveVideoParameters>(target)) {
            r->crop[0] = qint32(e->cropLeft);
            r->crop[1] = qint32(e->cropRight);
            r->crop[2] = qint32(e->cropTop);
            r->crop[3] = qint32(e->cropBottom);
            r->level = float(e->blackLevel) / 255.0f;
        }
        made = std::move(r);
        break;
    }
    case 207: {
        auto r = std::make_unique<PerlinNoiseMediaPlayerInitParams>();
        if (const auto* e = recordOf<PerlinNoiseParameters>(target)) {
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->stops = e->gradient.getStops();
            r->phase = e->phase;
            r->xScale = floatToU16(e->xScale);
            r->yScale = floatToU16(e->yScale);
            r->tMax = floatToU16(e->rate);
            r->depth = e->depth;
            r->seed = e->seed;
        }
        // Large targets are rendered at half size (rounded half away from zero).
        if (quint32(width) * quint32(height) > 921600) {
            width = quint16((quint32(width) + 1) / 2);
            height = quint16((quint32(height) + 1) / 2);
        }
        made = std::move(r);
        break;
    }
    case 208: {
        auto r = std::make_unique<TextMediaPlayerInitParams>();
        if (const auto* e = recordOf<DynamicTextParameters>(target)) {
            // Colour A and colour B are the element's first and second colours.
            r->backgroundColour = e->textColour;
            r->textColour = e->baseColour;
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->textSelector = e->textSlot;
            r->properties = e->properties;
        }
        r->timelineId = timelineId;
        made = std::move(r);
        break;
    }
    case 209: {
        auto r = std::make_unique<ColourChase2DMediaPlayerInitParams>();
        if (const auto* e = recordOf<ColourChase2DParameters>(target)) {
            ColourChaseMediaPlayerInitParams chase;
            fillChase(chase, e->loop, duration, e->fade, e->steps, e->direction, false);
            r->period = chase.period;
            r->fade = chase.fade;
            r->colours = e->steps;
            r->contour = e->contour;
            r->offset = e->phase;
            r->contourForward = e->reverse != 0;
            r->colourOrder = e->direction;
        }
        made = std::move(r);
        break;
    }
    case 210: {
        auto r = std::make_unique<ParticleMediaPlayerInitParams>();
        if (const auto* e = recordOf<ParticleParameters>(target))
            r->sysParams = e->system.playParams();
        made = std::move(r);
        break;
    }
    case 211:
    case 212: {
        auto r = std::make_unique<ParticleMediaPlayerInitParams>();
        const FirefliesParameters* e = target.elementType == 211 ? recordOf<FirefliesParameters>(target)
                                                                  : recordOf<NebulaParameters>(target);
        std::lock_guard<std::mutex> lock(hookMutex());
        const auto& preset = target.elementType == 211 ? particlePresets().fireflies : particlePresets().nebula;
        if (e && preset) {
            // Colours A, B and C are the element's first, second and third colours.
            preset(size, e->seed, particleLifetime(e->loop, duration), e->count, e->duration, e->speed, e->opacity,
                   e->transparent != 0, e->endColour, e->backgroundColour, e->startColour, r->sysParams);
        }
        made = std::move(r);
        break;
    }
    case 213: {
        auto r = std::make_unique<ParticleMediaPlayerInitParams>();
        const auto* e = recordOf<BubblesParameters>(target);
        std::lock_guard<std::mutex> lock(hookMutex());
        if (e && particlePresets().bubbles) {
            particlePresets().bubbles(size, e->seed, particleLifetime(e->loop, duration), e->bubbleCount, e->duration,
                                      e->speed, e->opacity, e->transparent != 0, e->backgroundColour, r->sysParams);
        }
        made = std::move(r);
        break;
    }
    case 214: {
        auto r = std::make_unique<TilesMediaPlayerInitParams>();
        const auto* e = recordOf<TilesParameters>(target);
        if (e) {
            r->sequenceCount = e->option;
            // A tile of no width or height counts as one pixel, as the compiled looks take it.
            r->tileWidth = std::max<quint8>(e->tileWidth, 1);
            r->tileHeight = std::max<quint8>(e->tileHeight, 1);
            r->splitCount = e->tileSplits;
        }
        std::lock_guard<std::mutex> lock(hookMutex());
        if (e && tilesLayout()) {
            const TilesLayout layout = tilesLayout()(*e, duration);
            r->width = layout.width;
            r->height = layout.height;
            r->period = layout.period;
            r->fade = 1.0f - float(std::min<quint32>(layout.fade, 4095)) / 4095.0f;
            r->stepCount = layout.stepCount;
            r->xTiles = layout.xTiles;
            r->yTiles = layout.yTiles;
            r->tileCount = layout.tileCount;
            r->sequences = layout.sequences;
            r->randoms = layout.randoms;
            return r; // its size is the layout's
        }
        made = std::move(r);
        break;
    }
    case 217:
        made = std::make_unique<RippleMediaPlayerInitParams>();
        break;
    case 218: {
        auto r = std::make_unique<Burst2DMediaPlayerInitParams>();
        if (const auto* e = recordOf<Burst2DParameters>(target)) {
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->contour = e->contour;
            if (r->contour.kind == ContourParameters::Radial)
                r->contour.option = 1;
            r->phaseShift = e->phase;
            r->reverse = e->reverse == 1;
            r->fx = e->shape;
            r->pulseSpeed = std::max(float(e->pulseSpeed) / 100.0f, 1.0f);
            if (e->pulseMode != 0) {
                const double length = contourLength(r->contour, width, height);
                // A contour without length is covered by any pulse.
                r->pulseWidth = length > 0 ? float(double(e->pulseWidth) / length) : (e->pulseWidth > 0 ? 1.0f : 0.0f);
            } else {
                r->pulseWidth = float(e->pulseWidth) / 100.0f;
            }
            r->backColour = e->baseColour;
            r->frontColour = e->topColour;
        }
        made = std::move(r);
        break;
    }
    case 219: {
        auto r = std::make_unique<GradientMeshMediaPlayerInitParams>();
        if (const auto* e = recordOf<GradientMeshParameters>(target)) {
            r->period = periodTicks(e->loop.byPeriod, e->loop.periodOrCount, duration);
            r->xCount = e->xPoints;
            r->yCount = e->yPoints;
            r->blendColours = e->interpolate != 0;
            r->extraStops = e->colourChanges;
            r->stopJitter = float(double(e->colourChangeVariance) / 65536.0);
            r->weight = float(double(e->weightVariance) / 65536.0);
            r->dynamicWeights = e->dynamicWeights != 0;
            r->dynamicWeightRate = e->dynamicWeightRate;
            r->seed = e->seed;
            r->colours = e->colours;
        }
        made = std::move(r);
        break;
    }
    default:
        return nullptr;
    }
    made->width = width;
    made->height = height;
    return made;
}

} // namespace

QString mediaClipPath(quint32 clipId, int databaseId)
{
    const Archive::ConstObjectPtr<MediaClip> clip(Archive::getObject(7, clipId, databaseId));
    if (!clip)
        return {};
    const auto manager = projectResourceManager(databaseId);
    if (!manager)
        return {};
    const QUuid key = clip->resourceUuid();
    const QString path = manager->resourcePath(key);
    return mediaPathAllowed(path, manager->projectFolder(), manager->isSourceTrusted(key)) ? path : QString();
}

quint32 periodTicks(bool usePeriod, quint32 value, qint32 duration)
{
    const quint32 period = usePeriod ? value / 10 : quint32(std::max(duration, 0)) / std::max<quint32>(value, 1);
    return period == 0 ? 1 : period;
}

double contourLength(const ContourParameters& contour, int width, int height)
{
    const double w = std::max(width, 0);
    const double h = std::max(height, 0);
    switch (contour.kind) {
    case ContourParameters::Radial:
        return contour.option == 1 ? std::sqrt(w * w + h * h) / 2 : h / 2;
    case ContourParameters::Square:
        return std::min(w, h) / 2;
    default: {
        const double a = double(contour.angle) * std::numbers::pi / 180.0;
        return std::abs(w * std::cos(a)) + std::abs(h * std::sin(a));
    }
    }
}

void setParticlePresets(ParticlePresets presets)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    particlePresets() = std::move(presets);
}

void setTilesLayoutFunction(std::function<TilesLayout(const TilesParameters&, qint32)> layout)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    tilesLayout() = std::move(layout);
}

std::unique_ptr<MediaPlayerInitParams> buildMediaInitParams(const MediaTarget& target, quint16 width, quint16 height,
                                                            qint32 timelineId, int databaseId)
{
    return build(target, width, height, timelineId, databaseId);
}

std::unique_ptr<MediaPlayerInitParams> buildMediaInitParams(const MediaTarget& target, quint16 width, quint16 height,
                                                            const PlaybackBase* playback, int databaseId)
{
    qint32 timelineId = -1;
    if (const auto* timeline = dynamic_cast<const TimelinePlayback*>(playback)) {
        if (const Cuelist* cues = timeline->cuelist())
            timelineId = qint32(Archive::objectIdOf(*cues));
    }
    return build(target, width, height, timelineId, databaseId);
}
