#include "programming/presets/PatternLookSupport.h"
#include "programming/presets/looks/LookEmitting.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PresetHelpers.h"

#include "model/fixtures/FixtureModel.h"
#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <algorithm>

namespace PatternLook {

quint8 modeOf(const TimelineFragment& fragment)
{
    return quint8(fragment.getTimelineEl().path & 0xF);
}

// The entry head and the channel tests are the look presets' own, so both families agree.
Lkel head(const LookEmit& element, quint8 mode)
{
    return LookEmitting::startLkel(element, mode);
}

bool mixesColour(const FixtureModelElement& element)
{
    return LookEmitting::mixesColour(element);
}

bool takesTemperature(const FixtureModelElement& element)
{
    return LookEmitting::takesColourTemperature(element);
}

quint16 value(const FixtureModelElement& element, int function, qint64 fraction)
{
    return element.defaultRangeValue(quint32(function), quint32(std::clamp<qint64>(fraction, 0, 0xFFFFFFFF)));
}

quint8 span(const FixtureModelElement& element, int function, qint64 difference)
{
    return element.defaultRangeLevel(quint32(function), quint32(std::clamp<qint64>(difference, 0, 0xFFFFFFFF)));
}

qint32 temperatureValue(quint8 temperature)
{
    return qint32(quint32(temperature) * 65536u / 255u);
}

qint32 temperatureValue(const RGBData& colour)
{
    return temperatureValue(Colour::temperature(colour));
}

void setAmplitude(Lkel& lkel, quint8 amplitude)
{
    lkel.setWord2((lkel.word2() & ~0xFFu) | amplitude);
}

void setDirection(Lkel& lkel, bool on)
{
    lkel.setFlags(quint8((lkel.getFlags() & ~0x01) | (on ? 0x01 : 0)));
}

void setInvert(Lkel& lkel, bool on)
{
    lkel.setFlags(quint8((lkel.getFlags() & ~0x02) | (on ? 0x02 : 0)));
}

void addPerChannel(Lkel lkel, const LookEmit& element, LookAccumulator& accumulator, bool withIntensity)
{
    const auto add = [&](int channel) {
        lkel.setParameterIndex(quint8(channel));
        accumulator.addLkel(lkel, element.duration);
    };
    if (withIntensity)
        add(PresetChannel::Intensity);
    if (mixesColour(*element.modelElement)) {
        add(PresetChannel::Cyan);
        add(PresetChannel::Magenta);
        add(PresetChannel::Yellow);
    }
    if (takesTemperature(*element.modelElement))
        add(PresetChannel::ColourTemperature);
}

void forEachChannel(const FixtureModelElement& element, const std::function<void(int, bool)>& channel)
{
    channel(PresetChannel::Intensity, false);
    if (mixesColour(element)) {
        const bool inverted = colourChannelsInverted(element);
        channel(PresetChannel::Cyan, inverted);
        channel(PresetChannel::Magenta, inverted);
        channel(PresetChannel::Yellow, inverted);
    }
    if (takesTemperature(element))
        channel(PresetChannel::ColourTemperature, false);
}

QImage pixelImage(int width, int height, const std::function<QColor(int, int)>& colourAt)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QColor colour = colourAt(x, y);
            if (colour.isValid())
                image.setPixelColor(x, y, colour);
        }
    return image;
}

} // namespace PatternLook
