#pragma once
// Questions the build asks of the project-wide usage index, answered from committed objects by
// whoever keeps that index. Each lookup is installed once per project activation and may be
// called from build workers. Without an installed lookup the answer is "none".

#include <QtCore/QtGlobal>

#include <functional>

namespace BuildLookups {

// The universe recorded for a DALI interface (its object number); -1 when none.
using DaliInterfaceUniverse = std::function<qint32(quint32 interfaceId)>;
void setDaliInterfaceUniverse(DaliInterfaceUniverse lookup);
qint32 daliInterfaceUniverse(quint32 interfaceId);

} // namespace BuildLookups
