#include "programming/presets/looks/LookEmitting.h"

#include "programming/presets/LookAccumulator.h"

#include "model/fixtures/FixtureModel.h"
#include "programming/ContourParameters.h"
#include "programming/TimelineFragment.h"

#include <QtGui/QPainter>

#include <cmath>

namespace LookEmitting {

bool mixesColour(const FixtureModelElement& element)
{
    return element.hasFlag(FixtureModelElement::ColourMixFlag) || element.hasFlag(FixtureModelElement::VirtualFunctionFlag);
}

bool takesColourTemperature(const FixtureModelElement& element)
{
    return element.hasFunction(PresetChannel::ColourTemperature)
           || element.hasFlag(FixtureModelElement::WarmCoolWhiteFlag);
}

qint32 truncated(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return qint32(std::trunc(value));
}

qint32 elementMode(const TimelineFragment& fragment)
{
    return fragment.getTimelineEl().path;
}

qint32 durationMs(const TimelineFragment& fragment)
{
    return fragment.end() - fragment.start();
}

qint32 phaseOffset(qint32 cycle, quint32 phaseShift)
{
    // In 64 bits, wrapped to 32 like the stored fields: a huge cycle cannot overflow.
    return qint32(quint32(qint64(cycle) - qint64(phaseShift) * cycle / 360));
}

Lkel startLkel(const LookEmit& element, qint32 mode)
{
    Lkel lkel;
    lkel.setElementIndex(quint16(element.elementId));
    lkel.setOrderRank(quint32(element.targetNumber) & 0xFFF);
    lkel.setFadeTime(element.fade);
    lkel.setDelayTime(element.delay);
    lkel.setPath(quint8(mode & 0xF));
    return lkel;
}

void raiseFlags(Lkel& lkel, quint8 flags)
{
    lkel.setFlags(quint8(lkel.getFlags() | flags));
}

void addColourPair(Lkel lkel, const std::array<ChannelPair, PresetChannel::Count>& channels, const LookEmit& element,
                   LookAccumulator& accumulator, bool colourFlag)
{
    const FixtureModelElement& model = *element.modelElement;
    const auto add = [&](int channel, bool inverted) {
        const ChannelPair& c = channels[std::size_t(channel)];
        setLkelColourChannel(lkel, channel, c.start, c.difference, c.falling, model, inverted);
        accumulator.addLkel(lkel, element.duration);
    };
    add(PresetChannel::Intensity, false);
    if (mixesColour(model)) {
        if (colourFlag)
            raiseFlags(lkel, ColourChannelFlag);
        const bool inverted = colourChannelsInverted(model);
        add(PresetChannel::Cyan, inverted);
        add(PresetChannel::Magenta, inverted);
        add(PresetChannel::Yellow, inverted);
    }
    if (takesColourTemperature(model)) {
        if (colourFlag)
            raiseFlags(lkel, ColourChannelFlag);
        add(PresetChannel::ColourTemperature, false);
    }
}

void addStaticLevels(Lkel lkel, const std::array<qint32, PresetChannel::Count>& values, const LookEmit& element,
                     LookAccumulator& accumulator)
{
    const FixtureModelElement& model = *element.modelElement;
    const auto add = [&](int channel) {
        lkel.setParameterIndex(quint8(channel));
        lkel.setTarget(model.defaultRangeValue(quint32(channel), quint32(std::max(values[std::size_t(channel)], 0))));
        accumulator.addLkel(lkel, element.duration);
    };
    add(PresetChannel::Intensity);
    if (mixesColour(model)) {
        add(PresetChannel::Cyan);
        add(PresetChannel::Magenta);
        add(PresetChannel::Yellow);
    }
    if (takesColourTemperature(model))
        add(PresetChannel::ColourTemperature);
}

std::optional<PulseState> preparePulse(const TimelineFragment& fragment, const PulseSource& source, ShapeFamily family,
                                       const char* preset)
{
    if (source.top.alpha == 0 && source.base.alpha == 0)
        return std::nullopt;
    const std::optional<ShapeTable> table = shapeTableForBuild(family, source.shape, preset);
    if (!table)
        return std::nullopt;
    PulseState s;
    s.mode = elementMode(fragment);
    s.cycle = cycleTicks(source.loop.byPeriod, qint32(source.loop.periodOrCount), durationMs(fragment));
    s.phaseOffset = phaseOffset(s.cycle, source.phaseShift);
    s.table = *table;
    s.backwards = source.backwards;
    s.invertPulse = source.invertPulse;
    s.channels = colourPairChannels(source.top, source.base);
    return s;
}

void addPulse(const PulseState& state, qint32 offset, const LookEmit& element, LookAccumulator& accumulator)
{
    Lkel lkel = startLkel(element, state.mode);
    lkel.setType(state.channels[PresetChannel::Intensity].difference == -1 ? LKEL_TRANSPARENCY : LKEL_VALUE);
    lkel.setFxTable(state.table.table);
    if (state.table.invert)
        raiseFlags(lkel, InvertFlag);
    lkel.setValues(state.cycle, offset, state.pulseTicks);
    if (state.invertPulse)
        raiseFlags(lkel, InvertPulseFlag);
    addColourPair(lkel, state.channels, element, accumulator);
}

QImage colourPairImage(const RGBData& base, const RGBData& top, const ContourParameters& contour, int profile,
                       int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintColourPairPreview(base, top, contour, profile, painter, width, height);
    return image;
}

} // namespace LookEmitting
