#include "programming/ContentRecords.h"

#include "programming/StaticPresetRecords.h"

using namespace RecordFields;

namespace {

constexpr quint16 Mixed16 = 0xFFFF;
constexpr quint32 Mixed32 = 0xFFFFFFFF;

} // namespace

// ---------------------------------------------------------------------------------------------
// Type 100

void SceneParameters::read(InStream& in)
{
    in >> scene;
}

void SceneParameters::write(OutStream& out) const
{
    out << scene;
}

// ---------------------------------------------------------------------------------------------
// Type 200

void MediaParameters::read(InStream& in)
{
    const quint16 v = in.version();
    in >> mediaClip;
    loop.read(in);
    in >> start >> end >> direction >> temperature >> flip >> mirror;
    cropLeft = cropRight = cropTop = cropBottom = 0;
    blackLevel = 0;
    audioCategory = 0;
    if (v >= 105 && v <= 108) {
        quint32 dropped = 0;
        in >> cropLeft >> cropTop >> dropped >> dropped;
    } else if (v >= 109) {
        in >> cropLeft >> cropRight >> cropTop >> cropBottom;
    }
    if (v >= 120)
        in >> blackLevel;
    if (v >= 183)
        in >> audioCategory;
    if (v <= 198 && audioCategory == 2)
        audioCategory = 0;
}

void MediaParameters::write(OutStream& out) const
{
    out << mediaClip;
    loop.write(out);
    out << start << end << direction << temperature << flip << mirror << cropLeft << cropRight << cropTop
        << cropBottom << blackLevel << audioCategory;
}

bool MediaParameters::operator==(const MediaParameters& o) const
{
    return mediaClip == o.mediaClip && loop == o.loop && start == o.start && end == o.end
        && direction == o.direction && temperature == o.temperature && flip == o.flip && mirror == o.mirror
        && cropLeft == o.cropLeft && cropRight == o.cropRight && cropTop == o.cropTop
        && cropBottom == o.cropBottom && blackLevel == o.blackLevel && audioCategory == o.audioCategory;
}

void MediaParameters::mergeMixed(const MediaParameters& o)
{
    merge(mediaClip, o.mediaClip, Mixed32);
    loop.mergeMixed(o.loop);
    merge(start, o.start, MixedTime);
    merge(end, o.end, MixedTime);
    merge(direction, o.direction, quint8(3));
    merge(temperature, o.temperature, Mixed16);
    merge(flip, o.flip, quint8(2));
    merge(mirror, o.mirror, quint8(2));
    merge(cropLeft, o.cropLeft, Mixed32);
    merge(cropRight, o.cropRight, Mixed32);
    merge(cropTop, o.cropTop, Mixed32);
    merge(cropBottom, o.cropBottom, Mixed32);
    merge(blackLevel, o.blackLevel, Mixed16);
    merge(audioCategory, o.audioCategory, quint8(255));
}

void MediaParameters::applyEdited(const MediaParameters& e)
{
    apply(mediaClip, e.mediaClip, Mixed32);
    loop.applyEdited(e.loop);
    applyStartEnd(start, end, e.start, e.end);
    apply(direction, e.direction, quint8(3));
    apply(temperature, e.temperature, Mixed16);
    apply(flip, e.flip, quint8(2));
    apply(mirror, e.mirror, quint8(2));
    apply(cropLeft, e.cropLeft, Mixed32);
    apply(cropRight, e.cropRight, Mixed32);
    apply(cropTop, e.cropTop, Mixed32);
    apply(cropBottom, e.cropBottom, Mixed32);
    apply(blackLevel, e.blackLevel, Mixed16);
    apply(audioCategory, e.audioCategory, quint8(255));
}

bool MediaParameters::contentDiffers(const MediaParameters& o) const
{
    return mediaClip != o.mediaClip || start != o.start || end != o.end || flip != o.flip || mirror != o.mirror
        || cropLeft != o.cropLeft || cropRight != o.cropRight || cropTop != o.cropTop || cropBottom != o.cropBottom
        || blackLevel != o.blackLevel;
}

// ---------------------------------------------------------------------------------------------
// Type 205

void LiveVideoParameters::read(InStream& in)
{
    const quint16 v = in.version();
    in >> xOffset >> yOffset;
    cropLeft = cropRight = cropTop = cropBottom = 0;
    blackLevel = 0;
    if (v >= 123)
        in >> cropLeft >> cropRight >> cropTop >> cropBottom;
    if (v >= 120)
        in >> blackLevel;
}

void LiveVideoParameters::write(OutStream& out) const
{
    out << xOffset << yOffset << cropLeft << cropRight << cropTop << cropBottom << blackLevel;
}

bool LiveVideoParameters::operator==(const LiveVideoParameters& o) const
{
    return xOffset == o.xOffset && yOffset == o.yOffset && cropLeft == o.cropLeft && cropRight == o.cropRight
        && cropTop == o.cropTop && cropBottom == o.cropBottom && blackLevel == o.blackLevel;
}

void LiveVideoParameters::mergeMixed(const LiveVideoParameters& o)
{
    merge(xOffset, o.xOffset, Mixed16);
    merge(yOffset, o.yOffset, Mixed16);
    merge(cropLeft, o.cropLeft, Mixed32);
    merge(cropRight, o.cropRight, Mixed32);
    merge(cropTop, o.cropTop, Mixed32);
    merge(cropBottom, o.cropBottom, Mixed32);
    merge(blackLevel, o.blackLevel, Mixed16);
}

void LiveVideoParameters::applyEdited(const LiveVideoParameters& e)
{
    apply(xOffset, e.xOffset, Mixed16);
    apply(yOffset, e.yOffset, Mixed16);
    apply(cropLeft, e.cropLeft, Mixed32);
    apply(cropRight, e.cropRight, Mixed32);
    apply(cropTop, e.cropTop, Mixed32);
    apply(cropBottom, e.cropBottom, Mixed32);
    apply(blackLevel, e.blackLevel, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 206

void Script2DParameters::read(InStream& in)
{
    in >> customPreset;
    loop.read(in);
    properties = CustomPreset::Properties();
    Model::readRecord(in, properties);
}

void Script2DParameters::write(OutStream& out) const
{
    out << customPreset;
    loop.write(out);
    Model::writeRecord(out, properties);
}

bool Script2DParameters::operator==(const Script2DParameters& o) const
{
    return !properties.differs(o.properties) && customPreset == o.customPreset && loop == o.loop;
}

void Script2DParameters::mergeMixed(const Script2DParameters& o)
{
    loop.mergeMixed(o.loop);
    if (customPreset == o.customPreset)
        properties.mergeUniform(o.properties);
    else
        properties.clear();
    merge(customPreset, o.customPreset, Mixed32);
}

void Script2DParameters::applyEdited(const Script2DParameters& e)
{
    loop.applyEdited(e.loop);
    apply(customPreset, e.customPreset, Mixed32);
    CustomPreset::Properties::applyUniform(properties, e.properties);
}

bool Script2DParameters::contentDiffers(const Script2DParameters& o) const
{
    return !(loop == o.loop) || properties.differs(o.properties);
}

// ---------------------------------------------------------------------------------------------
// DALI

void DaliLevelParameters::read(InStream& in)
{
    in >> level >> timing;
}

void DaliLevelParameters::write(OutStream& out) const
{
    out << level << timing;
}

void DaliLevelParameters::mergeMixed(const DaliLevelParameters& o)
{
    merge(level, o.level, quint8(255));
    merge(timing, o.timing, DaliTimingMixed);
}

void DaliLevelParameters::applyEdited(const DaliLevelParameters& e)
{
    apply(level, e.level, quint8(255));
    apply(timing, e.timing, DaliTimingMixed);
}

void DaliSceneParameters::read(InStream& in)
{
    in >> scene >> timing;
}

void DaliSceneParameters::write(OutStream& out) const
{
    out << scene << timing;
}

void DaliSceneParameters::mergeMixed(const DaliSceneParameters& o)
{
    merge(scene, o.scene, quint8(255));
    merge(timing, o.timing, DaliTimingMixed);
}

void DaliSceneParameters::applyEdited(const DaliSceneParameters& e)
{
    apply(scene, e.scene, quint8(255));
    apply(timing, e.timing, DaliTimingMixed);
}

void DaliRgbParameters::read(InStream& in)
{
    colour.read(in);
    in >> timing;
}

void DaliRgbParameters::write(OutStream& out) const
{
    colour.write(out);
    out << timing;
}

void DaliRgbParameters::mergeMixed(const DaliRgbParameters& o)
{
    // The colour is chosen whole; the mixed colour is the default colour without its alpha.
    if (!(colour == o.colour))
        colour = RGBData();
    merge(timing, o.timing, DaliTimingMixed);
}

void DaliRgbParameters::applyEdited(const DaliRgbParameters& e)
{
    if (!(e.colour == RGBData()) && !(e.colour == colour))
        colour = e.colour;
    apply(timing, e.timing, DaliTimingMixed);
}

void DaliColourTemperatureParameters::read(InStream& in)
{
    in >> level;
    if (in.version() <= 304) {
        quint8 narrow = 0;
        in >> narrow;
        colourTemperature = narrow;
    } else {
        in >> colourTemperature;
    }
    in >> timing;
}

void DaliColourTemperatureParameters::write(OutStream& out) const
{
    out << level << colourTemperature << timing;
}

void DaliColourTemperatureParameters::mergeMixed(const DaliColourTemperatureParameters& o)
{
    merge(level, o.level, quint8(255));
    merge(colourTemperature, o.colourTemperature, quint16(256));
    merge(timing, o.timing, DaliTimingMixed);
}

void DaliColourTemperatureParameters::applyEdited(const DaliColourTemperatureParameters& e)
{
    apply(level, e.level, quint8(255));
    apply(colourTemperature, e.colourTemperature, quint16(256));
    apply(timing, e.timing, DaliTimingMixed);
}

// ---------------------------------------------------------------------------------------------
// Type 208

void DynamicTextParameters::read(InStream& in)
{
    const quint16 v = in.version();
    if (v <= 102) {
        quint8 transparentBase = 0;
        in >> transparentBase;
        const RGBData first = legacyColour(in, 0);
        baseColour = first;
        textColour = first;
        if (transparentBase != 0) {
            baseColour.alpha = 0;
            Colour::setMask(baseColour, quint8(Colour::mask(baseColour) | 0x08));
        } else {
            textColour.red = textColour.green = textColour.blue = textColour.alpha = 0;
            Colour::setMask(textColour, quint8(Colour::mask(textColour) | 0x0F));
        }
    } else {
        readColour(in, baseColour, 0);
        readColour(in, textColour, 1);
    }
    loop.read(in);
    in >> textSlot;
    text = DynamicText();
    Model::readRecord(in, text);
    properties = TextProperties();
    Model::readRecord(in, properties);
}

void DynamicTextParameters::write(OutStream& out) const
{
    baseColour.write(out);
    textColour.write(out);
    loop.write(out);
    out << textSlot;
    Model::writeRecord(out, text);
    Model::writeRecord(out, properties);
}

bool DynamicTextParameters::operator==(const DynamicTextParameters& o) const
{
    return baseColour == o.baseColour && textColour == o.textColour && loop == o.loop && textSlot == o.textSlot
        && text == o.text && properties == o.properties;
}

void DynamicTextParameters::mergeMixed(const DynamicTextParameters& o)
{
    mergeColour(baseColour, o.baseColour);
    mergeColour(textColour, o.textColour);
    if (!text.isMixed() && !(text == o.text))
        text.setMixed();
    loop.mergeMixed(o.loop);
    properties.mergeMixed(o.properties);
    // Every element keeps its own slot in the timeline's slot table.
    textSlot = 0xFFFF;
}

void DynamicTextParameters::applyEdited(const DynamicTextParameters& e)
{
    applyColour(baseColour, e.baseColour);
    applyColour(textColour, e.textColour);
    if (!e.text.isMixed() && !(e.text == text))
        text = e.text;
    loop.applyEdited(e.loop);
    apply(textSlot, e.textSlot, Mixed16);
    properties.applyEdited(e.properties);
}
