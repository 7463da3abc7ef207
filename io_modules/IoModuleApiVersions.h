#pragma once
// The IO module API versions this program offers (read by the IO module package reader, editor
// and runtime), and the controller API versions IO modules may register.

#include "nimbet_core/SoftwareVersion.h"

#include <set>

// 1.0.0, 2.0.0, 2.1.0, 2.2.0, 2.2.1, 2.3.0 ... 2.8.0, 2.8.1 (no suffix).
const std::set<SoftwareVersion>& ioModuleApiVersions();
// The greatest of them (a zero version for an empty set).
SoftwareVersion latestIoModuleApiVersion();
// Whether the set holds exactly that version.
bool isKnownIoModuleApiVersion(const SoftwareVersion& version);
// The controller API versions 1 to 12.
const std::set<int>& ioModuleControllerApiVersions();
