#pragma once
// The shared rules by which trigger actions take each parameter from a constant or from a
// captured variable of the firing event (variable index 0xFFFF: the constant). Each resolver
// answers success or failure and logs its own failure line ("ACTION <action name>: ...").

#include "io/TriggerEvent.h"

#include <QtCore/QString>

// What an intensity or colour action acts on.
struct TargetSelection {
    enum Kind : qint32 { None = -1, Fixture = 0, Group = 1, ContentTarget = 2 };
    Kind kind = None;
    qint32 value = 0; // fixture id, group id or content-target index (0-7, 255)
    QString name;
    bool isEmpty() const { return kind == None; }
};

// Target kinds stored in intensity and colour actions.
enum ActionTargetKind : quint8 {
    TargetFixtureNumber = 0,
    TargetNone = 1,
    TargetGroupNumber = 2,
    TargetGroupId = 3,
    TargetContentTarget = 4,
};

// A time from the variable in 10 ms units: an Integer is whole seconds, anything else converts
// to a 16.16 number of seconds. Negative times and times beyond the 32-bit range fail.
bool resolveTime(const TriggerEvent& event, quint16 index, const char* timeName, const char* actionName,
                 qint32& ticks);
// A stored time in ms, or the variable's time: in 10 ms units.
bool resolveTimeOrConstant(const TriggerEvent& event, qint32 constantMs, quint16 index, const char* timeName,
                           const char* actionName, qint32& ticks);
// A level percent (255: from the variable) as 16.16 and as 8 bits.
bool resolveLevel(const TriggerEvent& event, quint8 percent, quint16 index, const char* actionName, qint32& level,
                  quint8& level8);
TargetSelection resolveTarget(quint16 index, const VariantList& captured, quint8 kind, qint32 constant,
                              const char* actionName);
// The composition id for the number on the controller, -2 for number 0 (every composition).
bool resolveComposition(qint32 controllerId, qint32 constantNumber, quint16 index, const VariantList& captured,
                        const char* actionName, qint32& compositionId);
bool resolveText(quint16 index, const VariantList& captured, const char* actionName, const char* valueName,
                 QString& text);
// The group's user name, or "Group <number>"; false when the group does not exist.
bool groupTargetName(qint32 groupId, QString& name);

// The chromaticity of a colour given as red, green and blue bytes (no gamma correction), as the
// 16-bit x and y of a DALI XY command.
void daliXyFromRgb(quint8 red, quint8 green, quint8 blue, quint16& x, quint16& y);
