#pragma once
// What the display texts ask of the project-wide usage index. The application installs the
// usage tracker's answers when a project opens; until then (and in tools and tests without an
// application) the answers are read from the committed archive.

#include <QtCore/QtGlobal>

#include <functional>

namespace NameLookups {

// The controller that owns a layout; -1 when none.
using LayoutController = std::function<qint32(quint32 layoutId)>;
// The universe that carries a DALI interface; -1 when none.
using DaliInterfaceUniverse = std::function<qint32(quint32 interfaceId)>;

// An empty function restores the archive answer.
void setLayoutController(LayoutController lookup);
void setDaliInterfaceUniverse(DaliInterfaceUniverse lookup);

qint32 controllerOfLayout(quint32 layoutId);
qint32 daliInterfaceUniverse(quint32 interfaceId);

} // namespace NameLookups
