#pragma once
// The layout view's "Cut", "Copy", "Paste" and "Paste Instance", shown in the Edit menu until
// the layout view carries them itself. They work on the selected fixture instances of the current
// layout (or, on a controller layout, the selected pixtures of its container) through the
// application's clipboard, which keeps their enabled state.

#include <vector>

class Clipboard;
class QAction;
class QObject;

namespace EditClipboardActions {

// Creates the four actions once (owned by `owner`) and hands them to the clipboard.
void install(Clipboard* clipboard, QObject* owner);
// The actions in menu order; empty before install.
std::vector<QAction*> actions();

} // namespace EditClipboardActions
