#pragma once
// Gives the Output Live mask the project answers it cannot read from the arrays itself: the
// elements placed on a layout and the universe of each DALI interface, both from the usage
// tracker. Called on project activation, before OutputLiveMask::activate.

namespace OutputLiveMaskLink {
void install();
void uninstall();
} // namespace OutputLiveMaskLink
