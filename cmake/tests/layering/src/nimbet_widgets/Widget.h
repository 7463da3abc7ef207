#pragma once
#include "os/Core.h"
