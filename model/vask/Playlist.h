#pragma once
// Playlists of the second product line: a named, ordered list of play actions (media, delays,
// jumps, triggers, timelines, intensity changes) whose play order has a start section, a main
// section that may loop (ending with a jump back to its own first position) and an end section.
//
// Play actions are stored inside their playlist, never as objects of an array; their own class
// family takes its type ids (356-362) from the registry through a FamilyHolder.

#include "archive/Directory.h"
#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <vector>

namespace Vask {

class PlaylistVisitor;

class PlayAction {
public:
    static constexpr quint32 ArchiveTypeId = 356; // abstract
    enum Kind { Media = 0, Delay = 1, Jump = 2, Trigger = 3, Timeline = 4, Intensity = 5 };

    PlayAction() = default;
    PlayAction(const PlayAction&) = default;
    PlayAction& operator=(const PlayAction&) = default;
    virtual ~PlayAction();

    virtual void read(InStream& in) = 0;
    virtual void write(OutStream& out) const = 0;
    virtual quint32 typeId() const = 0;
    std::unique_ptr<PlayAction> clone() const { return copy(); }
    // True for the kinds that finish at once (all but media and delay).
    virtual bool isInstant() const = 0;
    virtual Kind kind() const = 0;
    virtual std::unique_ptr<PlayAction> copy() const = 0;
    virtual void accept(PlaylistVisitor& visitor) = 0;
};

void accept(PlayAction& action, PlaylistVisitor& visitor);

class MediaPlayAction;
class DelayPlayAction;
class JumpPlayAction;
class TriggerPlayAction;
class TimelinePlayAction;
class IntensityPlayAction;

class PlaylistVisitor {
public:
    PlaylistVisitor() = default;
    virtual ~PlaylistVisitor() = 0;
    virtual void visitJump(JumpPlayAction&) {}
    virtual void visitMedia(MediaPlayAction&) {}
    virtual void visitDelay(DelayPlayAction&) {}
    virtual void visitTrigger(TriggerPlayAction&) {}
    virtual void visitTimeline(TimelinePlayAction&) {}
    virtual void visitIntensity(IntensityPlayAction&) {}

    // The id of the action being visited, set by the playlist before each call.
    qint32 currentActionId = -1;
};

template <class Self, quint32 Id, PlayAction::Kind K, bool Instant>
class PlayActionOf : public PlayAction {
public:
    static constexpr quint32 ArchiveTypeId = Id;
    quint32 typeId() const override { return Id; }
    bool isInstant() const override { return Instant; }
    Kind kind() const override { return K; }
    std::unique_ptr<PlayAction> copy() const override
    {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

class MediaPlayAction : public PlayActionOf<MediaPlayAction, 358, PlayAction::Media, false> {
public:
    quint32 mediaNumber = 0xFFFFFFFFu;
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(PlaylistVisitor& visitor) override { visitor.visitMedia(*this); }
};

class DelayPlayAction : public PlayActionOf<DelayPlayAction, 359, PlayAction::Delay, false> {
public:
    qint32 delay = 0;
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(PlaylistVisitor& visitor) override { visitor.visitDelay(*this); }
};

class JumpPlayAction : public PlayActionOf<JumpPlayAction, 357, PlayAction::Jump, true> {
public:
    static constexpr qint32 NoTarget = 2147483647;
    qint32 targetPosition = NoTarget;
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(PlaylistVisitor& visitor) override { visitor.visitJump(*this); }
};

class TriggerPlayAction : public PlayActionOf<TriggerPlayAction, 360, PlayAction::Trigger, true> {
public:
    QString targetName;
    quint32 targetNumber = 0xFFFFFFFFu;
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(PlaylistVisitor& visitor) override { visitor.visitTrigger(*this); }
};

class TimelinePlayAction : public PlayActionOf<TimelinePlayAction, 361, PlayAction::Timeline, true> {
public:
    enum Command { Start = 0, Stop = 1, Toggle = 2 };
    QString targetName;
    quint32 targetNumber = 0xFFFFFFFFu;
    qint32 command = Start;
    // "Start", "Stop" or "Toggle"; empty for any other code.
    static QString commandText(qint32 command);
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(PlaylistVisitor& visitor) override { visitor.visitTimeline(*this); }
};

class IntensityPlayAction : public PlayActionOf<IntensityPlayAction, 362, PlayAction::Intensity, true> {
public:
    quint32 level() const { return m_level; }
    // Levels above 100 are ignored.
    void setLevel(quint32 level)
    {
        if (level <= 100)
            m_level = level;
    }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(PlaylistVisitor& visitor) override { visitor.visitIntensity(*this); }

private:
    quint32 m_level = 100;
};

enum class PlaylistSection : qint32 { All = -1, Main = 0, Start = 1, End = 2 };

class Playlist : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 355;
    static constexpr quint32 None = 0xFFFFFFFFu;
    enum SectionFlag : quint32 { StartEnabled = 1, EndEnabled = 2, Loop = 4, ExtraFlag = 8 };

    Playlist() = default;
    Playlist(const Playlist& other);
    Playlist& operator=(const Playlist& other);

    UserObjectId id;
    qint8 flagByte = 0;
    quint32 reference = None;
    quint8 mode = 0;
    qint32 intSetting = 2000;
    quint32 secondReference = None;
    QUuid uuid;
    QString text;
    quint32 colour = 0xFF000000;

    quint32 sectionFlags() const { return m_sectionFlags; }
    bool isLooping() const { return (m_sectionFlags & Loop) != 0; }
    quint32 slotCount() const { return quint32(m_actions.size()); }
    const std::vector<quint32>& order() const { return m_order; }
    quint32 startEnd() const { return m_startEnd; }
    quint32 mainEnd() const { return m_mainEnd; }

    bool sectionEnabled(PlaylistSection section) const;
    bool enableSection(PlaylistSection section);
    bool disableSection(PlaylistSection section);
    quint32 sectionSize(PlaylistSection section) const;
    std::vector<quint32> sectionActionIds(PlaylistSection section) const;

    // Places a copy of the action in the first free slot and its id in the section at the
    // position (clamped; -1 appends). Returns the position within the section, or None for an
    // unknown section (nothing inserted).
    quint32 insertAction(const PlayAction& action, PlaylistSection section, quint32 position);
    // False when the id is not in the play order, or is the loop jump while the loop is on.
    bool removeAction(quint32 actionId);
    // Moves the action within the section it lies in. False when the id is not in the order,
    // lies outside the given section, or is the loop jump.
    bool moveAction(quint32 actionId, PlaylistSection section, quint32 position);
    // Stores a copy of the action in the slot (occupied or not). False for an id at or past the
    // slot count, and for replacing the loop jump by anything but a jump (a new loop jump keeps
    // its target at the start of the main section).
    bool replaceAction(quint32 actionId, const PlayAction& action);
    bool hasAction(quint32 actionId) const;
    // The action in the slot, null for an empty slot; "actionId out of range" past the slots.
    const PlayAction* action(quint32 actionId) const;
    PlayAction* action(quint32 actionId);
    // The first position of the id in the order, or None.
    quint32 positionOf(quint32 actionId) const;

    void setLoop(bool on);
    void setExtraFlag(bool on);
    void visitSection(PlaylistSection section, PlaylistVisitor& visitor);

    // A stored playlist whose bounds or ids do not hold together (positions past the order, ids
    // of empty or missing slots, a loop without its jump) is refused with a stream error.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Playlist* clone() const override { return new Playlist(*this); }

    friend bool operator==(const Playlist& a, const Playlist& b);

private:
    bool sectionRange(PlaylistSection section, quint32& begin, quint32& end) const;
    quint32 loopJumpPosition() const { return m_mainEnd - 1; }
    void retargetLoopJump();

    quint32 m_sectionFlags = 0;
    std::vector<std::shared_ptr<PlayAction>> m_actions;
    std::vector<quint32> m_order;
    quint32 m_startEnd = 0;
    quint32 m_mainEnd = 0;
};

} // namespace Vask

// The directory of the playlist array (5).
template <>
struct ArchiveDirectoryCode<Vask::Playlist, 5u> {
    static constexpr quint32 value = 404;
};

namespace Vask {
using PlaylistDirectory = ArchiveDirectory<Playlist, 5u>;
}
