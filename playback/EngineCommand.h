#pragma once
// A command for the playback thread: a kind and four 64-bit argument slots, plus at most one heap
// block that the command owns. Commands are moved into the engine's queue; the queued copy owns
// the block from then on, and the block dies with whichever record holds it last (the poster's
// record when the engine does not run, the queued record after it ran or at stop).

#include <QtCore/QtGlobal>

#include <memory>

// One argument slot: a signed 64-bit value, or two 32-bit halves (low half first), or bytes.
struct CommandSlot {
    qint64 value = 0;

    CommandSlot() = default;
    CommandSlot(qint64 v) : value(v) {} // NOLINT(google-explicit-constructor)

    qint32 lo() const { return qint32(quint32(quint64(value))); }
    qint32 hi() const { return qint32(quint32(quint64(value) >> 32)); }
    quint8 byte(int index) const { return quint8(quint64(value) >> (8 * index)); }
    static CommandSlot pair(qint32 lo, qint32 hi) { return CommandSlot(qint64((quint64(quint32(hi)) << 32) | quint32(lo))); }
};

// The base of every heap block a command carries (a copy of a look, override data, a transition
// record...). Its destructor frees what it holds.
struct CommandBlock {
    virtual ~CommandBlock() = default;
};

// A block holding one value of any type.
template <class T>
struct CommandValue final : CommandBlock {
    explicit CommandValue(T v) : value(std::move(v)) {}
    T value;
};

struct EngineCommand {
    quint32 kind = 0;
    CommandSlot a0;
    CommandSlot a1;
    CommandSlot a2;
    CommandSlot a3;
    std::unique_ptr<CommandBlock> block;

    EngineCommand() = default;
    explicit EngineCommand(quint32 k, CommandSlot s0 = {}, CommandSlot s1 = {}, CommandSlot s2 = {}, CommandSlot s3 = {})
        : kind(k), a0(s0), a1(s1), a2(s2), a3(s3) {}
    EngineCommand(EngineCommand&&) noexcept = default;
    EngineCommand& operator=(EngineCommand&&) noexcept = default;

    template <class T>
    T* blockAs() const
    {
        auto* held = dynamic_cast<CommandValue<T>*>(block.get());
        return held ? &held->value : nullptr;
    }
};

// The command kinds the engine runs itself. The playback API adds its kinds to the same numbering.
namespace CommandKind {
enum : quint32 {
    StartTimeline = 0,
    ReleaseTimeline = 1,
    ToggleTimeline = 2,
    PauseTimeline = 3,
    ResumeTimeline = 4,
    TimelineRate = 5,
    TimelinePosition = 6,
    StartScene = 7,
    ReleaseScene = 8,
    ToggleScene = 9,
    LiveLook = 10,
    ReleaseFixedPlayback = 11,
    PauseAllTimelines = 21,
    ResumeAllTimelines = 22,
    Sync = 100,
    StartSimulation = 101,
    PauseClock = 102,
    ResumeClock = 103,
    Reset = 104,
    JumpClock = 105,
    ClockRate = 106,
    TimeSourceMode = 107,
};
}
