#pragma once
// The "Add to group" submenu of the context menus of a fixture on a layout plan and of the
// project browser. It lists the groups the current selection can be added to; choosing one adds
// the selected fixtures (whole, or single elements when not all of a fixture's elements are
// selected) or the selected pixtures to that group as one undo step.
//
// The menu is built once, from the selection at construction; each action keeps its group's id.

#include <QtGui/QIcon>
#include <QtWidgets/QMenu>

#include <vector>

class AddToGroupMenu : public QMenu {
public:
    // layoutId: the layout or pixture container whose context menu is open. A layout that
    // belongs to a controller lists the pixture groups of that container, any other layout the
    // project's top-level member-list groups.
    explicit AddToGroupMenu(qint32 layoutId, QWidget* parent = nullptr);
    ~AddToGroupMenu() override;

    // Add the current selection to the group (what the entries do when triggered).
    static void addSelectionToGroup(quint32 groupId);
    static void addSelectionToPixtureGroup(quint32 pixtureGroupId);
    // Whether the selection lies wholly inside the group already (its entry is then disabled);
    // never true for an empty group.
    static bool selectionInsideGroup(quint32 groupId);
    static bool selectionInsidePixtureGroup(quint32 pixtureGroupId);

private:
    void addGroupAction(const QString& text, quint32 groupId, bool pixtureGroup, bool disabled);

    QIcon m_icon;
};
