#pragma once
// One field of a comma-separated file as the program's CSV writers (timeline flags, object
// export) write it.

#include <QtCore/QString>

// The field quoted when it must be: when it holds a line feed, a carriage return, a double quote
// or a comma, or (with quoteEdgeSpaces) when it begins or ends with a space. A quoted field has
// its double quotes doubled and one double quote at each end; any other field comes back as it
// is. A tab is never a reason to quote, nor is any character from U+0100 up.
QString quoteCsvField(const QString& text, bool quoteEdgeSpaces);
