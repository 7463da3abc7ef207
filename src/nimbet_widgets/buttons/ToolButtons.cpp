#include "nimbet_widgets/buttons/ToolButtons.h"

#include <QtGui/QAction>
#include <QtGui/QActionEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QStylePainter>

NimbetToolButton::NimbetToolButton(QWidget* parent) : QToolButton(parent) {}

bool NimbetToolButton::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        if (QAction* action = defaultAction())
            setVisible(action->isVisible());
    }
    return QToolButton::event(event);
}

void NimbetToolButton::actionEvent(QActionEvent* event)
{
    QToolButton::actionEvent(event);
    QAction* action = event->action();
    if (action && action == defaultAction())
        setVisible(action->isVisible());
}

ConfirmedToolButton::ConfirmedToolButton(QWidget* parent) : NimbetToolButton(parent) {}

bool ConfirmedToolButton::confirm()
{
    return QMessageBox::question(QApplication::activeWindow(), m_title, m_question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ConfirmedToolButton::nextCheckState()
{
    if (confirm())
        NimbetToolButton::nextCheckState();
}

ToolButtonWithoutMenuArrow::ToolButtonWithoutMenuArrow(QWidget* parent) : QToolButton(parent) {}

void ToolButtonWithoutMenuArrow::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Without the menu features the style draws neither the small arrow nor the split arrow part;
    // the button still opens its menu.
    option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
    option.subControls &= ~QStyle::SC_ToolButtonMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
