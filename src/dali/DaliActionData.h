#pragma once
// One DALI command as the user programs it: interface (bus), address, command kind, fade time,
// dimming curve and the kind's own values, in a 14-byte value record. Trigger actions, inputs
// and conditions of the DALI kinds hold one; the engine turns it into bus traffic.
//
// Payload by kind (bytes 6-13):
//   0-6  byte 6: level, scene, standard command, sensor command, test type or unused value
//   7    x (6-7), y (8-9), level (10), red, green, blue (11-13) of the same colour
//   8    level (6), width (7: 0 = 8-bit value at 8, 1 = 32-bit kelvin value at 8-11)
//   9    red, green, blue, white, amber, level (6-11)
//   10   none (the fade field is the fade time to set)

#include "dali/DaliVocabulary.h"

#include <QtCore/QtGlobal>

class InStream;
class OutStream;

struct DaliActionData {
    qint16 interface = 0;  // -1 = none
    quint8 address = 0;    // DALI address byte; 255 = none
    quint8 kind = 0;       // Dali::TxCommand; 255 = none
    quint8 fade = 0;       // fade time code 0-15; 255 = not set
    quint8 curveByte = 0;  // Dali::DimmingCurve of the level
    quint8 payload[8] = {};

    // A new record is all zero, then cleared.
    DaliActionData();
    DaliActionData(const DaliActionData& other) = default;
    // Copies the header and only the payload bytes the source's kind uses; the target keeps
    // its other payload bytes (so a kind switched back finds its earlier values).
    DaliActionData& operator=(const DaliActionData& other);

    // Interface -1, address, kind and fade 255, curve 0 and byte 6 = 255; bytes 7-13 stay.
    void clear();

    quint8 level() const;
    quint16 x() const;
    quint16 y() const;
    quint8 temperature8() const;
    quint32 temperature32() const;
    quint8 temperatureWidth() const;
    quint8 red() const;
    quint8 green() const;
    quint8 blue() const;
    quint8 white() const;
    quint8 amber() const;
    quint8 curve() const { return curveByte; }

    void setLevel(quint8 value);
    void setXy(quint16 x, quint16 y);
    void setTemperature8(quint8 value);
    void setTemperature32(quint32 value);
    void setRed(quint8 value);
    void setGreen(quint8 value);
    void setBlue(quint8 value);
    void setWhite(quint8 value);
    void setAmber(quint8 value);
    void setCurve(quint8 value) { curveByte = value; }
    void setXyColour(quint16 x, quint16 y, quint8 level, quint8 red, quint8 green, quint8 blue);
    void setColourTemperature(quint8 level, quint32 value, quint8 width);
    void setRgbwaColour(quint8 red, quint8 green, quint8 blue, quint8 white, quint8 amber,
                        quint8 level);
    void setRgbwaFromRgb(quint8 red, quint8 green, quint8 blue, quint8 level, bool subtractWhite);

    // Equal headers and equal payload of the kind.
    bool operator==(const DaliActionData& other) const;

    // Stored form. Reading takes the record's stream version into account, including the three
    // older packed layouts (versions up to 254).
    void read(InStream& stream);
    void write(OutStream& stream) const;

    // The packed layouts of old streams: A (up to version 119), B (120-176), C (177-254).
    static DaliActionData fromLayoutA(quint32 word);
    static DaliActionData fromLayoutB(quint64 word);
    static DaliActionData fromLayoutC(quint32 word, quint64 value);
};
static_assert(sizeof(DaliActionData) == 14);

// amber = min(red, green) and white = min(red, green, blue) of the input; with subtractWhite
// the white share is then taken out of red, green and blue.
void splitRgbToRgbwa(quint8& red, quint8& green, quint8& blue, quint8& white, quint8& amber,
                     bool subtractWhite);
