#include "nimbet_widgets/popover/PopoverWidgetAction.h"

#include "nimbet_widgets/buttons/ToolButtons.h"
#include "nimbet_widgets/popover/Popover.h"

#include <QtWidgets/QToolBar>

PopoverWidgetAction::PopoverWidgetAction(QWidget* content, const QKeySequence& shortcut, QObject* parent)
    : QWidgetAction(parent), m_shortcut(shortcut), m_content(content)
{
    setEnabled(content != nullptr);
    connect(this, &QAction::changed, this, [this] { closeWhenDisabled(); });
}

PopoverWidgetAction::PopoverWidgetAction(QWidget* content, QObject* parent)
    : PopoverWidgetAction(content, QKeySequence(), parent)
{
}

PopoverWidgetAction::PopoverWidgetAction(QObject* parent) : PopoverWidgetAction(nullptr, QKeySequence(), parent) {}

PopoverWidgetAction::~PopoverWidgetAction() = default;

void PopoverWidgetAction::setContentWidget(QWidget* content)
{
    m_content = content;
    setEnabled(content != nullptr);
}

QWidget* PopoverWidgetAction::createWidget(QWidget* parent)
{
    auto* button = new NimbetToolButton(parent);
    button->setDefaultAction(this);
    if (auto* toolBar = qobject_cast<QToolBar*>(parent)) {
        button->setToolButtonStyle(toolBar->toolButtonStyle());
        button->setIconSize(toolBar->iconSize());
        connect(toolBar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
        connect(toolBar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    }
    if (!m_shortcut.isEmpty())
        button->setShortcut(m_shortcut);
    connect(button, &QToolButton::clicked, this, [this, button] { onButtonClicked(button); });
    return button;
}

void PopoverWidgetAction::onButtonClicked(QToolButton* button)
{
    if (m_content && button)
        open(button);
}

void PopoverWidgetAction::open(QToolButton* button)
{
    Popover::show(m_content.data(), button->parentWidget(), button->geometry(), Qt::Edge(m_popoverEdge), true);
}

void PopoverWidgetAction::showPopover(QWidget* widget)
{
    if (!isEnabled() || !widget || !m_content)
        return;
    const QList<QWidget*> buttons = createdWidgets();
    for (QWidget* created : buttons) {
        auto* button = qobject_cast<QToolButton*>(created);
        if (button && widget->isAncestorOf(button)) {
            Popover::closeAll();
            open(button);
            return;
        }
    }
}

void PopoverWidgetAction::closeWhenDisabled()
{
    if (!isEnabled() && m_content && m_content->isVisible())
        Popover::closeFrom(m_content.data());
}
