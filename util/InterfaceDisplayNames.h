#pragma once
// The names by which tabs, messages and lists show touch interfaces.

#include <QtCore/QString>

// The interface's name in the current database, or "Interface %1" with its number when it has
// none; empty for an id that names no interface.
QString interfaceDisplayName(quint32 interfaceId);
