#pragma once
// Look target numbers: the 12-bit number a look entry carries for the object through which an
// element reached its fixture elements. When entries of different targets meet on one fixture
// element attribute, the higher number ranks first (see LookAccumulator).
//
// Ranges: spaces 375 and up (a root space 375, a space d levels down s + 65 d + 310), space
// groups 376 + 65 d + their rank among the groups of their space, pixel matrices 1280 down by
// their place in group 2, scene targets 1024 - n, manual groups 3326 down by their place in
// group 0, other groups 3327 (group 1: 3328), fixtures 4094 and single fixture elements 4095.
//
// Every call reads the current committed project; nothing is cached.

#include <QtCore/QtGlobal>

namespace LookTargets {

inline constexpr qint32 FixtureNumber = 4094;
inline constexpr qint32 FixtureElementNumber = 4095;
// A parent chain longer than the number of spaces a project can hold is a cycle.
inline constexpr quint32 MaxSpaceDepth = 64;

struct SpaceDepth {
    quint32 depth = 0;
    bool found = false;
};

// The number of parent links above a space; a parent that does not exist ends the walk.
SpaceDepth spaceDepth(quint32 space, int databaseId = 0);
// -1 when the space does not exist.
qint32 spaceNumber(quint32 space, int databaseId = 0);
// -1 when the group does not exist (the target is skipped).
qint32 groupNumber(quint32 group, int databaseId = 0);
// -1 when the pixel matrix is not listed in group 2.
qint32 pixelMatrixNumber(quint32 pixelMatrix, int databaseId = 0);

// The parent space of a space (its location's space), 0xFFFFFFFF for a root space.
quint32 parentSpace(quint32 space, int databaseId = 0);

} // namespace LookTargets
