#include "appengine/issues/IssuesModel.h"

namespace {

bool isComplete(const Archive::ObjectTag& tag)
{
    return tag.databaseId != 0xFFFFFFFFu && tag.arrayId != 0xFFFFFFFFu && tag.objectId != 0xFFFFFFFFu;
}

} // namespace

IssuesModel::IssuesModel(const IssueMap* issues, QObject* parent)
    : QAbstractListModel(parent)
    , m_issues(issues)
{
}

int IssuesModel::rowCount(const QModelIndex&) const
{
    return int(m_rows.size());
}

QVariant IssuesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0
        || size_t(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    const auto held = [&]() -> const ObjectIssues* {
        auto it = m_issues->find(row.key);
        return it == m_issues->end() ? nullptr : &it->second;
    };
    switch (role) {
    case Qt::DisplayRole: {
        const ObjectIssues* issue = held();
        return issue ? issue->messages.join(QLatin1Char('\n')) : QString();
    }
    case KeyRole:
        return QVariant::fromValue(row.key);
    case TitleRole: {
        const ObjectIssues* issue = held();
        return issue ? issue->title : QString();
    }
    case TargetRole:
        return QVariant::fromValue(row.target);
    default:
        return {};
    }
}

QHash<int, QByteArray> IssuesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(TitleRole, "title");
    names.insert(TargetRole, "target");
    return names;
}

void IssuesModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(m_issues->size());
    for (const auto& [key, issue] : *m_issues)
        m_rows.push_back({key, isComplete(issue.target) ? issue.target : key});
    ++m_resets;
    endResetModel();
}

void IssuesModel::clear()
{
    beginResetModel();
    m_rows.clear();
    ++m_resets;
    endResetModel();
}
