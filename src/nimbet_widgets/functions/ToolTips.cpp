#include "nimbet_widgets/ToolTips.h"

#include <QtGui/QAction>

void setToolTipWithShortcut(QAction* action, const QKeySequence& sequence, const QString& text)
{
    if (!action)
        return;
    const QKeySequence shortcut = action->shortcut().isEmpty() ? sequence : action->shortcut();
    const QString shortcutText = shortcut.toString(QKeySequence::NativeText);
    if (!shortcutText.isEmpty()) {
        const QString base = text.isEmpty() ? action->toolTip() : text;
        action->setToolTip(base + QStringLiteral("   ") + shortcutText);
    } else if (!text.isEmpty()) {
        action->setToolTip(text);
    }
}
