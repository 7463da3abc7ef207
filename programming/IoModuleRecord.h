#pragma once
// What an IO-module trigger, condition or action keeps of its module: which of the module's
// trigger, condition or action templates it uses, which module instance, and the values the user
// gave the template's properties.

#include "archive/Stream.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>

struct IoModuleRecord {
    static constexpr quint16 NoType = 0xFFFF;
    static constexpr quint32 NoInstance = 0xFFFFFFFF;

    quint16 typeIndex = NoType;
    quint32 instanceNumber = NoInstance;
    std::map<QString, QVariant> values;

    // Unframed: uint16 type index, uint32 instance number, the values as a map record.
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const IoModuleRecord&, const IoModuleRecord&) = default;
};

// The IO-module data of a trigger, condition or action under the name the IO-module code uses.
using IoMTriggerData = IoModuleRecord;
inline void readIoMTriggerData(InStream& in, IoMTriggerData& data) { data.read(in); }
inline void writeIoMTriggerData(OutStream& out, const IoMTriggerData& data) { data.write(out); }
