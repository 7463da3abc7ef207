#pragma once
// The user-visible texts of the model's small enumerations, in one place so that every editor,
// report and model shows the same words, and a few value tables the same callers share. Every
// index outside a list gives that list's "Unknown".

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Translated on every call.
QString dimmerCurveName(int index);      // 0-7
QString contentTargetName(qint8 index);  // -1 to 7
QString elementShapeName(int index);     // 0-1
QString spaceTypeName(int index);        // 0-2

// Translated once, with the language active when first used.
QString functionKindName(int index);
QString offsetStyleName(int index);
QString crossfadePathName(int index);
QString skewDirectionName(int index);
QString skewTypeName(int index);
QString skew2DTypeName(int index);
QString effectShapeName(int index);
QString dviResolutionName(quint8 index);

// Outline colour (ARGB) of a content target; 0 (transparent) for -2, -1 and unknown indexes.
quint32 contentTargetColour(qint8 index);

// Label colour texts: 0 an empty text, 1-6 "#rrggbb", above 6 a null text.
QString labelColourName(quint8 index);

// A record that names a colour component and carries its index.
struct ColourComponentRef {
    QString name;
    int index = 5;
};
// Sets the index from the name, ignoring case: red 0, green 1, blue 2, amber 3, white 4, else 5.
void colourComponentIndex(ColourComponentRef& component);

// 0 -> 0, 1 -> 1, 2 -> 4, 3 -> 16, anything else 0.
quint16 fourStepMask(int index);

namespace Music {

struct TimeSignature {
    quint8 beatsPerBar = 4;
    quint8 beatUnit = 4;
};

struct BeatGrouping {
    quint8 beats = 4;
    quint8 regular = 1;
    quint8 eighthsPerBar = 8;
    friend bool operator==(const BeatGrouping&, const BeatGrouping&) = default;
};

BeatGrouping beatGrouping(TimeSignature signature);

// "bar | beat" of a time in milliseconds at a tempo in beats per minute, counted from base
// (1 for the one-based reading, 0 for the zero-based one).
QString barBeatText(double timeMs, double tempo, TimeSignature signature, int base);
inline QString barBeatTextOneBased(double timeMs, double tempo, TimeSignature signature)
{
    return barBeatText(timeMs, tempo, signature, 1);
}
inline QString barBeatTextZeroBased(double timeMs, double tempo, TimeSignature signature)
{
    return barBeatText(timeMs, tempo, signature, 0);
}

} // namespace Music
