#include "appengine/issues/IssuesModel.h"

IssuesModel::IssuesModel(const IssueMap* issues, QObject* parent)
    : QAbstractListModel(parent)
    , m_issues(issues)
{
}

int IssuesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant IssuesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const auto& [tag, issues] = *m_rows[size_t(index.row())];
    const bool ownTarget = issues.target.arrayId == 0xFFFFFFFFu;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return issues.title;
    case Qt::ToolTipRole:
        return issues.messages.join(QLatin1Char('\n'));
    case MessagesRole:
        return issues.messages;
    case ArrayIdRole:
        return tag.arrayId;
    case ObjectIdRole:
        return tag.objectId;
    case TargetArrayRole:
        return ownTarget ? tag.arrayId : issues.target.arrayId;
    case TargetObjectRole:
        return ownTarget ? tag.objectId : issues.target.objectId;
    default:
        return {};
    }
}

QHash<int, QByteArray> IssuesModel::roleNames() const
{
    return {{TitleRole, "title"}, {MessagesRole, "messages"}, {ArrayIdRole, "arrayId"},
            {ObjectIdRole, "objectId"}, {TargetArrayRole, "targetArrayId"}, {TargetObjectRole, "targetObjectId"}};
}

void IssuesModel::reset()
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(m_issues->size());
    for (auto it = m_issues->begin(); it != m_issues->end(); ++it)
        m_rows.push_back(it);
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
