#include "model/ModelNames.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cmath>
#include <iterator>

namespace {

QString tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

template <std::size_t N>
QString pick(const char* context, const char* const (&texts)[N], int index)
{
    if (index < 0 || index >= int(N))
        return tr(context, "Unknown");
    return tr(context, texts[index]);
}

// A list translated once; its last entry is "Unknown" and stands for every index outside it.
class FixedList {
public:
    template <std::size_t N>
    FixedList(const char* context, const char* const (&texts)[N])
    {
        for (const char* t : texts)
            m_texts << tr(context, t);
        m_texts << tr(context, "Unknown");
    }
    QString at(int index) const
    {
        if (index < 0 || index >= m_texts.size() - 1)
            return m_texts.last();
        return m_texts.at(index);
    }

private:
    QStringList m_texts;
};

} // namespace

QString dimmerCurveName(int index)
{
    static const char* const texts[] = {"Linear", "NonDim", "5% Preheat", "10% Preheat", "Accelerate",
                                        "Brake", "Damped", "Square Law"};
    return pick("Dimmer curve name", texts, index);
}

QString contentTargetName(qint8 index)
{
    const char* context = "Content Target name";
    switch (index) {
    case -1:
        return tr(context, "All Content Targets");
    case 0:
        return tr(context, "Primary");
    case 1:
        return tr(context, "Secondary");
    default:
        break;
    }
    if (index >= 2 && index <= 7)
        return tr(context, "Target %1").arg(index + 1);
    return tr(context, "Unknown");
}

QString elementShapeName(int index)
{
    static const char* const texts[] = {"Square", "Round"};
    return pick("Element shape name", texts, index);
}

QString spaceTypeName(int index)
{
    static const char* const texts[] = {"Dependent", "Independent", "Independent Except Off"};
    return pick("SpaceType name", texts, index);
}

QString functionKindName(int index)
{
    static const char* const texts[] = {"Intensity", "Position", "Colour", "Beam Image", "Beam Shape",
                                        "Media", "Control", "Calculated", "DALI"};
    static const FixedList list("Kind", texts);
    return list.at(index);
}

QString offsetStyleName(int index)
{
    static const char* const texts[] = {"None", "Spread", "Chaser", "Once", "Chaser-Once"};
    static const FixedList list("Offset Style", texts);
    return list.at(index);
}

QString crossfadePathName(int index)
{
    static const char* const texts[] = {"Default", "Linear", "Start", "End", "Braked", "Accelerated",
                                        "Damped", "Overshoot", "Col At Start", "Col At End",
                                        "Int At Start", "Int At End", "Colour First", "Intensity First"};
    static const FixedList list("XFade Path", texts);
    return list.at(index);
}

QString skewDirectionName(int index)
{
    static const char* const texts[] = {"Forwards", "Backwards", "In", "Out", "Shuffled"};
    static const FixedList list("Skew Direction", texts);
    return list.at(index);
}

QString skewTypeName(int index)
{
    static const char* const texts[] = {"None", "Snaps", "Individually", "Wave", "Spread", "Staggered",
                                        "Multispeed"};
    static const FixedList list("Skew Type", texts);
    return list.at(index);
}

QString skew2DTypeName(int index)
{
    static const char* const texts[] = {"None", "Wipe", "Iris Open", "Iris Close", "Radial Wipe (CW)",
                                        "Curtain Open", "Curtain Close", "Radial Wipe (CCW)"};
    static const FixedList list("2D Skew Type", texts);
    return list.at(index);
}

QString effectShapeName(int index)
{
    static const char* const texts[] = {"None", "Sine", "Cosine", "Square", "Triangle", "Ramp Up", "Ramp Down"};
    static const FixedList list("Effect shape name", texts);
    return list.at(index);
}

QString dviResolutionName(quint8 index)
{
    static const char* const texts[] = {"Auto", "1920x1080", "1600x1200", "1280x1024", "1440x900", "1024x768"};
    static const FixedList list("DVI Resolution String", texts);
    return list.at(index);
}

quint32 contentTargetColour(qint8 index)
{
    switch (index) {
    case -3:
        return 0xFF404040;
    case 0:
        return 0xFF0000FF;
    case 1:
        return 0xFFFF0000;
    case 2:
        return 0xFF00C641;
    case 3:
        return 0xFFFFDB00;
    case 4:
        return 0xFF00FFD4;
    case 5:
        return 0xFFFF7400;
    case 6:
        return 0xFF8B0034;
    case 7:
        return 0xFF8B5600;
    default:
        return 0;
    }
}

QString labelColourName(quint8 index)
{
    static const char* const texts[] = {"", "#e18383", "#edb283", "#f3dd75", "#80ca80", "#83c2c3", "#b47cb4"};
    if (index >= std::size(texts))
        return QString();
    return QString::fromLatin1(texts[index]);
}

void colourComponentIndex(ColourComponentRef& component)
{
    static const char* const names[] = {"red", "green", "blue", "amber", "white"};
    component.index = 5;
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (component.name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            component.index = i;
            return;
        }
    }
}

quint16 fourStepMask(int index)
{
    switch (index) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 16;
    default:
        return 0;
    }
}

namespace Music {

namespace {

// Eighths per bar and beats of a signature.
struct Grouping {
    int eighths;
    int beats;
};

Grouping grouping(TimeSignature s)
{
    const int v = s.beatsPerBar * 256 + s.beatUnit;
    if (v == 0x0708)
        return {7, 0};
    if (v == 0x0504)
        return {10, 5};
    if (v == 0x0304)
        return {6, 3};
    if (v < 0x0504)
        return {8, 4};
    if (v >= 0x0708)
        return {12, 4};
    return {6, 2};
}

} // namespace

BeatGrouping beatGrouping(TimeSignature signature)
{
    const Grouping g = grouping(signature);
    if (g.eighths == 7)
        return {0, 0, 7};
    return {quint8(g.beats), 1, quint8(g.eighths)};
}

QString barBeatText(double timeMs, double tempo, TimeSignature signature, int base)
{
    const Grouping g = grouping(signature);
    const double h = std::floor(timeMs / (30000.0 / tempo) * 4.0 + 0.5) * 0.25;
    if (signature.beatsPerBar != 0) {
        const double bar = std::floor(h / g.eighths);
        return QString::number(bar + base, 'g', 6) + QStringLiteral(" | ")
               + QString::number(signature.beatsPerBar * (h / g.eighths - bar) + base, 'f', 2);
    }
    const int eighthsPerBeat = g.beats != 0 ? g.eighths / g.beats : g.eighths;
    return QString::number(base + h / eighthsPerBeat, 'f', 2);
}

} // namespace Music
