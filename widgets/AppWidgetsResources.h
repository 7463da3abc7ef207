#pragma once
// Registers the resources compiled into the shared widgets (licence texts, logo, plan transform
// icons); safe to call any number of times.
void initialiseAppWidgetsResources();
