#include "nimbet_widgets/Widget.h"
