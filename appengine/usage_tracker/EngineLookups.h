#pragma once
// The questions the playback engine and the build ask of the project-wide usage index, answered
// from the committed objects of the current project (array scans; the engine asks them when a
// project or a patch changes, not per frame). install() hands the build's lookups their answers.

#include "model/fixtures/FixtureModelKey.h"

#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <map>

namespace EngineLookups {

// The hue components of the fixture model with that key: component name -> function number;
// empty when the model has none or no model has the key.
std::map<QString, quint32> hueComponents(FixtureModelKey key);
// The controller that outputs for the given one (a KVD's WNF proxy); -1 when none.
qint32 controllerIndexLookup(quint32 controller, bool writable = false);
// The fixture that carries the RDM UID; -1 when none.
qint32 fixtureWithRdmUid(quint64 uid);
// The fixtures of a space (the fixture members of its space groups), as bits over fixture numbers.
boost::dynamic_bitset<> spaceFixtures(quint32 space);
// The universe of a DALI interface (object number); -1 when none.
qint32 universeOfKey(quint32 daliInterface);

// Installs spaceFixtures and universeOfKey as the build's lookups, and the usage index's layout
// owners and DALI universes as the display texts' lookups (project activation);
// uninstall() on close.
void install();
void uninstall();

} // namespace EngineLookups
