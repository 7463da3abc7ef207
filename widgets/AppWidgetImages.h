#pragma once
// The images of the shared widgets (popover frames, dialog overlays, the password toggle), compiled
// into the widgets library and reached through the "vlmr:" theme search path.

// Registers the images; any number of calls.
void initialiseAppWidgetImages();
