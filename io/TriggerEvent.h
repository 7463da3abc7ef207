#pragma once
// One trigger event: what happened (its type, the object it is about, type-specific values),
// when (engine time), how it travels (targeted at one trigger, conditions tested, offered to
// every trigger of its type) and the values a match captured or its producer handed in.
//
// Events are not allocated one by one: they come from a process-wide pool of fixed-size chunks
// and go back to it when their owning pointer lets go. A returned event keeps the capacity of its
// lists, so that producing events allocates nothing once the pool has grown.

#include "io/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

struct TriggerEvent {
    static constexpr qint32 TypeCount = 43;
    static constexpr qint32 NoType = 43;
    static constexpr std::size_t PayloadSize = 1028;
    static constexpr quint16 SourceIndexMask = 0x1FFF;
    static constexpr quint16 NoSourceIndex = 0x1FFF;
    static constexpr quint16 TargetedFlag = 0x2000;
    static constexpr quint16 TestConditionsFlag = 0x4000;
    static constexpr quint16 PropagateFlag = 0x8000;
    static constexpr quint16 ResetFlags = 0xDFFF;
    // Sources of IO Module events.
    static constexpr quint16 IoModuleBroadcast = 0xFFFE;
    static constexpr quint16 IoModuleTargeted = 0xFFFD;

    qint32 type = NoType;
    qint64 time = std::numeric_limits<qint64>::max();
    quint8 tagA = 100;
    quint8 tagB = 1;
    quint32 source = 0xFFFFFFFFu;
    std::array<quint8, PayloadSize> payload{};
    quint16 flags = ResetFlags;
    VariantList capturedVariables;
    std::vector<QByteArray> byteArguments;

    // Back to the state of a fresh event; the lists keep their capacity.
    void reset()
    {
        type = NoType;
        time = std::numeric_limits<qint64>::max();
        tagA = 100;
        tagB = 1;
        source = 0xFFFFFFFFu;
        flags = ResetFlags;
        capturedVariables.clear();
        byteArguments.clear();
    }

    quint16 sourceIndex() const { return flags & SourceIndexMask; }
    void setSourceIndex(quint16 index) { flags = quint16((flags & ~SourceIndexMask) | (index & SourceIndexMask)); }
    bool isTargeted() const { return flags & TargetedFlag; }
    bool testsConditions() const { return flags & TestConditionsFlag; }
    bool propagates() const { return flags & PropagateFlag; }
    void setFlag(quint16 flag, bool on) { flags = on ? quint16(flags | flag) : quint16(flags & ~flag); }

    // Payload values at a byte offset (native byte order; the payload never leaves the process).
    quint8 payloadByte(std::size_t offset) const { return offset < PayloadSize ? payload[offset] : 0; }
    void setPayloadByte(std::size_t offset, quint8 value)
    {
        if (offset < PayloadSize)
            payload[offset] = value;
    }
    quint32 payloadWord(std::size_t offset) const
    {
        quint32 v = 0;
        if (offset + 4 <= PayloadSize)
            std::memcpy(&v, payload.data() + offset, 4);
        return v;
    }
    void setPayloadWord(std::size_t offset, quint32 value)
    {
        if (offset + 4 <= PayloadSize)
            std::memcpy(payload.data() + offset, &value, 4);
    }
};

struct TriggerEventDeleter {
    void operator()(TriggerEvent* event) const;
};
using TriggerEventPtr = std::unique_ptr<TriggerEvent, TriggerEventDeleter>;

// The process-wide pool. Its first block holds 32 events, each further block twice as many as
// the one before; when the system cannot give a block, half the size is tried down to 4. Blocks
// go back to the system only when the process ends.
class TriggerEventPool {
public:
    static TriggerEventPool& instance();
    ~TriggerEventPool();

    // A reset event, or null when the system cannot give memory.
    TriggerEventPtr take();
    void give(TriggerEvent* event);
    // Events ever made (in use or free); for diagnostics and benchmarks.
    std::size_t eventCount() const;

private:
    TriggerEventPool();
    struct Impl;
    std::unique_ptr<Impl> m;
};
