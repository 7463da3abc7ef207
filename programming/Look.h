#pragma once
// The stored state a static scene, a cue or a timeline's base look applies to the output: look
// elements, a fade time, skew settings that spread the fade across the fixtures, the sequences
// and look fragments some look elements refer to, keyed tables of bit sets and DALI entries.
// Times are in units of 10 ms, kept as fade-time codes.

#include "programming/Lkel.h"
#include "programming/TimelineEl.h"

#include "dali/DaliEl.h"

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class InStream;
class OutStream;

// Per key, the steps a sequence look element plays.
class LookSequence {
public:
    static constexpr quint32 ArchiveTypeId = 172;
    using Steps = std::vector<quint32>;

    void addStep(quint32 key, qint32 value) { m_steps[key].push_back(quint32(value)); }
    // Appends each key's first step at its end.
    void repeatFirstSteps();
    const Steps* find(quint32 key) const;
    const std::map<quint32, Steps>& steps() const { return m_steps; }

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const LookSequence&, const LookSequence&) = default;

private:
    std::map<quint32, Steps> m_steps;
};

// A timeline element embedded in a look, with its times.
struct LookFragment {
    static constexpr quint32 ArchiveTypeId = 251;
    qint32 start = 0;
    qint32 end = 0;
    TimelineEl element;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const LookFragment&, const LookFragment&) = default;
};

class Look {
public:
    static constexpr quint32 ArchiveTypeId = 173;
    static constexpr quint32 KeyedMaskTypeId = 298;

    struct KeyedMask {
        qint32 value = 0;
        boost::dynamic_bitset<> bits;
        friend bool operator==(const KeyedMask&, const KeyedMask&) = default;
    };
    using KeyedMasks = std::map<quint32, std::map<qint32, std::vector<KeyedMask>>>;

    // The fixture order key of a look element's fixture element: (fixture user number, position
    // of the element within its fixture), or (-1, -1) when either is missing.
    using FixtureOrderKey = std::pair<qint32, qint32>;
    using FixtureOrderLookup = std::function<FixtureOrderKey(quint16 elementIndex)>;

    int getFadeTime() const;
    void setFadeTime(int time);
    quint16 fadeCode() const { return m_fadeCode; }
    void setFadeCode(quint16 code) { m_fadeCode = code; }

    void clear();
    void addEntry(const Lkel& entry) { entries.push_back(entry); }
    // Removes the run of entries of one fixture element; true when something was removed.
    bool removeElement(quint16 elementIndex);
    // Removes every entry of a fixture element whose bit is set.
    void removeElements(const boost::dynamic_bitset<>& elements);
    bool usesAnyElement(const boost::dynamic_bitset<>& elements) const;
    // The fixture elements the look sets, as bits up to the last entry's element.
    boost::dynamic_bitset<> elementMask() const;
    void setOrderRanks(quint32 rank);

    // Gives every entry its fade and delay from the look's fade time and skew, with the fixtures
    // ordered by user number and element position (the fixture model of the database, or the
    // lookup given).
    void computeFixtureOrder(int databaseId = 0);
    void computeFixtureOrder(const FixtureOrderLookup& lookup);

    quint32 addSequence(const LookSequence& sequence);
    LookSequence& sequence(quint32 index);
    void addFragment(const LookFragment& fragment) { fragments.push_back(fragment); }
    void setDaliElement(quint32 key, DaliEl element) { daliElements[key] = std::move(element); }
    void addKeyedMask(quint32 key, qint32 subKey, qint32 value, const boost::dynamic_bitset<>& bits);

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const Look&, const Look&) = default;

    std::vector<Lkel> entries;
    KeyedMasks keyedMasks;
    quint16 skewType = 0;
    quint16 skewDirection = 0;
    quint16 skewRepeat = 1;
    quint16 skewBuddies = 1;
    std::vector<LookSequence> sequences;
    std::vector<LookFragment> fragments;
    std::map<quint32, DaliEl> daliElements;

private:
    quint16 m_fadeCode = 0xFFFF;
};
