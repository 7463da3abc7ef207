#pragma once
// The cues of a timeline, filled by the frame-array build: each cue is a look with a cue number
// and the macros (commands) it runs. Callers keep the cues in ascending cue number.

#include "programming/Look.h"

#include "model/ArchiveTypes.h"
#include "model/CueMacro.h"

#include <climits>
#include <vector>

class Cue {
public:
    static constexpr quint32 ArchiveTypeId = 174;
    // A new cue's look fade, in the look's units of 10 ms: 2 seconds.
    static constexpr int DefaultFadeTime = 200;

    explicit Cue(qint32 number = INT_MAX);

    Look look;
    qint32 number = INT_MAX;
    std::vector<CueMacro> macros;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const Cue&, const Cue&) = default;
};

class Cuelist : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 176;
    static constexpr quint32 ArrayId = 15;
    using Cues = std::vector<Cue>;
    using iterator = Cues::iterator;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Cuelist* clone() const override { return new Cuelist(*this); }

    const Cues& cues() const { return m_cues; }
    Cues& cues() { return m_cues; }
    // The first cue whose number is not less than `number`; end() when none.
    iterator findCue(qint32 number);
    iterator insertCueAt(iterator position, qint32 number);
    iterator eraseCue(iterator position) { return m_cues.erase(position); }
    // -1 appends; returns the index used.
    qint32 insertCue(qint32 index);
    void removeCue(quint32 cueIdx);
    void clearCues() { m_cues.clear(); }
    qint32 lastCueIndexAtOrBefore(qint32 number) const;
    iterator end() { return m_cues.end(); }

private:
    Cues m_cues;
};
