#include "appengine/Engine.h"
#include "nimbet_widgets/Widget.h"
