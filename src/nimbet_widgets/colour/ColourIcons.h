#pragma once
// The kit's compiled-in colour-picker icons, reached through the "nimbet:" prefix
// ("nimbet:/nimbet_widgets/icons/..."). Safe to call more than once.
void ensureNimbetIcons();
