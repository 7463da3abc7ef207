#pragma once
// The shared vocabulary of DALI (IEC 62386 parts 102 and 103): names of the command kinds and
// sub-commands, the standard fade-time and fade-rate tables, DALI address texts, the linear to
// DALI dimming-curve conversion, and helpers of the command send queue. Names are translated
// in the context "Dali".

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace Dali {

// The command kind of a DALI action (255 = none).
enum TxCommand : quint8 {
    DirectLevel = 0,
    RecallScene = 1,
    RelativeLevel = 2,
    LightSensor = 3,
    MotionSensor = 4,
    StartEmergencyTest = 5,
    StopEmergencyTest = 6,
    SetXyColour = 7,
    SetColourTemperature = 8,
    SetRgbwaColour = 9,
    Timing = 10,
    NoCommand = 255,
};

namespace Part102 {
// The first nine commands of IEC 62386-102.
enum StandardCommand : quint8 {
    Off = 0,
    FadeUp = 1,
    FadeDown = 2,
    StepUp = 3,
    StepDown = 4,
    StepToMax = 5,
    StepToMin = 6,
    StepDownAndOff = 7,
    StepUpAndOn = 8,
};

// Stored DALI address byte: bits 7-6 the type, bits 5-0 the short address or group. Callers may
// pass bit 8 (AnyFlag) meaning any ballast or group rather than a particular one.
using Address = quint8;
} // namespace Part102

enum AddressType : quint8 {
    NoAddress = 0,
    ShortAddress = 1,
    GroupAddress = 2,
    BroadcastAddress = 3,
};

constexpr int AnyFlag = 0x100;
constexpr quint16 NoVariable = 0xFFFF;

enum DimmingCurve : quint8 {
    NativeCurve = 0,
    LinearCurve = 1,
};

// The 4-bit fade time code of IEC 62386-102 (0-15).
using FadeTime = quint8;

inline AddressType addressType(int address) { return AddressType((address >> 6) & 3); }

} // namespace Dali

QString daliTxCommandName(quint8 kind);
QString daliStandardCommandName(quint8 command);
QString daliLightSensorCommandName(quint8 command);
QString daliMotionCommandName(quint8 event);
QString daliMotionSensorCommandName(quint8 command);
QString daliDimmingCurveName(int curve);

// DALI-2 event and feedback words; "Unknown" for codes outside the tables ("???" for feedback).
QString daliButtonEventName(quint16 event);
QString daliMovementEventName(quint16 event);
QString daliOccupancyEventName(quint16 event);
QString daliSourceKindName(qint32 kind);
QString daliFeedbackCommandName(quint8 command);

// Seconds / steps per second of fade code 1-15; 0 for any other code.
float daliFadeTimeSeconds(int code);
float daliFadeRate(int code);
// The largest code whose fade time does not exceed the duration (hundredths of a second).
quint8 daliFadeTimeCode(int centiseconds);

// Fills the lowest "%n" of text with the address ("address 6", "group 15", "all ballasts",
// "any address", "group from variable 5"); an address of type 0 leaves the text alone.
QString& daliAddressText(QString& text, int address, quint16 variable = Dali::NoVariable);

// A 0-255 level on the given curve to a DALI arc power level 0-254.
quint8 daliApplyDimmingCurve(quint8 level, int curve);

// The fade byte queued with each DALI command: value (255 stored as 16) and a flag in bit 6.
quint8 daliPackFadeByte(quint8 value, bool flag);
// Returns the low six bits; value reads 16 back as 255.
quint8 daliUnpackFadeByte(quint8 packed, quint8& value, bool& flag);

struct DaliQueueKey {
    qint32 first = 0;
    quint8 second = 0;
    quint8 kind = Dali::NoCommand;

    bool operator<(const DaliQueueKey& other) const;
    bool operator==(const DaliQueueKey&) const = default;
};

// Milliseconds a queued command takes on the bus, to time the next batch.
qint32 daliCommandSendTime(const DaliQueueKey& key);
