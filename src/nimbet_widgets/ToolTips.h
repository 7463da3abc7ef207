#pragma once
// Tool tips that show an action's shortcut: "<text>   <shortcut>".

#include <QtCore/QString>
#include <QtGui/QKeySequence>

class QAction;

// Takes the action's own shortcut, else the given sequence, as shortcut text (native format).
// With a shortcut text the tool tip becomes the text (or the action's current tool tip when the
// text is empty), three spaces and the shortcut text; without one a non-empty text becomes the
// tool tip and an empty text changes nothing.
void setToolTipWithShortcut(QAction* action, const QKeySequence& sequence, const QString& text);
