#pragma once
// The IO module API versions live with the IO module package reader, which checks packages
// against them; the script API reaches them through this header.
#include "io_modules/IoModuleApiVersions.h"
