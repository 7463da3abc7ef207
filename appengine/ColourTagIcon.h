#pragma once
// How a colour tag is shown in lists and pickers: a 16 by 16 swatch of its colour.

#include <QtGui/QIcon>

class ColourTag;

QIcon colourTagIcon(const ColourTag& tag);
