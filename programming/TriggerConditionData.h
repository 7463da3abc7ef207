#pragma once
// A test attached to a trigger: one of 23 condition types and its parameters. The engine
// evaluates a trigger's conditions on the trigger's condition controller.

#include "programming/DateTimeMask.h"
#include "programming/IoModuleRecord.h"
#include "programming/SerialString.h"

#include "dali/DaliActionData.h"
#include "model/RemoteDevice.h"

#include <QtCore/QString>

#include <optional>

class TriggerConditionData {
public:
    enum Type : qint32 {
        TimelineRunning = 0, TimelineOnstage, RealTime, Astronomical, Lunar, Script, DigitalInput, DigitalWord,
        AnalogInput, DmxInput, RemoteDeviceOnline, Button, EdmxPassThroughDetected, DaliBusPower,
        DaliBallastErrors, SceneOnstage, IoModule, LiveVideoSignal, OutputEnabled, DmxInputDetected,
        RemoteSiteDisconnected, TouchButtonPressed, ControllerOnline,
        NoType = 23
    };

    struct Parameters {
        // 0, 1 (timeline) and 15 (scene); 5 (script); 22 (controller number); 12 (bus).
        struct Object {
            qint32 id = -1;
            qint32 playbackGroup = -1;
            bool includeHoldingAtEnd = false;
            bool includePaused = false;
            quint32 bus = 0;
            quint16 busVariable = 0xFFFF;
        };
        // 2, 3, 4.
        struct Time {
            qint32 realTimeOperator = 1;    // 0 before, 1 after, 2 at
            qint32 fromEvent = 0;
            qint32 toEvent = 1;
            // Per from/to: hour and minute of event 2 (fixed time), else the offset in minutes.
            quint8 hour[2] = {0, 0};
            quint8 minute[2] = {0, 0};
            qint16 offset[2] = {0, 0};
        };
        // 6-9, 11.
        struct Input {
            quint8 number = 255;             // input, button
            qint32 state = 0;                // DigitalState, ButtonEvent
            quint8 bits = 0;                 // 7
            quint8 anyMask = 0xFF;           // 7
            quint8 captureMask = 0xFF;       // 7
            quint8 minimum = 0;
            quint8 maximum = 100;
            quint16 channel = 0;             // 9
            quint8 port = 0;                 // 9
        };
        // 13, 14.
        struct Dali {
            qint32 interface = -1;           // 13
            quint8 powerState = 2;           // 13
            DaliActionData address;          // 14: interface and address
            quint16 addressVariable = 0xFFFF;
            quint8 errors = 0;
            bool emergency = true;
        };

        Object object;
        Time time;
        Input input;
        Dali dali;
        quint16 outputProtocol = 1;          // 18
    };

    qint32 type() const { return m_type; }
    // The IO-module record exists exactly while the type is IoModule.
    void setType(qint32 type);

    const IoModuleRecord* ioModuleRecord() const { return m_ioModule ? &*m_ioModule : nullptr; }
    IoModuleRecord* ioModuleRecord() { return m_ioModule ? &*m_ioModule : nullptr; }

    // Type 13: its interface; type 14: the 16-bit interface of its DALI record (0xFFFF is -1).
    qint32 getDaliInterfaceId() const;
    void setDaliInterfaceId(qint32 id);
    // Types 0, 1 and 15.
    qint32 getPlaybackGroup() const;
    void setPlaybackGroup(qint32 group);

    static bool isSameFamily(qint32 oldType, qint32 newType) { return oldType >= 0 && oldType <= 1 && newType >= 0 && newType <= 1; }
    static bool hasMatchString(qint32 type) { return type == TouchButtonPressed; }
    static bool supportsVariables(qint32 type) { return type == EdmxPassThroughDetected || type == DaliBallastErrors || type == IoModule; }

    // Unframed, without the type of streams before version 100 (the condition record carries it).
    void read(InStream& in);
    void write(OutStream& out) const;

    DateTimeMask dateTimeMask;
    RDKey device;
    SerialString matchString;
    QString text;
    Parameters parameters;

private:
    std::optional<IoModuleRecord> m_ioModule;
    qint32 m_type = NoType;
};

// "Controller %1", "???" for 0.
QString conditionControllerNumberText(quint32 number);
