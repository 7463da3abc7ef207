#pragma once
// The application's change listeners: 26 watched objects and 47 watched arrays, each handing
// every committed change to its receivers synchronously, in a fixed order. The table names every
// receiver, also those whose service is not built yet; the application supplies what each
// receiver does (a receiver without an action is passed over). Receivers that emit signals or
// reset models only mark themselves dirty; the flush after the edit sends what they gathered.

#include "archive/Transponders.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TransponderRegistration;

namespace ChangeListeners {

// The receiver that exists only while its window is open: passed over when it is closed.
inline constexpr const char* ReportsWindow = "ReportsWindow";

struct Receiver {
    const char* name;
    // Gets the change as a typed list of the changed objects instead of the raw signal.
    bool typed = false;
};

struct Listener {
    quint32 arrayId;
    qint32 objectId; // -1: the whole array
    std::vector<Receiver> receivers;
};

// The 73 listeners in registration order: the object listeners first.
const std::vector<Listener>& table();
inline constexpr int ObjectListenerCount = 26;
inline constexpr int ArrayListenerCount = 47;

// What the receivers do. A receiver that is not listed, or whose action for the kind of change
// is empty, is passed over.
struct Action {
    std::function<void(const Archive::ArrayChangeSignal&)> onArray;
    std::function<void(const Archive::ObjectChangeSignal&)> onObject;
};
struct Receivers {
    std::map<std::string, Action> actions;
    // Whether the reports window exists.
    std::function<bool()> reportsWindowOpen;
    // Sees every receiver a listener reaches, before its action runs (diagnostics and tests).
    std::function<void(quint32 arrayId, qint32 objectId, const char* receiver, bool typed)> observer;
};

// The registrations of the table, each dispatching to the receivers. The receivers are read at
// every change, so actions may be filled in after the registrations were made.
std::vector<TransponderRegistration> registrations(const std::shared_ptr<Receivers>& receivers);

// Runs one listener's receivers for an array or an object change.
void dispatchArray(const Listener& listener, const Receivers& receivers, const Archive::ArrayChangeSignal& signal);
void dispatchObject(const Listener& listener, const Receivers& receivers, const Archive::ObjectChangeSignal& signal);

} // namespace ChangeListeners
