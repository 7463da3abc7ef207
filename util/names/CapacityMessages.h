#pragma once
// The two texts of the message box that refuses to create objects when their archive array is
// full: the main text names what could not be created, the informative text how many more fit.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// «There is insufficient capacity to create the fixture(s).»
QString insufficientCapacityMessage(quint32 arrayId, int needed);
// «You can only create 1 more fixture(s) in this project.», or with none left «You cannot
// create any more fixture(s) in this project.»
QString remainingCapacityMessage(quint32 arrayId, int free);
