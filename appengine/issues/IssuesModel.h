#pragma once
// The list of issues for views: one row per object with an issue, in the issue map's order. A row
// keeps the issue's key and its navigation target, and reads the texts from the map when asked,
// so a row whose issue went (a deleted object's issue leaves the map at once) shows empty texts
// until the next refresh. The tracker refreshes it once per publication: one reset per batch.

#include "appengine/issues/ObjectIssues.h"

#include <QtCore/QAbstractListModel>

#include <vector>

class IssuesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,  // the row's key as Archive::ObjectTag
        TitleRole = Qt::UserRole + 2,
        TargetRole = Qt::UserRole + 3, // where a double click goes, as Archive::ObjectTag
    };

    struct Row {
        Archive::ObjectTag key;
        Archive::ObjectTag target;
    };

    explicit IssuesModel(const IssueMap* issues, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the issue's lines joined with line feeds; KeyRole, TitleRole, TargetRole as named.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rebuilds the rows from the map; views are told with one reset.
    void refresh();
    void reset() { refresh(); }
    // Empties the rows (the map is about to be emptied).
    void clear();
    int resetCount() const { return m_resets; }
    const std::vector<Row>& rows() const { return m_rows; }

private:
    const IssueMap* m_issues;
    std::vector<Row> m_rows;
    int m_resets = 0;
};
