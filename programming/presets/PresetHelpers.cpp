#include "programming/presets/PresetHelpers.h"

#include "programming/presets/Contour.h"
#include "programming/presets/PresetFamily.h"

#include "editor/CheckerBrush.h"
#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/HsiColour.h"
#include "programming/ColourGradient.h"
#include "programming/Lkel.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr quint8 AlphaSetFlag = 0x08;
constexpr quint8 AllSetFlags = 0x1F;
constexpr quint8 DirectionFlag = 0x01;

// Truncated toward zero and held inside the 32-bit range (a tiny scale makes huge quotients).
qint32 truncated(double value)
{
    if (!(value > -2147483648.0))
        return std::numeric_limits<qint32>::min();
    if (!(value < 2147483647.0))
        return std::numeric_limits<qint32>::max();
    return qint32(std::trunc(value));
}

} // namespace

qint32 cycleTicks(bool periodMode, qint32 periodOrCount, qint32 durationMs)
{
    qint32 ticks = 0;
    if (periodMode)
        ticks = periodOrCount / 10;
    else
        ticks = (durationMs / 10) / (periodOrCount == 0 ? 1 : periodOrCount);
    return ticks < 2 ? 1 : ticks;
}

StyleOffset offsetForStyle(quint32 style, qint32 cycle, quint32 index, quint32 count, quint32 scale)
{
    const double d = double(quint32(count * scale)) / 65536.0;
    if (d <= 0.0)
        return {0, cycle, style == OffsetOnce || style == OffsetChaserOnce}; // nothing to spread over
    const qint32 f = truncated(double(quint32(quint32(cycle) * index)) / d);
    const qint32 chaserPeriod = truncated(cycle / d);
    switch (style) {
    case OffsetSpread:
        return {f, cycle, false};
    case OffsetChaser:
        return {f, chaserPeriod, false};
    case OffsetOnce:
        return {0, cycle, true};
    case OffsetChaserOnce:
        return {f, chaserPeriod, true};
    default:
        return {0, cycle, false};
    }
}

std::array<qint32, PresetChannel::Count> colourChannelValues(const RGBData& colour)
{
    unsigned hue = 0;
    unsigned saturation = 0;
    unsigned intensity = 0;
    rgbToHsi(colour.red, colour.green, colour.blue, hue, saturation, intensity);
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    hsiToRgb(hue, saturation, 65536, red, green, blue);
    const auto subtractive = [](unsigned c) { return qint32((255u - std::min(c, 255u)) * 65536u / 255u); };
    return {qint32(intensity), subtractive(red), subtractive(green), subtractive(blue),
            qint32(quint32(Colour::temperature(colour)) * 65536u / 255u)};
}

std::array<ChannelPair, PresetChannel::Count> colourPairChannels(const RGBData& top, const RGBData& base)
{
    std::array<ChannelPair, PresetChannel::Count> pair{};
    const bool topPresent = top.alpha != 0;
    const bool basePresent = base.alpha != 0;
    if (!topPresent && !basePresent)
        return pair;
    if (!topPresent || !basePresent) {
        const auto values = colourChannelValues(basePresent ? base : top);
        for (int k = 0; k < PresetChannel::Count; ++k)
            pair[std::size_t(k)] = {values[std::size_t(k)], -1, basePresent};
        return pair;
    }
    auto t = colourChannelValues(top);
    auto b = colourChannelValues(base);
    if (t[PresetChannel::Intensity] == 0) {
        for (int k = 1; k < PresetChannel::Count; ++k)
            t[std::size_t(k)] = b[std::size_t(k)];
    } else if (b[PresetChannel::Intensity] == 0) {
        for (int k = 1; k < PresetChannel::Count; ++k)
            b[std::size_t(k)] = t[std::size_t(k)];
    }
    for (std::size_t k = 0; k < pair.size(); ++k)
        pair[k] = {b[k], std::abs(t[k] - b[k]), t[k] < b[k]};
    return pair;
}

void setLkelColourChannel(Lkel& lkel, int channel, qint32 start, qint32 difference, bool falling,
                          const FixtureModelElement& element, bool inverted)
{
    const quint32 function = quint32(channel);
    lkel.setParameterIndex(quint8(channel));
    lkel.setTarget(element.defaultRangeValue(function, quint32(std::max(start, 0))));
    quint8 amplitude = 1;
    bool direction = falling;
    if (difference != -1) {
        amplitude = element.defaultRangeLevel(function, quint32(std::max(difference, 0)));
        direction = falling != inverted;
    }
    lkel.setWord2((lkel.word2() & ~0xFFu) | amplitude);
    lkel.setFlags(quint8((lkel.getFlags() & ~DirectionFlag) | (direction ? DirectionFlag : 0)));
}

bool colourChannelsInverted(const FixtureModelElement& element)
{
    const ParamRange* range = element.defaultRange(FixtureFunction::Red);
    return range && range->isReversed();
}

RGBData interpolateColour(const RGBData& first, const RGBData& second, double x)
{
    if (first == second || x <= 0.0)
        return first;
    if (x >= 1.0)
        return second;
    const bool complete = (Colour::mask(first) & AllSetFlags) == AllSetFlags
                          && (Colour::mask(second) & AllSetFlags) == AllSetFlags;
    if (!complete)
        return x < 0.5 ? first : second;
    const auto mix = [x](quint8 a, quint8 b) { return quint8(std::trunc(a + (double(b) - double(a)) * x)); };
    RGBData result(mix(first.red, second.red), mix(first.green, second.green), mix(first.blue, second.blue),
                   mix(first.alpha, second.alpha));
    Colour::setTemperature(result, mix(Colour::temperature(first), Colour::temperature(second)));
    Colour::setMask(result, AllSetFlags);
    return result;
}

void paintColourPairPreview(const RGBData& base, const RGBData& top, const ContourParameters& contour, int profile,
                            QPainter& painter, int width, int height)
{
    RGBData b = base;
    RGBData t = top;
    if (b.alpha == 0 || t.alpha == 0) {
        painter.fillRect(QRect(0, 0, width, height), CheckerBrush(4));
        const auto seeThrough = [](RGBData colour) {
            colour.alpha = 0;
            Colour::setMask(colour, quint8(Colour::mask(colour) | AlphaSetFlag));
            return colour;
        };
        if (b.alpha == 0 && t.alpha != 0)
            b = seeThrough(t);
        else if (t.alpha == 0 && b.alpha != 0)
            t = seeThrough(b);
    }
    Contour prepared;
    prepared.prepare(contour, quint32(std::max(width, 0)), quint32(std::max(height, 0)));
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            double x = prepared.lookup(quint32(j), quint32(i), 0.0f);
            switch (profile) {
            case 2:
                break;
            case 3:
                x = x <= 0.5 ? 0.0 : 1.0;
                break;
            case 5:
                x = 1 - x;
                break;
            case 1:
            case 4:
                x = x <= 0.5 ? 2 * x : 1 - (x - 0.5) * 2;
                break;
            default:
                break;
            }
            painter.setPen(previewColour(interpolateColour(b, t, x)));
            painter.drawPoint(j, i);
        }
    }
}

void paintColourSteps(const std::vector<RGBData>& steps, int direction, QPainter& painter, int width, int height)
{
    const int k = std::min(int(steps.size()), width);
    if (k <= 0)
        return;
    const int strips = direction == 2 && k > 1 ? 2 * k - 2 : k;
    const double stripWidth = double(width) / strips;
    for (int i = 0; i < strips; ++i) {
        int step = i;
        if (direction == 1)
            step = k - 1 - i;
        else if (direction == 2 && i >= k)
            step = 2 * k - 2 - i;
        painter.fillRect(QRectF(i * stripWidth, 0, stripWidth, height), previewColour(steps[std::size_t(step)]));
    }
}

QLinearGradient rainbowGradient(const RGBData& colour, bool reverse)
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    float hue = 0;
    float saturation = 0;
    float value = 0;
    QColor(colour.red, colour.green, colour.blue).getHsvF(&hue, &saturation, &value);
    if (hue < 0)
        hue = 0;
    const float step = reverse ? -1.0f / 6 : 1.0f / 6;
    for (int i = 0; i <= 6; ++i) {
        gradient.setColorAt(i / 6.0, QColor::fromHsvF(hue, saturation, value));
        hue += step;
        hue -= std::floor(hue);
    }
    return gradient;
}
