#pragma once
// What the trigger manager asks of the IO-module runtime, which runs the modules' Lua on its own
// thread. The runtime installs itself with TriggerManager::setIoModuleRuntime; without one, IO
// Module events are dropped and IO Module triggers do not match, each with one log line.
//
// The asking calls come from the playback thread, which waits for the answer: an implementation
// bounds that wait (WaitLimit) and answers false when the module did not reply in time, so that
// a stuck module cannot stop the engine.

#include "io/Variant.h"

#include <QtCore/QtGlobal>

#include <chrono>

class TriggerActionData;
class TriggerConditionData;
class TriggerData;
struct TriggerEvent;

class IoModuleRuntime {
public:
    static constexpr std::chrono::milliseconds WaitLimit{100};

    virtual ~IoModuleRuntime() = default;
    // Whether the module of the instance lets a trigger without an instance match it.
    virtual bool allowsAnyInstance(quint32 instance) = 0;
    // The module's trigger matched (it may append captured variables).
    virtual bool matchTrigger(quint32 instance, quint32 triggerIndex, const TriggerData& data, VariantList& captured) = 0;
    // After an IO Module event was offered to all triggers; does not wait.
    virtual void clearMatchData(quint32 instance, quint32 triggerIndex, quint16 typeSlot) = 0;
    // A broadcast or targeted IO Module event's variables for every module; does not wait.
    virtual void broadcast(const VariantList& variables) = 0;
    // Whether an IO Module condition holds, the negation already applied; waits for the module.
    virtual bool testCondition(const TriggerConditionData&, const TriggerEvent&, bool negated) { return negated; }
    // Hands an IO Module action and its event to the module; does not wait.
    virtual void runTriggerAction(const TriggerActionData&, const TriggerEvent&) {}
};
