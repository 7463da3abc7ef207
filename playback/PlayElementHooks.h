#pragma once
// The engine's hooks into the play element code: fixtures with a DALI interface get DALI fixture
// elements, DALI patch entries become their targets, and the user API's level overrides become
// direct level elements on fixed playback 0. Every engine gets them when it is made; code that
// sets hooks of its own composes them with withPlayElementHooks.

#include "playback/EngineActivation.h"

class PlaybackEngine;

// The hooks with their play-element entries filled where they are empty.
EngineHooks withPlayElementHooks(PlaybackEngine& engine, EngineHooks hooks = {});
