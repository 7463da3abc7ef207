#pragma once
// Collects the look entries, release masks, sequences, object targets and keyed entries that the
// elements starting and ending at one time point contribute, settles which entry wins where
// several address the same fixture element attribute, and produces the cue's look.
//
// Precedence between entries of one element attribute: an entry displaces those with a lower
// target number and an order not above its own, and is itself discarded when an entry with a
// higher target number and an order not below its own exists. Stored entries of type 1 are never
// displaced; entries of type 2 neither displace nor are displaced; stored entries of types 8 and
// 9 never cause a discard and new ones displace nothing. A direct entry cancels the pending
// release bit of its element for its target.

#include "programming/Look.h"
#include "programming/TimelineEl.h"

#include "dali/DaliEl.h"

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <vector>

class LookAccumulator {
public:
    // Entries of this type are target-wide: keyed by their target number alone.
    static constexpr quint8 TargetWideType = 0xB;

    LookAccumulator() = default;
    LookAccumulator(const LookAccumulator& other);
    LookAccumulator& operator=(const LookAccumulator& other);
    LookAccumulator(LookAccumulator&& other) noexcept;
    LookAccumulator& operator=(LookAccumulator&& other) noexcept;

    void reset();

    // Adds an entry with an order value (the element's duration) under the precedence rules.
    void addLkel(const Lkel& lkel, qint32 order);
    // Adds the entry with order 0 unless its element attribute already holds an entry of the same
    // target number; the existing entry stays.
    void addLkelIfAbsent(const Lkel& lkel);
    // ORs a bit set over element ids into the release mask of a target and release fade (ticks).
    void addMask(quint32 target, qint32 fade, const boost::dynamic_bitset<>& bits);
    void addObjectTarget(quint64 key, const TimelineEl& element, qint32 duration, qint32 fade);
    // Appends a sequence table; returns its index.
    quint32 addSequence(const LookSequence& sequence);
    // A keyed entry: inserted when absent; otherwise its values are replaced and its order raised.
    void addKeyed(quint32 key, qint32 order, const DaliEl& entry);
    // Merges a whole look: entries with order 0, masks, object targets and sequences.
    void addLook(const Look& look);

    // The look with its fade time the larger of minimumFade and the longest fade among its
    // entries, masks and object targets (ticks).
    Look toLook(qint32 minimumFade) const;

    // The element key of an entry: the target number for target-wide entries, else
    // ((element id + 1) << 15) + attribute byte.
    static quint32 elementKey(const Lkel& lkel);

    qint64 entryCount() const { return m_count; }
    const std::map<quint32, std::map<qint32, boost::dynamic_bitset<>>>& masks() const { return m_masks; }

private:
    struct Slot {
        Lkel lkel;
        qint32 order = 0;
    };
    using Slots = std::map<quint32, Slot>; // target number -> entry
    using Elements = std::map<quint32, Slots>;
    struct ObjectTarget {
        qint32 duration = 0;
        qint32 fade = 0;
        TimelineEl element;
    };
    struct Keyed {
        DaliEl entry;
        qint32 order = 0;
    };

    Elements::iterator findOrInsert(quint32 key);

    qint64 m_count = 0;
    Elements m_elements;
    Elements::iterator m_last = m_elements.end();
    std::map<quint32, std::map<qint32, boost::dynamic_bitset<>>> m_masks;
    std::vector<LookSequence> m_sequences;
    std::map<quint64, ObjectTarget> m_objectTargets;
    std::map<quint32, Keyed> m_keyed;
};
