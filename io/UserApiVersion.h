#pragma once
// The controller API version of the open project: the version of the controller scripting API
// the project is written against, kept as one process-wide value so that the script API
// registration, the IO module checks and the IO module tree need not open the project
// properties each time. 12, the latest version, while no project is open.
//
// The multi-controller flag is worked out once at activation: a project at version 5 or later
// with more than one controller keeps user variables per controller.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

inline constexpr quint16 LatestUserApiVersion = 12;

quint16 userApiVersion();
// The command that changes the project's version calls this in its redo and undo, right after
// writing the property, so the value always equals the stored one.
void setUserApiVersion(quint16 version);
// "Legacy" (0), "1.0" .. "11.0", "12.0 (latest)" (12); empty for 13 and beyond.
QString userApiVersionName(quint16 version);

bool isMultiControllerProject();

// Reads the version from the project properties (array 0, object 0) of the database (0: the
// current one) and works out the multi-controller flag from the controllers (array 19).
void activateUserApiVersion(int databaseId = 0);
// Back to the latest version, flag off.
void deactivateUserApiVersion();
