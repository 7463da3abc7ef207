#pragma once
// Archive classes for the stream-reader fuzz targets: one that reads every value type, one with a
// polymorphic slot, and a numbered directory; and the reading of objects from a stream the way the
// array files do it.

#include "archive/Stream.h"

namespace ArchiveFuzz {

// Registers the fuzz classes (once).
void registerClasses();

// Reads up to `limit` object slots (or empty slots) from the stream; stops at the first failure.
void readObjects(InStream& in, int limit = 64);

// Writes one of each fuzz class, for seed files; the XML form cannot carry the bit set.
void writeSample(OutStream& out, bool withBitSet);

} // namespace ArchiveFuzz
