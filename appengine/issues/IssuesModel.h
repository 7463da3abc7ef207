#pragma once
// The list of issues for views: one row per object with issues, in the issue map's order. The
// tracker resets it once per publication, so views see one reset per batch.

#include "appengine/issues/ObjectIssues.h"

#include <QtCore/QAbstractListModel>

class IssuesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, MessagesRole, ArrayIdRole, ObjectIdRole, TargetArrayRole, TargetObjectRole };

    explicit IssuesModel(const IssueMap* issues, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rebuilds the row index from the map; views are told with one reset.
    void reset();
    // Empties the rows (the map is about to be emptied).
    void clear();
    int resetCount() const { return m_resets; }

private:
    const IssueMap* m_issues;
    std::vector<IssueMap::const_iterator> m_rows;
    int m_resets = 0;
};
