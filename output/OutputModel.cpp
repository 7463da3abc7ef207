// The output model classes are header-only so far; this unit gives the library a body.
#include "output/Controller.h"
#include "output/Universe.h"
