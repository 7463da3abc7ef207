#include "model/Model.h"
#include "nimbet_widgets/Widget.h"
