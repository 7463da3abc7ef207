#pragma once
// An upload or save progress record drawn as a progress bar inside a list or table cell. The
// delegates of the controller upload list and of the controller-project save page call it for
// every cell whose display data holds a ProgressVariant (and paint other cells themselves).

#include "appengine/upload/ProjectUploadState.h"

#include <QtWidgets/QStyleOptionProgressBar>

class QPainter;
class QModelIndex;
class QStyleOptionViewItem;

// The bar as it is drawn: its rectangle, range 0 to 100, progress (-1 for an empty bar when the
// total is 0) and text ("Upload 50%").
QStyleOptionProgressBar progressCellOption(const ProgressVariant& progress, const QStyleOptionViewItem& option);
void paintProgressCell(const ProgressVariant& progress, QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index);
