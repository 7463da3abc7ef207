#pragma once
// A check box standing for a checkable action, so that a menu option can also sit in a panel: it
// mirrors the action's checked, enabled and visible state and tool tip (and on request its text),
// and a click triggers the action. Owners listen to the action, not to the check box.

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>

class QAction;

class ActionCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ActionCheckBox(QWidget* parent = nullptr);
    explicit ActionCheckBox(QAction* action, QWidget* parent = nullptr);

    QAction* action() const { return m_action; }
    void setAction(QAction* action);
    bool showActionText() const { return m_showActionText; }
    void setShowActionText(bool show);

protected:
    void actionEvent(QActionEvent* event) override;
    void nextCheckState() override;

private:
    void updateFromAction();

    QPointer<QAction> m_action;
    bool m_showActionText = false;
};
