#include "programming/presets/ElementTexts.h"

#include "programming/ContentRecords.h"
#include "programming/StaticPresetRecords.h"
#include "programming/Timeline.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetParameterText.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <charconv>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("QObject", text); }

// The shortest decimal that reads back as the same double.
QString shortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString seconds(qint64 milliseconds) { return shortest(double(milliseconds) / 1000.0); }

QString yesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString timing(const RecordFields::LoopPair& loop) { return PresetSummary::timing(loop.byPeriod, loop.periodOrCount); }

QString offsetStyleName(quint32 style)
{
    static const char* const names[] = {QT_TRANSLATE_NOOP("QObject", "None"), QT_TRANSLATE_NOOP("QObject", "Spread"),
                                        QT_TRANSLATE_NOOP("QObject", "Chaser"), QT_TRANSLATE_NOOP("QObject", "Once"),
                                        QT_TRANSLATE_NOOP("QObject", "Chaser-Once")};
    return style < std::size(names) ? tr(names[style]) : QStringLiteral("???");
}

QString shapeName(quint32 shape)
{
    static const char* const names[] = {QT_TRANSLATE_NOOP("QObject", "None"),      QT_TRANSLATE_NOOP("QObject", "Sine"),
                                        QT_TRANSLATE_NOOP("QObject", "Cosine"),    QT_TRANSLATE_NOOP("QObject", "Square"),
                                        QT_TRANSLATE_NOOP("QObject", "Triangle"),  QT_TRANSLATE_NOOP("QObject", "Ramp Up"),
                                        QT_TRANSLATE_NOOP("QObject", "Ramp Down")};
    return shape < std::size(names) ? tr(names[shape]) : QStringLiteral("???");
}

QString percentOf16(quint32 position) { return QString::number(quint64(position) * 100 / 65535); }

QString gradientText(const ColourFanParameters& p)
{
    QString text;
    for (const auto& [position, point] : p.gradient.points())
        text += tr("(%1,%2,%3) at %4%, ")
                    .arg(QString::number(point.colour.red), QString::number(point.colour.green),
                         QString::number(point.colour.blue), percentOf16(position));
    return text + tr("Buddy %1, Repeat %2").arg(QString::number(p.buddy), PresetSummary::repeat(p.repeat));
}

QString randomText(const RandomColourParameters& p)
{
    QString text = tr("%1, Steps %2, Fade %3s, Offset Style %4")
                       .arg(timing(p.loop), QString::number(p.steps), seconds(p.fade), offsetStyleName(p.offsetStyle));
    if (p.offsetStyle == 1) {
        text += tr(", Buddy %1, Repeat %2").arg(QString::number(p.buddy), PresetSummary::repeat(p.repeat));
        if (p.reverse)
            text += PresetSummary::reverseDirection();
    }
    return text + tr(", Seed %1").arg(p.seed);
}

QString rainbowText(const RainbowParameters& p)
{
    const RGBData& c = p.startColour;
    QString text = tr("Start Colour (%1,%2,%3), %4, Offset Style %5")
                       .arg(QString::number(c.red), QString::number(c.green), QString::number(c.blue), timing(p.loop),
                            offsetStyleName(p.offsetStyle));
    if (p.offsetStyle == 1) {
        text += tr(", Scale %1, Buddy %2, Repeat %3")
                    .arg(shortest(double(p.scale) / 65536.0), QString::number(p.buddy), PresetSummary::repeat(p.repeat));
        if (p.reverseDirection)
            text += PresetSummary::reverseDirection();
    }
    if (p.reverseColour)
        text += tr(", Reverse Colour");
    return text;
}

QString strobeText(const StrobeParameters& p)
{
    const RGBData& c = p.colour;
    QString text = tr("Colour (%1,%2,%3), Period %4s, Duration %5s")
                       .arg(QString::number(c.red), QString::number(c.green), QString::number(c.blue), seconds(p.period),
                            seconds(p.duration));
    if (p.transparent)
        text += tr(", Transparent");
    return text;
}

QString sparkleText(const SparkleParameters& p)
{
    QString text = tr("Background Colour (%1), Spark Colour (%2), Period %3s")
                       .arg(PresetSummary::colour(p.baseColour), PresetSummary::colour(p.sparkColour), seconds(p.period));
    if (p.density != 0)
        text += tr(", Density %1%").arg((quint64(p.density) * 100 + 32768) / 65536);
    return text;
}

QString chaseText(const ColourChaseParameters& p)
{
    QString text;
    int step = 1;
    for (const RGBData& c : p.steps)
        text += tr("Step %1 (%2,%3,%4), ")
                    .arg(QString::number(step++), QString::number(c.red), QString::number(c.green), QString::number(c.blue));
    text += tr("%1, Fade %2s, Offset Style %3, Buddy %4, Repeat %5")
                .arg(timing(p.loop), seconds(p.fade), offsetStyleName(p.offsetStyle), QString::number(p.buddy),
                     PresetSummary::repeat(p.repeat));
    if (p.direction == 2)
        text += PresetSummary::bounce();
    else if (p.direction == 1)
        text += PresetSummary::backwards();
    return text;
}

QString waveText(const ColourOnColourParameters& p)
{
    QString text = tr("Background Colour (%1), Top Colour (%2)")
                       .arg(PresetSummary::colour(p.baseColour), PresetSummary::colour(p.topColour));
    text += tr(", %1, Buddy %2, Repeat %3, Offset Style %4, Shape %5, Pulse Width %6%, Phase Shift %7")
                .arg(timing(p.loop), QString::number(p.buddy), PresetSummary::repeat(p.repeat),
                     offsetStyleName(p.offsetStyle), shapeName(p.shape), QString::number(p.pulseWidth),
                     QString::number(p.phase));
    if (p.reverse)
        text += tr(", Reverse");
    if (p.invertPulse)
        text += PresetSummary::invertPulse();
    return text;
}

// The effect tail of White and Colour.
QString effectTail(const ColourParameters& p)
{
    if (p.effectShape == 0)
        return {};
    QString text = tr(", %1, Base %2, Size %3, Offset Style %4")
                       .arg(timing(p.loop), QString::number(p.effectBase), QString::number(p.effectSize),
                            offsetStyleName(p.offsetStyle));
    if (p.offsetStyle != 0) {
        text += tr(", Buddy %1, Repeat %2").arg(QString::number(p.buddy), PresetSummary::repeat(p.repeat));
        if (p.reverse)
            text += tr(", Reverse");
    }
    return text;
}

QString whiteText(const ColourParameters& p)
{
    const quint32 byte = std::max({p.colour.red, p.colour.green, p.colour.blue});
    const quint32 fraction = (byte * 65536 + 128) / 255;
    const quint32 level = quint32(quint64(fraction) * 255 / 65536);
    return tr("Level %1, Temperature %2, Effect %3")
               .arg(QString::number(level), QString::number(p.colour.temperature()), shapeName(p.effectShape))
           + effectTail(p);
}

QString colourText(const ColourParameters& p)
{
    const RGBData& c = p.colour;
    return tr("Colour (%1,%2,%3), Effect %4")
               .arg(QString::number(c.red), QString::number(c.green), QString::number(c.blue), shapeName(p.effectShape))
           + effectTail(p);
}

QString flickerText(const FlickerParameters& p)
{
    QString text = tr("Period %1s, Seed %2, %3, Sub %4, First %5, Second %6, Third %7")
                       .arg(seconds(p.period), QString::number(p.seed),
                            p.uniform == 1 ? tr("Uniform") : tr("Non-uniform"), QString::number(p.sub),
                            QString::number(p.first), QString::number(p.second), QString::number(p.third));
    for (const auto& [key, point] : p.gradient.points())
        text += tr(", (%1,%2,%3) at %4%")
                    .arg(QString::number(point.colour.red), QString::number(point.colour.green),
                         QString::number(point.colour.blue), percentOf16(key));
    return text;
}

QString hueFadeText(const HueFadeParameters& p)
{
    const RGBData& s = p.startColour;
    const RGBData& e = p.endColour;
    QString text = tr("Start Colour (%1,%2,%3), End Colour (%4,%5,%6)")
                       .arg(QString::number(s.red), QString::number(s.green), QString::number(s.blue),
                            QString::number(e.red), QString::number(e.green), QString::number(e.blue));
    if (p.reverse)
        text += tr(", Reverse");
    return text;
}

QString starfieldText(const StarfieldParameters& p)
{
    const RGBData& a = p.spaceColour;
    const RGBData& b = p.starColour;
    return tr("Space Colour (%1,%2,%3), Star Colour (%4,%5,%6), Space Transparent %7, Opacity %8, Speed %9, "
              "Star Count %10, Seed %11")
        .arg(QString::number(a.red), QString::number(a.green), QString::number(a.blue), QString::number(b.red),
             QString::number(b.green), QString::number(b.blue), yesNo(p.spaceTransparent), shortest(double(p.opacity)),
             QString::number((21000 - qint32(p.speed)) / 1000))
        .arg(QString::number(p.starCount), QString::number(p.seed));
}

// Fireflies and Nebula differ in the word of their count only.
QString firefliesText(const FirefliesParameters& p, bool nebula)
{
    const RGBData& s = p.startColour;
    const RGBData& e = p.endColour;
    const RGBData& b = p.backgroundColour;
    const QString text =
        nebula ? tr("Start Colour (%1,%2,%3), End Colour (%4,%5,%6), Background Colour (%7,%8,%9), "
                    "Background Transparent %10, %11, Opacity %12, Speed %13, Duration %14, Particle Count %15, Seed %16")
               : tr("Start Colour (%1,%2,%3), End Colour (%4,%5,%6), Background Colour (%7,%8,%9), "
                    "Background Transparent %10, %11, Opacity %12, Speed %13, Duration %14, Fly Count %15, Seed %16");
    return text
        .arg(QString::number(s.red), QString::number(s.green), QString::number(s.blue), QString::number(e.red),
             QString::number(e.green), QString::number(e.blue), QString::number(b.red), QString::number(b.green),
             QString::number(b.blue))
        .arg(yesNo(p.transparent), timing(p.loop), shortest(double(p.opacity)), shortest(double(p.speed)),
             QString::number(p.duration), QString::number(p.count), QString::number(p.seed));
}

QString bubblesText(const BubblesParameters& p)
{
    const RGBData& b = p.backgroundColour;
    return tr("Background Colour (%1,%2,%3), Background Transparent %4, %5, Opacity %6, Speed %7, Duration %8, "
              "Particle Count %9, Seed %10")
        .arg(QString::number(b.red), QString::number(b.green), QString::number(b.blue), yesNo(p.transparent),
             timing(p.loop), shortest(double(p.opacity)), shortest(double(p.speed)), QString::number(p.duration),
             QString::number(p.bubbleCount))
        .arg(QString::number(p.seed));
}

template <class R, class F>
QString withRecord(const TimelineElParameters& p, F text)
{
    const R* record = p.record<R>();
    return record ? text(*record) : QString();
}

} // namespace

QString timelineElementText(const TimelineElParameters& p)
{
    switch (p.type()) {
    case 1:
        return withRecord<ColourFanParameters>(p, gradientText);
    case 2:
        return withRecord<RandomColourParameters>(p, randomText);
    case 3:
        return withRecord<RainbowParameters>(p, rainbowText);
    case 4:
        return withRecord<StrobeParameters>(p, strobeText);
    case 5:
        return withRecord<SparkleParameters>(p, sparkleText);
    case 6:
        return withRecord<ColourChaseParameters>(p, chaseText);
    case 7:
        return withRecord<ColourOnColourParameters>(p, waveText);
    case 8:
        return withRecord<ColourParameters>(p, whiteText);
    case 9:
        return withRecord<FlickerParameters>(p, flickerText);
    case 10:
        return withRecord<HueFadeParameters>(p, hueFadeText);
    case 11:
        return withRecord<ColourParameters>(p, colourText);
    case 100:
        return withRecord<SceneParameters>(p, [](const SceneParameters& s) { return sceneDisplayName(s.scene, true); });
    case 203:
        return withRecord<StarfieldParameters>(p, starfieldText);
    case 206:
        return withRecord<Script2DParameters>(p, [](const Script2DParameters& s) {
            return tr("Preset \"%1\"").arg(customPresetDisplayName(s.customPreset));
        });
    case 210:
        return tr("Whoosh!");
    case 211:
        return withRecord<FirefliesParameters>(p, [](const FirefliesParameters& f) { return firefliesText(f, false); });
    case 212:
        return withRecord<NebulaParameters>(p, [](const NebulaParameters& f) { return firefliesText(f, true); });
    case 213:
        return withRecord<BubblesParameters>(p, bubblesText);
    default:
        // The preset modules that write their own summary.
        return presetParameterText(p).value_or(QString());
    }
}

QString timelineElementTextById(quint32 timelineId, int elementIndex)
{
    const auto timeline = Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, timelineId));
    if (!timeline)
        return {};
    return timelineElementText(timeline->getElement(elementIndex).parameters);
}
