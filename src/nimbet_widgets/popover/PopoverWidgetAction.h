#pragma once
// A tool bar action whose button opens a content widget in a popover below the button instead of
// running a command. The action is enabled exactly while it has a content widget; disabling it
// closes its popover.

#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidgetAction>

class QToolButton;

class PopoverWidgetAction : public QWidgetAction {
public:
    PopoverWidgetAction(QWidget* content, const QKeySequence& shortcut, QObject* parent);
    PopoverWidgetAction(QWidget* content, QObject* parent);
    explicit PopoverWidgetAction(QObject* parent);
    ~PopoverWidgetAction() override;

    QWidget* contentWidget() const { return m_content.data(); }
    void setContentWidget(QWidget* content);
    // Opens the content on the first of the action's buttons inside the widget, after closing
    // every popover; nothing while disabled or when no button lies inside it.
    void showPopover(QWidget* widget);

protected:
    QWidget* createWidget(QWidget* parent) override;
    virtual void onButtonClicked(QToolButton* button);

private:
    void closeWhenDisabled();
    void open(QToolButton* button);

    int m_popoverEdge = Qt::BottomEdge;
    QKeySequence m_shortcut;
    QPointer<QWidget> m_content;
};
