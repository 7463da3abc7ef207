#pragma once
// The one place that registers every look-route and DALI preset module with the cue compiler
// (LookPresets::registerModule, DaliPresets::registerModule) when the build starts.

namespace LookPresetCatalog {
// Registers every module; calling it again registers them again (the same modules).
void registerAll();
// Removes every module registerAll registered (tests that register stand-ins of their own).
void unregisterAll();
} // namespace LookPresetCatalog

// The pattern presets (Tiles, Flicker, Hue Fade, Rainbow, 2D Rainbow, Random, Sparkle, Strobe,
// White's icon, 2D Gradient, Text and Live Video) register through this one function of their
// own unit.
void registerLookPresetsPatterns();
