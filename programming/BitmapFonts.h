#pragma once
// Rendering a font's bitmap glyph table: every character of the chosen character sets is drawn
// once with the platform's rasteriser into a coverage mask, so that dynamic text is later drawn
// with integer arithmetic only. Needs a Qt GUI application object (offscreen will do).

#include "programming/FontData.h"

#include <QtGui/QFont>

// The font description as a QFont: family, point size, weight, italic, and no anti-aliasing
// unless the font asks for it.
void fontDataToQFont(const FontData& description, QFont& font);
// Replaces the record with the glyphs of the description's character sets (the replacement
// character U+FFFD always).
void createBitmapFont(BitmapFont& record, const FontData& description);
