#include "nimbet_widgets/input/ActionCheckBox.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QActionEvent>

ActionCheckBox::ActionCheckBox(QWidget* parent) : QCheckBox(parent) {}

ActionCheckBox::ActionCheckBox(QAction* action, QWidget* parent) : QCheckBox(parent)
{
    setAction(action);
}

void ActionCheckBox::setAction(QAction* action)
{
    if (m_action) {
        QAction* old = m_action;
        m_action = nullptr;
        removeAction(old);
    }
    m_action = action;
    if (!action)
        return;
    action->setCheckable(true);
    addAction(action);
    updateFromAction();
}

void ActionCheckBox::setShowActionText(bool show)
{
    if (show == m_showActionText)
        return;
    m_showActionText = show;
    setText(show && m_action ? m_action->text() : QString());
}

void ActionCheckBox::updateFromAction()
{
    if (!m_action)
        return;
    const QSignalBlocker blocker(this);
    setEnabled(m_action->isEnabled());
    setChecked(m_action->isChecked());
    setVisible(m_action->isVisible());
    if (m_showActionText)
        setText(m_action->text());
    setToolTip(m_action->toolTip());
}

void ActionCheckBox::nextCheckState()
{
    QCheckBox::nextCheckState();
    if (m_action)
        m_action->activate(QAction::Trigger);
}

void ActionCheckBox::actionEvent(QActionEvent* event)
{
    if (!m_action || event->action() != m_action)
        return;
    if (event->type() == QEvent::ActionRemoved)
        m_action = nullptr;
    else if (event->type() == QEvent::ActionChanged)
        updateFromAction();
}
