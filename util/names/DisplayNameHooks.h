#pragma once
// Hands the display texts and the DALI interface objects to the lower layers that wait for them:
// the names the project resource manager gives the owners of resources, and the DALI groups the
// build reads. The application installs them when a project opens and removes them on close.

void installDisplayNameHooks();
void uninstallDisplayNameHooks();
