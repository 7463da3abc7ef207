#pragma once
// Display order for dynamic text on pixels, without a layout engine: right-to-left runs of a
// one-paragraph text are turned into visual order, Arabic letters get their joined
// presentation forms (lam-alef as one ligature), digit runs keep their reading order and
// mirrored brackets are exchanged.

#include <QtCore/QString>

// The visual-order text of a logical-order text.
QString reorderText(const QString& text);
// One right-to-left run in visual order (left to right).
QString shapeRightToLeftRun(const QString& run);
