#include "item_models/ErrorListModel.h"

#include <QtGui/QBrush>

ErrorListModel::ErrorListModel(QObject* parent) : QAbstractListModel(parent) {}

bool ErrorListModel::addCategory(const Category& category)
{
    return m_categories.emplace(category.id, category).second;
}

bool ErrorListModel::addMessage(const QString& text, quint32 categoryId)
{
    return addMessages({text}, categoryId);
}

bool ErrorListModel::addMessages(const QStringList& texts, quint32 categoryId)
{
    if (texts.isEmpty())
        return true;
    if (!m_categories.count(categoryId))
        return false;
    const int first = int(m_messages.size());
    beginInsertRows(QModelIndex(), first, first + int(texts.size()) - 1);
    for (const QString& text : texts)
        m_messages.append({categoryId, text});
    endInsertRows();
    return true;
}

void ErrorListModel::clearMessages()
{
    beginResetModel();
    m_messages.clear();
    endResetModel();
}

void ErrorListModel::removeCategory(quint32 categoryId)
{
    beginResetModel();
    m_categories.erase(categoryId);
    m_messages.removeIf([categoryId](const Message& message) { return message.categoryId == categoryId; });
    endResetModel();
}

void ErrorListModel::clear()
{
    beginResetModel();
    m_messages.clear();
    m_categories.clear();
    endResetModel();
}

int ErrorListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: items have no children.
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ErrorListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_messages.size())
        return {};
    const Message& message = m_messages.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return message.text;
    case Qt::BackgroundRole: return QBrush(QColor(255, 255, 255));
    case Qt::ForegroundRole: {
        const auto category = m_categories.find(message.categoryId);
        QColor colour;
        if (category != m_categories.end() && category->second.colour)
            colour = *category->second.colour;
        return QBrush(colour);
    }
    default: return {};
    }
}
