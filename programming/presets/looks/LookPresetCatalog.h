#pragma once
// The one place that registers every look-route and DALI preset module with the cue compiler
// (LookPresets::registerModule, DaliPresets::registerModule) when the build starts, and that
// finds a module's icon by element type (presetParameterText has the modules' summaries).

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <optional>

class TimelineElParameters;

namespace LookPresetCatalog {
// Registers every module; calling it again registers them again (the same modules).
void registerAll();
// Removes every module registerAll registered (tests that register stand-ins of their own).
void unregisterAll();

// The preset library's icon of the element's module (GUI thread); a null pixmap for other types.
QPixmap icon(const TimelineElParameters& parameters, int width, int height);
} // namespace LookPresetCatalog

// The pattern presets (Tiles, Flicker, Hue Fade, Rainbow, 2D Rainbow, Random, Sparkle, Strobe,
// White's icon, 2D Gradient, Text and Live Video) register through this one function of their
// own unit.
void registerLookPresetsPatterns();
