#pragma once
// How the application drives the IO module runtime: the simulation notices that start, pause,
// resume and reset it, and its start and stop with the project. Every IoM call does nothing
// while no runtime runs, so the notices can stay installed for good.

#include "appengine/SimulationController.h"

#include <QtCore/QString>

// Start: initialise then network up; resume: network up; pause: network down; reset (after its
// pause): cleanup.
SimulationController::IoModuleRuntime ioModuleSimulationNotices();

// Starts the runtime for the activated project in the working folder: the modules' folder
// "<working folder>/io_modules", the project's TLS certificate (or the setting), and forwarding
// of every committed change of arrays 40 and 41 to the runtime. False when one already runs.
bool startIoModuleRuntime(const QString& workingFolder);
// Stops the forwarding and the runtime (the manager and its Lua states end on their thread).
void stopIoModuleRuntime();
