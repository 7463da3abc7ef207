#pragma once
// The user's fixture groups (array 5) and the built-in "All Fixtures" for every group picker,
// each with its colour-tag icon and a sort key that follows the project's group tree: the
// top-level groups in the order of group 0's member list, and the groups that "All Fixtures"
// lists at its place, in their own order.

#include "object_models/ArchiveObjectModel.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include <map>

class GroupModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 5;
    static constexpr quint32 AllGroups = 0;
    static constexpr quint32 AllFixtures = 1;
    static constexpr int SortKeyRole = Qt::UserRole + 2; // 258

    static GroupModel* instance();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void activateProject();
    void deactivateProject();
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

    // Group id -> sort key.
    const std::map<quint32, int>& groupOrder() const { return m_order; }
    static QString displayText(quint32 id);
    // Whether the group gets a row: not a reserved id, except "All Fixtures".
    static bool isListed(quint32 id);

private:
    GroupModel() = default;
    void computeOrder();
    std::map<quint32, int> m_order;
};

class GroupSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    explicit GroupSortFilterModel(QObject* parent = nullptr);
    // Hides "All Fixtures"; set before the first sort.
    bool hideAllFixtures = false;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
