#include "nimbet_widgets/Widget.h"
#include "model/Model.h"
