#pragma once
// One step a trigger runs when it fires: one of 59 action types, the controller that runs it and
// the type's parameters. Nearly every numeric parameter is a pair of a constant and a trigger
// variable index: when the index is set the engine takes the value from that variable (filled,
// for example, by the wildcards of a serial match string) instead of the constant.

#include "programming/IoModuleRecord.h"
#include "programming/SerialString.h"
#include "programming/TriggerData.h"

#include "dali/DaliActionData.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>

#include <array>
#include <optional>
#include <vector>

// Index of a trigger variable, counted from 0 (shown from 1); NoVariable when the constant beside
// it applies.
inline constexpr quint16 NoVariable = 0xFFFF;

class TriggerActionData {
    Q_GADGET
public:
    enum Type : qint32 {
        StartTimeline = 0, ReleaseTimeline, ToggleTimeline, ReleaseAll, PauseTimeline, ResumeTimeline,
        PauseAll, ResumeAll, SetTimelineRate, SetTimelinePosition, EnqueueTrigger, RunScript, HardwareReset,
        MasterIntensity, IncreaseIntensity, DecreaseIntensity, SetRgb, ClearRgb, SetTextSlot, SetTimecode,
        OutputSerial, OutputEthernet, OutputMidi, OutputDigital, SetDaliOutput, RecallDaliScene,
        SendDaliCommand, StartDaliEmergencyTest, StopDaliEmergencyTest, ToggleAudio, SetButtonLed,
        SetTouchControlValue, SetTouchControlState, SetTouchControlCaption, SetTouchPage, DisableTouchDevice,
        SetScreenBrightness, LockTouchDevice, ToggleEdmxPassThrough, SendVereziziAction, MarkDaliBallastFixed,
        StartScene, ReleaseScene, ToggleScene, TransitionTarget, SetContentTargetBlur, IoModule, DisableOutput,
        OldTransition, SetVolume, LogMessage, RemoteSiteNotification, RunRemoteSiteTask, SetTouchButtonPressed,
        StartRdmPoll, RerunRemoteSiteEvent, SetDaliFeedbackState, DisableButtonPanel, SetSacnUniversePriority,
        NoType = 59
    };

    enum class SetSacnPriorityOperation : quint8 { Set = 0, Raise = 1, Lower = 2, Reset = 3 };
    Q_ENUM(SetSacnPriorityOperation)

    // Release block of types 0, 3 and 41 (and the fade of 1, 2, 42, 43).
    struct ReleaseParameters {
        quint32 fade = 200;          // hundredths of a second
        quint8 flags = 0x11;         // bits 0-1 timelines/scenes/both, 2 only group, 3 all but group, 4 same group
        qint32 group = -1;
        friend bool operator==(const ReleaseParameters&, const ReleaseParameters&) = default;
    };

    struct TimelinePosition {
        enum Kind : quint8 { Time = 0, Relative = 1, Flag = 2 };
        quint8 kind = Relative;
        quint16 variable = NoVariable;
        qint32 value = 0;

        TimelinePosition() = default;
        // A constant of the kind.
        static TimelinePosition constant(Kind kind, qint32 value);
        // A value taken from a variable (the value then holds the kind's placeholder).
        static TimelinePosition fromVariable(Kind kind, quint16 variable);

        // The time of a constant kind-0 position, else 0x7FFFFFFF.
        qint32 getTime() const;
        // The relative value of a constant kind-1 position, else 0xFFFF.
        qint32 getRelative() const;
        bool operator==(const TimelinePosition& other) const;
    };

    // The variables of the eight payload values of a DALI command.
    struct DaliDataVariables {
        std::array<quint16, 8> values{NoVariable, NoVariable, NoVariable, NoVariable,
                                      NoVariable, NoVariable, NoVariable, NoVariable};
        // Whether any variable of the colour values (the payload values 1-7) is set.
        bool anyColourVariable() const;
        bool sameColourVariables(const DaliDataVariables& other) const;
        friend bool operator==(const DaliDataVariables&, const DaliDataVariables&) = default;
    };

    struct Transition {
        quint16 property = 0;        // TargetTransitionTypeData
        qint16 position = 0;         // properties 2, 3
        quint16 positionVariable = NoVariable;
        qint32 angle = 0;            // property 1
        quint16 angleVariable = NoVariable;
        quint16 count = 1;
        quint16 countVariable = NoVariable;
        qint32 period = 0;
        quint16 periodVariable = NoVariable;
        qint32 delay = 0;
        quint16 delayVariable = NoVariable;
        bool shortestPath = false;
    };

    struct Parameters {
        // 0-2, 4, 5, 8, 9 (timeline), 41-43 (scene), 10 (trigger number), 11 (script).
        struct Object {
            qint32 id = -1;
            quint16 variable = NoVariable;
            ReleaseParameters release;
            bool releaseOthers = false;
            quint32 rate = 0x10000;             // 8: 16.16 fixed point
            quint16 rateVariable = NoVariable;
            TimelinePosition position;          // 9
            bool flags[4] = {false, false, false, false}; // 10: test conditions, append number, name, description
        };
        // 13-17.
        struct Intensity {
            quint16 composition = 0;            // 16, 17
            quint16 compositionVariable = NoVariable;
            quint8 targetKind = 3;
            qint32 target = 1;
            quint16 targetVariable = NoVariable;
            quint8 level = 100;                 // 13-15
            quint16 levelVariable = NoVariable;
            qint32 fade = 0;
            quint16 fadeVariable = NoVariable;
            qint32 delay = 0;                   // 13-15
            quint16 delayVariable = NoVariable;
            quint16 path = 0;                   // 16, 17
            quint8 rgb[3] = {0, 0, 0};
            quint16 rgbVariables[3] = {NoVariable, NoVariable, NoVariable};
            quint8 intensity = 255;
            quint16 intensityVariable = NoVariable;
            quint8 temperature = 128;
            quint16 temperatureVariable = NoVariable;
            quint8 componentMask = 0x0F;
        };
        // 18-23, 29 and the output and remote-site types: formats, addresses and the variables
        // of texts.
        struct Output {
            quint16 nameVariable = NoVariable;  // 18 name, 50 text, 51 message
            quint16 valueVariable = NoVariable; // 18 value
            quint8 timeSource = 112;            // 19
            quint8 timecodeFormat = 4;          // 19
            qint32 time = 0;                    // 19
            quint8 format = 0;                  // 20, 21 SerialFormat
            quint32 address = 0;                // 21 IPv4
            quint16 port = 0;                   // 21
            quint16 addressVariable = NoVariable;
            quint16 portVariable = NoVariable;
            quint8 protocol = 0;                // 21: 0 UDP, other TCP
            quint8 persistBus = 255;            // 21
            quint8 output = 0;                  // 23
            quint8 state = 0;                   // 23
            quint16 outputVariable = NoVariable;
            quint16 stateVariable = NoVariable;
            quint8 audioDevice = 0;             // 29
            bool enabled = false;               // 29, 35, 37 (locked), 38, 47, 53 (pressed), 57
            quint16 protocolId = 0;             // 47 OutputDriverType
            quint8 level = 4;                   // 50 LogLevel, 51 alert type
        };
        // 24-28, 40 (and the interface of 56).
        struct Dali {
            DaliActionData command;
            quint16 addressVariable = NoVariable;
            DaliDataVariables variables;
            quint8 levelMask = 8;
            quint16 fadeVariable = NoVariable;
        };
        // 30-37, 53, 57 (touch stations and button panels), 49.
        struct Device {
            quint16 deviceVariable = NoVariable;
            quint8 button = 1;                  // 30
            quint16 buttonVariable = NoVariable;
            quint8 level = 255;                 // 30, 36, 49
            quint16 levelVariable = NoVariable;
            quint8 effect = 1;                  // 30
            quint8 levelChange = 255;           // 30
            bool otherButtonsToDefaults = false; // 30
            quint8 valueIndex = 0;              // 31
            quint16 valueIndexVariable = NoVariable;
            qint32 value = 0;                   // 31
            quint16 valueVariable = NoVariable; // 31 value, 32 state, 33 caption
            bool executeChangeTriggers = false; // 31
            quint16 page = 0;                   // 34
            quint16 pageVariable = NoVariable;
            quint8 transition = 0;              // 34
            quint16 fade = 0;                   // 36
            quint16 fadeVariable = NoVariable;
        };
        // 38, 39.
        struct Bus {
            quint32 bus = 0;                    // 38, 0 all buses
            quint16 busVariable = NoVariable;
            quint16 command = 0x8000;           // 39
            quint32 values[4] = {0, 0, 0, 0};   // 39 object, space, value, fade
            quint16 variables[4] = {NoVariable, NoVariable, NoVariable, NoVariable};
        };
        // 44, 45.
        struct ContentTarget {
            quint16 number = 0;
            quint16 numberVariable = NoVariable;
            quint8 targetType = 0xFF;
            Transition transition;              // 44
            quint16 radius = 0;                 // 45
            quint16 radiusVariable = NoVariable;
            qint32 fade = 0;
            quint16 fadeVariable = NoVariable;
            qint32 delay = 0;
            quint16 delayVariable = NoVariable;
        };
        // 56.
        struct DaliFeedback {
            qint32 interface = -1;
            qint32 addressType = 3;
            quint8 address = 0;
            quint16 addressVariable = NoVariable;
            quint8 instanceType = 0xFD;
            quint8 instance = 0;
            quint16 instanceVariable = NoVariable;
            quint8 operation = 0x10;
        };
        // 58.
        struct SetSacnPriorityParameters {
            SetSacnPriorityOperation operation = SetSacnPriorityOperation::Set;
            quint16 universeValue = 0;
            quint16 universeVarIdx = NoVariable;
            quint8 priorityValue = 100;
            quint16 priorityVarIdx = NoVariable;
            quint8 offsetValue = 1;
            quint16 offsetVarIdx = NoVariable;
        };

        Object object;
        Intensity intensity;
        Output output;
        Dali dali;
        Device device;
        Bus bus;
        ContentTarget contentTarget;
        DaliFeedback daliFeedback;
        SetSacnPriorityParameters sacn;
    };

    TriggerActionData() = default;

    qint32 type() const { return m_type; }
    // Stores the type; the IO-module record exists exactly while the type is IoModule.
    void setType(qint32 type);
    qint32 controller() const { return m_controller; }
    void setController(qint32 controller) { m_controller = controller; }

    const IoModuleRecord* ioModuleRecord() const { return m_ioModule ? &*m_ioModule : nullptr; }
    IoModuleRecord* ioModuleRecord() { return m_ioModule ? &*m_ioModule : nullptr; }

    // The release block of types 0, 3 and 41 (null for others).
    ReleaseParameters* getReleaseParameters();
    const ReleaseParameters* getReleaseParameters() const;

    // The DALI interface of types 24-28, 40 (16-bit, 0xFFFF is -1) and 56; -1 for others.
    qint32 getDaliInterfaceId() const;
    void setDaliInterfaceId(qint32 id);

    // The device-number variable of the device-addressing types, null for others.
    quint16* remoteDeviceNumberVariable();
    std::optional<quint16> getRemoteDeviceRef() const;

    static bool usesRemoteDevice(qint32 type, const RDKey& device);
    static bool isDaliType(qint32 type);
    static bool runsOnNetworkPrimary(qint32 type) { return type == OutputEthernet || type == SendVereziziAction || type == RunRemoteSiteTask; }
    static bool runsOnLocalController(qint32 type) { return type == RemoteSiteNotification; }
    static bool isIoModuleType(qint32 type) { return type == IoModule; }
    static bool defaultsToAnyController(qint32 type);
    static bool hasMatchString(qint32 type);
    static bool supportsVariables(qint32 type);
    static bool isSameFamily(qint32 oldType, qint32 newType);
    static bool isTouchType(qint32 type) { return (type >= SetTouchControlValue && type <= LockTouchDevice) || type == SetTouchButtonPressed; }
    // Types 13-17 and 44, which the action properties show as one group.
    static bool isTargetGroupType(qint32 type) { return (type >= MasterIntensity && type <= ClearRgb) || type == TransitionTarget; }

    // Unframed. Types outside the table carry no parameters.
    void read(InStream& in);
    void write(OutStream& out) const;

    SerialString matchString;
    QString text;
    std::vector<MidiMessage> midiMessages;
    std::vector<qint32> valueList; // copied with the data, never stored
    RDKey device;
    Parameters parameters;

private:
    void readDaliBlock(InStream& in);
    void writeDaliBlock(OutStream& out) const;
    void readDeviceAndVariable(InStream& in, bool stored);

    std::optional<IoModuleRecord> m_ioModule;
    qint32 m_type = NoType;
    qint32 m_controller = ControllerRef::Any;
};

Q_DECLARE_METATYPE(TriggerActionData)
