#include "appengine/io_module_commands/IoMTcaRemovalSet.h"

#include "appengine/BrevixSelectionManager.h"
#include "archive/ArchiveAccess.h"
#include "programming/TriggerDirectory.h"

#include <algorithm>

namespace {

template <class F>
void forEachBit(const IoMTcaRemovalSet::Bits& bits, F f)
{
    for (auto i = bits.find_first(); i != IoMTcaRemovalSet::Bits::npos; i = bits.find_next(i))
        f(quint32(i));
}

} // namespace

IoMTcaRemovalSet::IoMTcaRemovalSet()
    : m_triggers(TriggerBits)
    , m_conditions(MemberBits)
    , m_actions(MemberBits)
{
}

void IoMTcaRemovalSet::add(quint32 arrayId, quint32 objectId)
{
    Bits* bits = arrayId == 16 ? &m_triggers : arrayId == 17 ? &m_conditions : arrayId == 18 ? &m_actions : nullptr;
    if (bits && objectId < bits->size())
        bits->set(objectId);
}

void IoMTcaRemovalSet::dropMissingTriggers()
{
    const Archive::ConstObjectPtr<TriggerDirectory> directory(
        Archive::getObject(TriggerDirectoryArray, TriggerDirectoryObject));
    forEachBit(m_triggers, [&](quint32 id) {
        const auto key = directory ? directory->numberOf(id) : std::nullopt;
        const bool exists = key && Archive::ConstObjectPtr<Trigger>(Archive::getObject(Trigger::ArrayId, id));
        if (!exists)
            m_triggers.reset(id);
        else
            m_orderKeys.try_emplace(id, *key);
    });
}

void IoMTcaRemovalSet::dropAttachedMembers()
{
    forEachBit(m_triggers, [&](quint32 id) {
        const Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, id));
        if (!trigger)
            return;
        for (quint32 c : trigger->getConditionIds())
            if (c < m_conditions.size())
                m_conditions.reset(c);
        for (quint32 a : trigger->getActionIds())
            if (a < m_actions.size())
                m_actions.reset(a);
    });
}

void collectTriggerMembers(const IoMTcaRemovalSet::Bits& triggers, bool conditions, IoMTcaRemovalSet::Bits& out)
{
    out.reset();
    forEachBit(triggers, [&](quint32 id) {
        const Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, id));
        if (!trigger)
            return;
        for (quint32 member : conditions ? trigger->getConditionIds() : trigger->getActionIds()) {
            if (member >= out.size())
                out.resize(member + 1);
            out.set(member);
        }
    });
}

void IoMTcaRemovalSet::deselect() const
{
    BrevixSelectionManager& selection = BrevixSelectionManager::instance();
    selection.lock();
    Bits members(MemberBits);
    collectTriggerMembers(m_triggers, true, members);
    Bits conditions = m_conditions;
    conditions.resize(std::max(conditions.size(), members.size()));
    members.resize(conditions.size());
    selection.selectTriggerConditions(conditions | members, SelectionManager::Deselect);
    collectTriggerMembers(m_triggers, false, members);
    Bits actions = m_actions;
    actions.resize(std::max(actions.size(), members.size()));
    members.resize(actions.size());
    selection.selectTriggerActions(actions | members, SelectionManager::Deselect);
    selection.selectTriggers(m_triggers, SelectionManager::Deselect);
    selection.unlock();
}

void IoMTcaRemovalSet::remove()
{
    forEachBit(m_actions, [&](quint32 id) {
        BrevixOperations::SavedTriggerMember member;
        BrevixOperations::removeTriggerAction(member, id, true);
        m_removedActions.push_back(std::move(member));
    });
    forEachBit(m_conditions, [&](quint32 id) {
        BrevixOperations::SavedTriggerMember member;
        BrevixOperations::removeTriggerCondition(member, id, true);
        m_removedConditions.push_back(std::move(member));
    });
    std::set<quint32> triggers;
    forEachBit(m_triggers, [&](quint32 id) { triggers.insert(id); });
    BrevixOperations::removeTriggers(triggers, m_removedTriggers, m_orderKeys);
}

void IoMTcaRemovalSet::restore()
{
    BrevixOperations::restoreTriggers(m_removedTriggers);
    // Reverse removal order puts members of one trigger back at their recorded positions.
    for (auto it = m_removedConditions.rbegin(); it != m_removedConditions.rend(); ++it)
        BrevixOperations::restoreTriggerCondition(*it, true);
    m_removedConditions.clear();
    for (auto it = m_removedActions.rbegin(); it != m_removedActions.rend(); ++it)
        BrevixOperations::restoreTriggerAction(*it, true);
    m_removedActions.clear();
}
