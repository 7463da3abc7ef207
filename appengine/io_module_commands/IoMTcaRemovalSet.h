#pragma once
// The IO-module triggers, conditions and actions that leave the project with a module (deleted,
// or updated to a version without their types) and come back on undo. The owning command fills
// the three sets in prepare and trims them (dropMissingTriggers, then dropAttachedMembers);
// deselect runs before every redo, remove in the edit of a redo, restore in the edit of an undo.

#include "commands/TriggerRemoval.h"

#include <boost/dynamic_bitset.hpp>

#include <map>

class IoMTcaRemovalSet {
public:
    using Bits = boost::dynamic_bitset<unsigned long>;
    static constexpr std::size_t TriggerBits = 1024;
    static constexpr std::size_t MemberBits = 4096;

    IoMTcaRemovalSet();

    Bits& triggers() { return m_triggers; }
    Bits& conditions() { return m_conditions; }
    Bits& actions() { return m_actions; }
    const Bits& triggers() const { return m_triggers; }
    const Bits& conditions() const { return m_conditions; }
    const Bits& actions() const { return m_actions; }
    // Sets the bit of an id of array 16, 17 or 18; ids past the set's size are ignored.
    void add(quint32 arrayId, quint32 objectId);
    bool isEmpty() const { return m_triggers.none() && m_conditions.none() && m_actions.none(); }
    const std::map<quint32, double>& triggerOrderKeys() const { return m_orderKeys; }

    // Clears the bits of triggers that no longer exist and records the order keys of the rest.
    void dropMissingTriggers();
    // Clears every condition and action attached to a trigger of the trigger set: they leave
    // with their trigger.
    void dropAttachedMembers();
    // Deselects everything the removal takes away, in one selection batch.
    void deselect() const;
    // Inside the edit: actions, conditions (each detached from its trigger), then triggers.
    void remove();
    // Inside the edit: triggers, then conditions and actions at their old list positions.
    void restore();

private:
    Bits m_triggers;
    Bits m_conditions;
    Bits m_actions;
    std::map<quint32, double> m_orderKeys;
    BrevixOperations::SavedTriggers m_removedTriggers;
    std::vector<BrevixOperations::SavedTriggerMember> m_removedConditions;
    std::vector<BrevixOperations::SavedTriggerMember> m_removedActions;
};

// Every id of the accessor's lists over the triggers of the set (out is cleared first).
void collectTriggerMembers(const IoMTcaRemovalSet::Bits& triggers, bool conditions, IoMTcaRemovalSet::Bits& out);
