#pragma once
// What a trigger listens for: one of 43 trigger types, the controller that runs the trigger, the
// controller its conditions are tested on, and the parameters of the type. A plain value held by
// every trigger and copied whole by the commands, the editors and the engine. Its stored form is
// written inline at the end of the trigger record.
//
// Only the parameter block of the current type has meaning; the fields outside the blocks (mask,
// match string, keypad code, MIDI messages, device) keep their contents across a type change
// unless the type-change defaults clear them.

#include "programming/DateTimeMask.h"
#include "programming/IoModuleRecord.h"
#include "programming/SerialString.h"

#include "model/RemoteDevice.h"
#include "nimbet_core/Midi.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// Controller references of triggers, conditions and actions (0 and above: a user number).
namespace ControllerRef {
inline constexpr qint32 None = -1;
inline constexpr qint32 Any = -2;
inline constexpr qint32 DeviceOwner = -3;
inline constexpr qint32 NetworkPrimary = -4;
inline constexpr qint32 DaliInterfaceOwner = -5;
inline constexpr qint32 Local = -6;
inline constexpr qint32 IoModulePrimary = -7;
} // namespace ControllerRef

// Device types of the device key besides the remote device models 101-119.
namespace DeviceKind {
inline constexpr quint8 OwnInputs = 100;
inline constexpr quint8 NoDevice = 255;
} // namespace DeviceKind

class TriggerData {
public:
    enum Type : qint32 {
        Startup = 0, Soft, TimelineStarted, TimelineEnded, TimelineFlag, TimelineReleased, RealTime,
        Astronomical, Lunar, DigitalInput, AnalogInput, SerialInput, EthernetInput, DmxInput, MidiInput,
        AudioInput, DaliInput, DaliBusPower, DaliBallastErrors, RemoteDeviceOnline, RemoteDeviceOffline,
        ButtonEvent, TouchButtonEvent, TouchSliderMove, TouchColourChange, TouchPageChange,
        TouchKeypadCode, Temperature, TouchActivity, VereziziInput, VereziziIndicator, SceneStarted,
        SceneReleased, IoModule, LiveVideoSignal, DmxInputState, RemoteSiteConnectionState,
        ControllerOnline, ControllerOffline, DaliButtonEvent, DaliOccupancyEvent, DaliIlluminanceEvent,
        RdmPollFinished,
        NoType = 43
    };

    struct Parameters {
        // 2-5 (flag: 4 only) and 31, 32 (object = scene).
        struct Playback {
            qint32 object = -1;         // timeline or scene id, -1 any
            qint32 playbackGroup = -1;  // -1 any
            qint32 flag = -1;           // -1 any flag
            bool ignoreLoops = false;
        };
        // 7, 8.
        struct Astro {
            qint32 event = 0;
            qint16 offset = 0;          // minutes
        };
        // 9 (input, state), 10 (input, range, behaviour), 21 (button, event), 13 and 15 ranges.
        struct Input {
            quint8 number = 255;        // input (255 any) or button (0 any)
            qint32 state = 0;           // DigitalState or ButtonEvent
            quint16 channel = 0;        // 13: DMX channel from 0
            quint8 band = 0;            // 15: 0 the volume, else the band
            quint8 audioChannel = 2;    // 15: 0 left, 1 right, 2 combined
            bool peak = false;          // 15
            quint8 minimum = 0;
            quint8 maximum = 255;
            qint32 behaviour = 0;       // MatchBehaviour
            quint8 port = 0;            // 13
        };
        // 11, 12.
        struct Serial {
            qint32 format = 0;          // SerialFormat
            quint16 bus = 0xFFFF;       // 12; 0xFFFF none
        };
        // 16, 17, 18.
        struct Dali {
            qint32 interface = -1;      // -1 none
            quint8 commandKind = 0;     // 16
            quint16 address = 0;        // 16, 18
            quint8 first = 0;           // 16: by kind; 17: power state; 18: error
            quint8 second = 0;          // 16: by kind; 18: emergency
        };
        // 22 (event), 25 (enters), 28 (active), 34 (state), 35, 36 (flag), 37, 38 (controller).
        struct Touch {
            qint32 event = 0;           // ButtonEvent, LiveVideoSignalState
            bool flag = false;
            quint32 controller = 0;     // 0 any
        };
        // 27.
        struct Temperature {
            qint32 unit = 0;            // 0 Celsius, 1 Fahrenheit
            qint16 minimum = 0;
            qint16 maximum = 100;
            qint32 behaviour = 1;
        };
        // 30.
        struct Verezizi {
            quint16 command = 0x4000;
            quint32 values[3] = {0, 0, 0};
        };
        // 39, 40, 41.
        struct Dali2EventParameters {
            struct Source {
                qint32 kind = 0;
                quint8 address = 255;   // 255 any
                quint8 instance = 255;  // 255 any
                friend bool operator==(const Source&, const Source&) = default;
            };
            qint32 interface = -1;
            Source source;
            quint16 first = 0xFFFF;     // 39 button event, 40 occupancy event, 41 minimum
            quint16 second = 0xFFFF;    // 40 movement event, 41 maximum
        };

        Playback playback;
        Astro astro;
        Input input;
        Serial serial;
        Dali dali;
        Touch touch;
        Temperature temperature;
        Verezizi verezizi;
        Dali2EventParameters dali2;
    };

    TriggerData() = default;

    qint32 type() const { return m_type; }
    // Stores the type; the IO-module record exists exactly while the type is IoModule, and every
    // setType(IoModule) gives a fresh one, also over IoModule. Parameters are left as they are:
    // the type-change defaults fill them.
    void setType(qint32 type);

    qint32 controller() const { return m_controller; }
    void setController(qint32 controller) { m_controller = controller; }
    qint32 conditionController() const { return m_conditionController; }
    void setConditionController(qint32 controller) { m_conditionController = controller; }

    // The IO-module record of an IoModule trigger, null for other types.
    const IoModuleRecord* ioModuleRecord() const { return m_ioModule ? &*m_ioModule : nullptr; }
    IoModuleRecord* ioModuleRecord() { return m_ioModule ? &*m_ioModule : nullptr; }

    // The DALI interface of types 16-18 and 39-41 (-1 and no effect for others).
    qint32 getDaliInterfaceId() const;
    void setDaliInterfaceId(qint32 id);
    // The DALI address of types 16 and 18 (0xFFFF and no effect for others).
    quint16 getDaliAddress() const;
    void setDaliAddress(quint16 address);
    // The playback group of types 2-5, 31 and 32 (-1 and no effect for others).
    qint32 getPlaybackGroup() const;
    void setPlaybackGroup(qint32 group);

    static bool usesRemoteDevice(qint32 type, const RDKey& device);
    static bool isDaliType(qint32 type);
    static bool runsOnNetworkPrimary(qint32 type);
    static bool isIoModuleType(qint32 type) { return type == IoModule; }
    static bool hasMatchString(qint32 type);
    static bool isSameFamily(qint32 oldType, qint32 newType);
    static bool isTouchType(qint32 type) { return type >= TouchButtonEvent && type <= TouchActivity; }
    // Types 9-13, 23 and 24; for IoModule the rate-limit flag of the module's trigger template,
    // which the caller looks up (no template: false).
    static bool supportsRateLimit(qint32 type, std::optional<bool> ioModuleTemplateRateLimit = std::nullopt);

    // Unframed, inside the trigger record. Types outside 0-42 carry no parameters.
    void read(InStream& in);
    void write(OutStream& out) const;

    DateTimeMask dateTimeMask;
    SerialString matchString;
    QString keypadCode;
    std::vector<MidiMessage> midiMessages;
    RDKey device;
    Parameters parameters;

private:
    void readBallastErrors(InStream& in);

    qint32 m_controller = ControllerRef::Any;
    qint32 m_conditionController = ControllerRef::Local;
    std::optional<IoModuleRecord> m_ioModule;
    qint32 m_type = NoType;
};

// "Any controller" for 0, else "Controller %1".
QString controllerNumberText(quint32 number);
