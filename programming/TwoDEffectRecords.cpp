#include "programming/TwoDEffectRecords.h"

#include "programming/StaticPresetRecords.h"

#include <cmath>
#include <limits>

using namespace RecordFields;

namespace {

constexpr quint16 Mixed16 = 0xFFFF;
constexpr quint32 Mixed32 = 0xFFFFFFFF;
constexpr float Infinity = std::numeric_limits<float>::infinity();

void readContour(InStream& in, ContourParameters& contour)
{
    contour = ContourParameters();
    Model::readRecord(in, contour);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Type 201

void Rainbow2DParameters::read(InStream& in)
{
    readColour(in, startColour, 0);
    loop.read(in);
    readContour(in, contour);
    in >> reverse;
}

void Rainbow2DParameters::write(OutStream& out) const
{
    startColour.write(out);
    loop.write(out);
    Model::writeRecord(out, contour);
    out << reverse;
}

bool Rainbow2DParameters::operator==(const Rainbow2DParameters& o) const
{
    return startColour == o.startColour && loop == o.loop && contour == o.contour && reverse == o.reverse;
}

void Rainbow2DParameters::mergeMixed(const Rainbow2DParameters& o)
{
    mergeColour(startColour, o.startColour);
    loop.mergeMixed(o.loop);
    contour.mergeMixed(o.contour);
    merge(reverse, o.reverse, quint8(3));
}

void Rainbow2DParameters::applyEdited(const Rainbow2DParameters& e)
{
    applyColour(startColour, e.startColour);
    loop.applyEdited(e.loop);
    contour.applyEdited(e.contour);
    apply(reverse, e.reverse, quint8(3));
}

// ---------------------------------------------------------------------------------------------
// Type 202

void GradientParameters::read(InStream& in)
{
    readGradient(in, gradient);
    readContour(in, contour);
}

void GradientParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    Model::writeRecord(out, contour);
}

bool GradientParameters::operator==(const GradientParameters& o) const
{
    return gradient == o.gradient && contour == o.contour;
}

void GradientParameters::mergeMixed(const GradientParameters& o)
{
    mergeGradient(gradient, o.gradient);
    contour.mergeMixed(o.contour);
}

void GradientParameters::applyEdited(const GradientParameters& e)
{
    applyGradient(gradient, e.gradient);
    contour.applyEdited(e.contour);
}

// ---------------------------------------------------------------------------------------------
// Type 203

void StarfieldParameters::read(InStream& in)
{
    const quint16 v = in.version();
    readColour(in, spaceColour, 0);
    readColour(in, starColour, 1);
    in >> speed >> starCount;
    if (v >= 86)
        in >> seed;
    else
        seed = 12345;
    if (v >= 90) {
        in >> spaceTransparent >> opacity;
    } else {
        // Old streams kept both settings in the alpha bytes of the colours.
        spaceTransparent = spaceColour.alpha;
        spaceColour.alpha = 255;
        Colour::setMask(spaceColour, quint8(Colour::mask(spaceColour) | 0x08));
        opacity = float(starColour.alpha);
        starColour.alpha = 255;
        Colour::setMask(starColour, quint8(Colour::mask(starColour) | 0x08));
    }
}

void StarfieldParameters::write(OutStream& out) const
{
    spaceColour.write(out);
    starColour.write(out);
    out << speed << starCount << seed << spaceTransparent << opacity;
}

bool StarfieldParameters::operator==(const StarfieldParameters& o) const
{
    return spaceColour == o.spaceColour && starColour == o.starColour && speed == o.speed
        && starCount == o.starCount && seed == o.seed && spaceTransparent == o.spaceTransparent
        && opacity == o.opacity;
}

void StarfieldParameters::mergeMixed(const StarfieldParameters& o)
{
    mergeColour(spaceColour, o.spaceColour);
    mergeColour(starColour, o.starColour);
    merge(speed, o.speed, Mixed16);
    merge(starCount, o.starCount, Mixed16);
    merge(seed, o.seed, Mixed16);
    merge(spaceTransparent, o.spaceTransparent, quint8(2));
    mergeFloat(opacity, o.opacity, LargestFloat);
}

void StarfieldParameters::applyEdited(const StarfieldParameters& e)
{
    applyColour(spaceColour, e.spaceColour);
    applyColour(starColour, e.starColour);
    apply(speed, e.speed, Mixed16);
    apply(starCount, e.starCount, Mixed16);
    apply(seed, e.seed, Mixed16);
    apply(spaceTransparent, e.spaceTransparent, quint8(2));
    applyFloat(opacity, e.opacity, LargestFloat);
}

// ---------------------------------------------------------------------------------------------
// Type 204

void ColourOnColour2DParameters::read(InStream& in)
{
    readColour(in, topColour, 0);
    readColour(in, baseColour, 1);
    loop.read(in);
    in >> phase;
    readContour(in, contour);
    in >> shape >> pulseWidth >> reverse >> invertPulse;
    if (pulseWidth == 0)
        pulseWidth = 100;
}

void ColourOnColour2DParameters::write(OutStream& out) const
{
    topColour.write(out);
    baseColour.write(out);
    loop.write(out);
    out << phase;
    Model::writeRecord(out, contour);
    out << shape << pulseWidth << reverse << invertPulse;
}

bool ColourOnColour2DParameters::operator==(const ColourOnColour2DParameters& o) const
{
    return topColour == o.topColour && baseColour == o.baseColour && loop == o.loop && phase == o.phase
        && contour == o.contour && shape == o.shape && pulseWidth == o.pulseWidth && reverse == o.reverse
        && invertPulse == o.invertPulse;
}

void ColourOnColour2DParameters::mergeMixed(const ColourOnColour2DParameters& o)
{
    mergeColour(topColour, o.topColour);
    mergeColour(baseColour, o.baseColour);
    loop.mergeMixed(o.loop);
    merge(phase, o.phase, Mixed16);
    contour.mergeMixed(o.contour);
    merge(shape, o.shape, quint16(7));
    merge(pulseWidth, o.pulseWidth, Mixed16);
    merge(reverse, o.reverse, quint8(3));
    merge(invertPulse, o.invertPulse, quint8(2));
}

void ColourOnColour2DParameters::applyEdited(const ColourOnColour2DParameters& e)
{
    applyColour(topColour, e.topColour);
    applyColour(baseColour, e.baseColour);
    loop.applyEdited(e.loop);
    apply(phase, e.phase, Mixed16);
    contour.applyEdited(e.contour);
    apply(shape, e.shape, quint16(7));
    apply(pulseWidth, e.pulseWidth, Mixed16);
    apply(reverse, e.reverse, quint8(3));
    apply(invertPulse, e.invertPulse, quint8(2));
}

// ---------------------------------------------------------------------------------------------
// Type 207

void PerlinNoiseParameters::read(InStream& in)
{
    const quint16 v = in.version();
    readGradient(in, gradient);
    loop.read(in);
    in >> phase;
    if (v >= 356) {
        in >> xScale >> yScale >> rate >> depth;
    } else {
        quint16 x = 0, y = 0, r = 0;
        in >> x >> y >> depth >> r;
        xScale = float(x);
        yScale = float(y);
        rate = float(r);
    }
    if (v >= 379)
        in >> option;
    else
        option = 0;
    in >> seed;
    if (v <= 83 && depth > 8)
        depth = 8;
}

void PerlinNoiseParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    loop.write(out);
    out << phase << xScale << yScale << rate << depth << option << seed;
}

bool PerlinNoiseParameters::operator==(const PerlinNoiseParameters& o) const
{
    return gradient == o.gradient && loop == o.loop && phase == o.phase && xScale == o.xScale
        && yScale == o.yScale && rate == o.rate && depth == o.depth && option == o.option && seed == o.seed;
}

void PerlinNoiseParameters::mergeMixed(const PerlinNoiseParameters& o)
{
    mergeGradient(gradient, o.gradient);
    loop.mergeMixed(o.loop);
    merge(phase, o.phase, Mixed16);
    mergeFloat(xScale, o.xScale, Infinity);
    mergeFloat(yScale, o.yScale, Infinity);
    mergeFloat(rate, o.rate, Infinity);
    merge(depth, o.depth, Mixed16);
    merge(option, o.option, quint8(255));
    merge(seed, o.seed, Mixed16);
}

void PerlinNoiseParameters::applyEdited(const PerlinNoiseParameters& e)
{
    applyGradient(gradient, e.gradient);
    loop.applyEdited(e.loop);
    apply(phase, e.phase, Mixed16);
    applyFloat(xScale, e.xScale, Infinity);
    applyFloat(yScale, e.yScale, Infinity);
    applyFloat(rate, e.rate, Infinity);
    apply(depth, e.depth, Mixed16);
    apply(option, e.option, quint8(255));
    apply(seed, e.seed, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 209

void ColourChase2DParameters::read(InStream& in)
{
    readColours(in, steps);
    loop.read(in);
    in >> phase >> fade >> direction;
    readContour(in, contour);
    if (in.version() >= 100)
        in >> reverse;
    else
        reverse = 0;
    correctOldChasePeriod(in.version(), direction, loop, steps.size());
}

void ColourChase2DParameters::write(OutStream& out) const
{
    writeColourList(out, steps);
    loop.write(out);
    out << phase << fade << direction;
    Model::writeRecord(out, contour);
    out << reverse;
}

bool ColourChase2DParameters::operator==(const ColourChase2DParameters& o) const
{
    return steps == o.steps && loop == o.loop && phase == o.phase && fade == o.fade && direction == o.direction
        && contour == o.contour && reverse == o.reverse;
}

void ColourChase2DParameters::mergeMixed(const ColourChase2DParameters& o)
{
    mergeColourList(steps, o.steps);
    loop.mergeMixed(o.loop);
    merge(phase, o.phase, Mixed16);
    merge(fade, o.fade, MixedTime);
    merge(direction, o.direction, quint8(3));
    contour.mergeMixed(o.contour);
    merge(reverse, o.reverse, quint8(2));
}

void ColourChase2DParameters::applyEdited(const ColourChase2DParameters& e)
{
    applyColourList(steps, e.steps);
    loop.applyEdited(e.loop);
    apply(phase, e.phase, Mixed16);
    apply(fade, e.fade, MixedTime);
    apply(direction, e.direction, quint8(3));
    contour.applyEdited(e.contour);
    apply(reverse, e.reverse, quint8(2));
}

// ---------------------------------------------------------------------------------------------
// Types 211, 212 and 213

quint32 durationFromOldSpeed(float speed)
{
    if (!(speed > 0.0f))
        return 3525;
    const double duration = std::trunc(3525.0 / double(speed));
    return duration >= 4294967294.0 ? 0xFFFFFFFEu : quint32(duration);
}

void FirefliesParameters::read(InStream& in)
{
    // Old streams listed the colours as end, background, start.
    readColour(in, backgroundColour, 1);
    readColour(in, startColour, 2);
    readColour(in, endColour, 0);
    loop.read(in);
    in >> count >> opacity >> speed;
    if (in.version() >= 89)
        in >> duration;
    else
        duration = durationFromOldSpeed(speed);
    in >> transparent >> seed;
}

void FirefliesParameters::write(OutStream& out) const
{
    backgroundColour.write(out);
    startColour.write(out);
    endColour.write(out);
    loop.write(out);
    out << count << opacity << speed << duration << transparent << seed;
}

bool FirefliesParameters::operator==(const FirefliesParameters& o) const
{
    return backgroundColour == o.backgroundColour && startColour == o.startColour && endColour == o.endColour
        && loop == o.loop && count == o.count && opacity == o.opacity && speed == o.speed
        && duration == o.duration && transparent == o.transparent && seed == o.seed;
}

void FirefliesParameters::mergeMixed(const FirefliesParameters& o)
{
    mergeColour(backgroundColour, o.backgroundColour);
    mergeColour(startColour, o.startColour);
    mergeColour(endColour, o.endColour);
    loop.mergeMixed(o.loop);
    merge(count, o.count, Mixed16);
    mergeFloat(opacity, o.opacity, LargestFloat);
    mergeFloat(speed, o.speed, LargestFloat);
    merge(duration, o.duration, Mixed32);
    merge(transparent, o.transparent, quint8(2));
    merge(seed, o.seed, Mixed16);
}

void FirefliesParameters::applyEdited(const FirefliesParameters& e)
{
    applyColour(backgroundColour, e.backgroundColour);
    applyColour(startColour, e.startColour);
    applyColour(endColour, e.endColour);
    loop.applyEdited(e.loop);
    apply(count, e.count, Mixed16);
    applyFloat(opacity, e.opacity, LargestFloat);
    applyFloat(speed, e.speed, LargestFloat);
    apply(duration, e.duration, Mixed32);
    apply(transparent, e.transparent, quint8(2));
    apply(seed, e.seed, Mixed16);
}

void BubblesParameters::read(InStream& in)
{
    readColour(in, backgroundColour, 0);
    loop.read(in);
    in >> bubbleCount >> opacity >> speed;
    if (in.version() >= 89)
        in >> duration;
    else
        duration = durationFromOldSpeed(speed);
    in >> transparent >> seed;
}

void BubblesParameters::write(OutStream& out) const
{
    backgroundColour.write(out);
    loop.write(out);
    out << bubbleCount << opacity << speed << duration << transparent << seed;
}

bool BubblesParameters::operator==(const BubblesParameters& o) const
{
    return backgroundColour == o.backgroundColour && loop == o.loop && bubbleCount == o.bubbleCount
        && opacity == o.opacity && speed == o.speed && duration == o.duration && transparent == o.transparent
        && seed == o.seed;
}

void BubblesParameters::mergeMixed(const BubblesParameters& o)
{
    mergeColour(backgroundColour, o.backgroundColour);
    loop.mergeMixed(o.loop);
    merge(bubbleCount, o.bubbleCount, Mixed16);
    mergeFloat(opacity, o.opacity, LargestFloat);
    mergeFloat(speed, o.speed, LargestFloat);
    merge(duration, o.duration, Mixed32);
    merge(transparent, o.transparent, quint8(2));
    merge(seed, o.seed, Mixed16);
}

void BubblesParameters::applyEdited(const BubblesParameters& e)
{
    applyColour(backgroundColour, e.backgroundColour);
    loop.applyEdited(e.loop);
    apply(bubbleCount, e.bubbleCount, Mixed16);
    applyFloat(opacity, e.opacity, LargestFloat);
    applyFloat(speed, e.speed, LargestFloat);
    apply(duration, e.duration, Mixed32);
    apply(transparent, e.transparent, quint8(2));
    apply(seed, e.seed, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 214

void TilesParameters::read(InStream& in)
{
    readGradient(in, gradient);
    loop.read(in);
    in >> fade >> steps >> option >> tileWidth >> tileHeight >> tileSplits >> seed;
}

void TilesParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    loop.write(out);
    out << fade << steps << option << tileWidth << tileHeight << tileSplits << seed;
}

bool TilesParameters::operator==(const TilesParameters& o) const
{
    return gradient == o.gradient && loop == o.loop && fade == o.fade && steps == o.steps && option == o.option
        && tileWidth == o.tileWidth && tileHeight == o.tileHeight && tileSplits == o.tileSplits && seed == o.seed;
}

void TilesParameters::mergeMixed(const TilesParameters& o)
{
    mergeGradient(gradient, o.gradient);
    loop.mergeMixed(o.loop);
    merge(fade, o.fade, MixedTime);
    merge(steps, o.steps, quint8(255));
    merge(option, o.option, quint8(255));
    merge(tileWidth, o.tileWidth, quint8(255));
    merge(tileHeight, o.tileHeight, quint8(255));
    merge(tileSplits, o.tileSplits, quint8(255));
    merge(seed, o.seed, Mixed16);
}

void TilesParameters::applyEdited(const TilesParameters& e)
{
    applyGradient(gradient, e.gradient);
    loop.applyEdited(e.loop);
    apply(fade, e.fade, MixedTime);
    apply(steps, e.steps, quint8(255));
    apply(option, e.option, quint8(255));
    apply(tileWidth, e.tileWidth, quint8(255));
    apply(tileHeight, e.tileHeight, quint8(255));
    apply(tileSplits, e.tileSplits, quint8(255));
    apply(seed, e.seed, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 215

void CellsParameters::read(InStream& in)
{
    readGradient(in, gradient);
    loop.read(in);
    in >> cellCount >> fillStyle >> nucleusRadius >> seed;
}

void CellsParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    loop.write(out);
    out << cellCount << fillStyle << nucleusRadius << seed;
}

bool CellsParameters::operator==(const CellsParameters& o) const
{
    return gradient == o.gradient && loop == o.loop && cellCount == o.cellCount && fillStyle == o.fillStyle
        && nucleusRadius == o.nucleusRadius && seed == o.seed;
}

void CellsParameters::mergeMixed(const CellsParameters& o)
{
    mergeGradient(gradient, o.gradient);
    loop.mergeMixed(o.loop);
    merge(cellCount, o.cellCount, Mixed16);
    merge(fillStyle, o.fillStyle, quint8(255));
    merge(nucleusRadius, o.nucleusRadius, Mixed16);
    merge(seed, o.seed, Mixed16);
}

void CellsParameters::applyEdited(const CellsParameters& e)
{
    applyGradient(gradient, e.gradient);
    loop.applyEdited(e.loop);
    apply(cellCount, e.cellCount, Mixed16);
    apply(fillStyle, e.fillStyle, quint8(255));
    apply(nucleusRadius, e.nucleusRadius, Mixed16);
    apply(seed, e.seed, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 216

void BokehParameters::read(InStream& in)
{
    readGradient(in, gradient);
    readColour(in, backgroundColour, 0);
    loop.read(in);
    in >> count >> size >> sizeVariance >> depth >> seed;
}

void BokehParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    backgroundColour.write(out);
    loop.write(out);
    out << count << size << sizeVariance << depth << seed;
}

bool BokehParameters::operator==(const BokehParameters& o) const
{
    return gradient == o.gradient && backgroundColour == o.backgroundColour && loop == o.loop && count == o.count
        && size == o.size && sizeVariance == o.sizeVariance && depth == o.depth && seed == o.seed;
}

void BokehParameters::mergeMixed(const BokehParameters& o)
{
    mergeGradient(gradient, o.gradient);
    mergeWholeColour(backgroundColour, o.backgroundColour);
    loop.mergeMixed(o.loop);
    merge(count, o.count, Mixed16);
    merge(size, o.size, Mixed16);
    merge(sizeVariance, o.sizeVariance, Mixed16);
    merge(depth, o.depth, Mixed16);
    merge(seed, o.seed, Mixed16);
}

void BokehParameters::applyEdited(const BokehParameters& e)
{
    applyGradient(gradient, e.gradient);
    applyWholeColour(backgroundColour, e.backgroundColour);
    loop.applyEdited(e.loop);
    apply(count, e.count, Mixed16);
    apply(size, e.size, Mixed16);
    apply(sizeVariance, e.sizeVariance, Mixed16);
    apply(depth, e.depth, Mixed16);
    apply(seed, e.seed, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 217

void RippleParameters::read(InStream& in)
{
    loop.read(in);
    readColour(in, backgroundColour, 0);
    readGradient(in, gradient);
    in >> antialiasing >> fadeOut >> rippleCount >> speed >> width >> type >> lifetime >> positionSeed >> filled;
}

void RippleParameters::write(OutStream& out) const
{
    loop.write(out);
    backgroundColour.write(out);
    writeGradient(out, gradient);
    out << antialiasing << fadeOut << rippleCount << speed << width << type << lifetime << positionSeed << filled;
}

bool RippleParameters::operator==(const RippleParameters& o) const
{
    return loop == o.loop && backgroundColour == o.backgroundColour && gradient == o.gradient
        && antialiasing == o.antialiasing && fadeOut == o.fadeOut && rippleCount == o.rippleCount
        && speed == o.speed && width == o.width && type == o.type && lifetime == o.lifetime
        && positionSeed == o.positionSeed && filled == o.filled;
}

void RippleParameters::mergeMixed(const RippleParameters& o)
{
    loop.mergeMixed(o.loop);
    mergeColour(backgroundColour, o.backgroundColour);
    mergeGradient(gradient, o.gradient);
    merge(antialiasing, o.antialiasing, Mixed16);
    merge(fadeOut, o.fadeOut, Mixed16);
    merge(rippleCount, o.rippleCount, Mixed16);
    mergeFloat(speed, o.speed, Infinity);
    merge(width, o.width, Mixed16);
    merge(type, o.type, Mixed16);
    merge(lifetime, o.lifetime, MixedTime);
    merge(positionSeed, o.positionSeed, Mixed16);
    merge(filled, o.filled, Mixed16);
}

void RippleParameters::applyEdited(const RippleParameters& e)
{
    loop.applyEdited(e.loop);
    applyColour(backgroundColour, e.backgroundColour);
    applyGradient(gradient, e.gradient);
    apply(antialiasing, e.antialiasing, Mixed16);
    apply(fadeOut, e.fadeOut, Mixed16);
    apply(rippleCount, e.rippleCount, Mixed16);
    applyFloat(speed, e.speed, Infinity);
    apply(width, e.width, Mixed16);
    apply(type, e.type, Mixed16);
    apply(lifetime, e.lifetime, MixedTime);
    apply(positionSeed, e.positionSeed, Mixed16);
    apply(filled, e.filled, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 218

void Burst2DParameters::read(InStream& in)
{
    readColour(in, topColour, 0);
    readColour(in, baseColour, 1);
    loop.read(in);
    in >> phase;
    readContour(in, contour);
    in >> reverse >> shape >> pulseMode >> pulseWidth >> pulseSpeed;
}

void Burst2DParameters::write(OutStream& out) const
{
    topColour.write(out);
    baseColour.write(out);
    loop.write(out);
    out << phase;
    Model::writeRecord(out, contour);
    out << reverse << shape << pulseMode << pulseWidth << pulseSpeed;
}

bool Burst2DParameters::operator==(const Burst2DParameters& o) const
{
    return topColour == o.topColour && baseColour == o.baseColour && loop == o.loop && phase == o.phase
        && contour == o.contour && reverse == o.reverse && shape == o.shape && pulseMode == o.pulseMode
        && pulseWidth == o.pulseWidth && pulseSpeed == o.pulseSpeed;
}

void Burst2DParameters::mergeMixed(const Burst2DParameters& o)
{
    mergeColour(topColour, o.topColour);
    mergeColour(baseColour, o.baseColour);
    loop.mergeMixed(o.loop);
    merge(phase, o.phase, Mixed16);
    contour.mergeMixed(o.contour);
    merge(reverse, o.reverse, quint8(3));
    merge(shape, o.shape, quint16(7));
    merge(pulseMode, o.pulseMode, quint8(2));
    merge(pulseWidth, o.pulseWidth, Mixed16);
    merge(pulseSpeed, o.pulseSpeed, Mixed16);
}

void Burst2DParameters::applyEdited(const Burst2DParameters& e)
{
    applyColour(topColour, e.topColour);
    applyColour(baseColour, e.baseColour);
    loop.applyEdited(e.loop);
    apply(phase, e.phase, Mixed16);
    contour.applyEdited(e.contour);
    apply(reverse, e.reverse, quint8(3));
    apply(shape, e.shape, quint16(7));
    apply(pulseMode, e.pulseMode, quint8(2));
    apply(pulseWidth, e.pulseWidth, Mixed16);
    apply(pulseSpeed, e.pulseSpeed, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 219

void GradientMeshParameters::read(InStream& in)
{
    readColours(in, colours);
    loop.read(in);
    in >> xPoints >> yPoints >> interpolate >> colourChanges >> colourChangeVariance >> weightVariance
        >> dynamicWeights >> dynamicWeightRate >> seed;
}

void GradientMeshParameters::write(OutStream& out) const
{
    writeColourList(out, colours);
    loop.write(out);
    out << xPoints << yPoints << interpolate << colourChanges << colourChangeVariance << weightVariance
        << dynamicWeights << dynamicWeightRate << seed;
}

bool GradientMeshParameters::operator==(const GradientMeshParameters& o) const
{
    return colours == o.colours && loop == o.loop && xPoints == o.xPoints && yPoints == o.yPoints
        && interpolate == o.interpolate && colourChanges == o.colourChanges
        && colourChangeVariance == o.colourChangeVariance && weightVariance == o.weightVariance
        && dynamicWeights == o.dynamicWeights && dynamicWeightRate == o.dynamicWeightRate && seed == o.seed;
}

void GradientMeshParameters::mergeMixed(const GradientMeshParameters& o)
{
    mergeColourList(colours, o.colours);
    loop.mergeMixed(o.loop);
    merge(xPoints, o.xPoints, Mixed16);
    merge(yPoints, o.yPoints, Mixed16);
    merge(interpolate, o.interpolate, quint8(2));
    merge(colourChanges, o.colourChanges, Mixed16);
    merge(colourChangeVariance, o.colourChangeVariance, Mixed32);
    merge(weightVariance, o.weightVariance, Mixed32);
    merge(dynamicWeights, o.dynamicWeights, quint8(2));
    merge(dynamicWeightRate, o.dynamicWeightRate, Mixed16);
    merge(seed, o.seed, Mixed16);
}

void GradientMeshParameters::applyEdited(const GradientMeshParameters& e)
{
    applyColourList(colours, e.colours);
    loop.applyEdited(e.loop);
    apply(xPoints, e.xPoints, Mixed16);
    apply(yPoints, e.yPoints, Mixed16);
    apply(interpolate, e.interpolate, quint8(2));
    apply(colourChanges, e.colourChanges, Mixed16);
    apply(colourChangeVariance, e.colourChangeVariance, Mixed32);
    apply(weightVariance, e.weightVariance, Mixed32);
    apply(dynamicWeights, e.dynamicWeights, quint8(2));
    apply(dynamicWeightRate, e.dynamicWeightRate, Mixed16);
    apply(seed, e.seed, Mixed16);
}
