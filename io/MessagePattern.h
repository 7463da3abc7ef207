#pragma once
// Texts composed from a byte pattern and a trigger event's captured variables (log messages and
// notifications): each placeholder of the pattern is replaced by its variable's value.

#include "io/Variant.h"

#include <QtCore/QByteArray>

class SerialString;

// Fills output with the rendered bytes; when trace is given, also an escaped copy for display
// ("%" doubled, control bytes as \n, \t, \r, \0 or '\<decimal>').
void renderBytePattern(const SerialString& pattern, const VariantList& captured, QByteArray& output,
                       QByteArray* trace = nullptr);
