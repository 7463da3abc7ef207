#pragma once
// The removal and restoration of triggers (array 16), trigger conditions (17) and trigger
// actions (18) that commands run inside their edits: each removal keeps what its restoration
// needs (the saved object, its place in its trigger's list, the trigger's order key in the
// trigger directory) and keeps the usage records of the IO-module data in step.

#include "archive/ObjectPtr.h"
#include "programming/IoModuleRecord.h"

#include <map>
#include <set>
#include <vector>

namespace BrevixOperations {

// A condition or action taken out of the project.
struct SavedTriggerMember {
    quint32 id = 0xFFFFFFFFu;
    Archive::ConstObjectPtr<> object;
    // Its position in its trigger's list when it was detached; -1 when it was not.
    int position = -1;
};

// A trigger taken out with the conditions and actions attached to it.
struct SavedTrigger {
    quint32 id = 0xFFFFFFFFu;
    double orderKey = 0;
    Archive::ConstObjectPtr<> trigger;
    std::vector<SavedTriggerMember> conditions;
    std::vector<SavedTriggerMember> actions;
};
using SavedTriggers = std::vector<SavedTrigger>;

// With detach set the member also leaves its trigger's list (its position is kept).
void removeTriggerCondition(SavedTriggerMember& record, quint32 conditionId, bool detach);
void restoreTriggerCondition(SavedTriggerMember& record, bool attach);
void removeTriggerAction(SavedTriggerMember& record, quint32 actionId, bool detach);
void restoreTriggerAction(SavedTriggerMember& record, bool attach);

// Removes every trigger of the set, in ascending id, from the trigger directory (at its order
// key) and array 16, each with its attached conditions and actions. A trigger without an order
// key raises std::out_of_range.
void removeTriggers(const std::set<quint32>& triggers, SavedTriggers& store, const std::map<quint32, double>& orderKeys);
// Puts every saved trigger back at its order key, then its conditions and actions; empties the
// store.
void restoreTriggers(SavedTriggers& store);

// The IO-module data of a trigger (16), condition (17) or action (18); null when the object is
// missing, of another class, or not of the IO-module type.
const IoModuleRecord* ioModuleRecordOf(quint32 arrayId, const Archive::ConstObjectPtr<>& object);

// Files or unfiles the IO-module uses of one trigger, condition or action as the edit sees it:
// the module that defines its type (used type 40) and the instance it names (41).
void updateIoModuleUses(quint32 arrayId, quint32 objectId, const Archive::ConstObjectPtr<>& object, bool add);

} // namespace BrevixOperations
