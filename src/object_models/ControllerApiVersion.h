#pragma once
// The controller API version the active project targets, and the display texts of the versions,
// for the views and commands that compare it with what an object requires.

#include <QtCore/QString>

// 12 when no project is active.
quint16 currentControllerApiVersion();
// Set when a project is activated (from its properties) and by the command that changes it.
void setCurrentControllerApiVersion(quint16 version);
// The version number the application reverts to when no project is active.
inline constexpr quint16 LatestControllerApiVersion = 12;

// 0 "Legacy", 1 "1.0" ... 11 "11.0", 12 "12.0 (latest)"; empty above 12. Translated in the
// context "QObject".
QString controllerApiVersionText(quint16 version);
