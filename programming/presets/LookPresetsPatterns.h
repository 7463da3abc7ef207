#pragma once
// Registers the pattern look presets (Tiles, Flicker, Hue Fade, Rainbow, 2D Rainbow, Random,
// Sparkle, Strobe, 2D Gradient, Text and Live Video) with the cue compiler and installs the tile
// layout in the engine, so compile and playback share one layout. Called once at start by the
// catalogue of look preset modules.

void registerLookPresetsPatterns();
