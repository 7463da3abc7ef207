#include "appengine/RecentFilesModel.h"

#include "appengine/RecentFiles.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSignalBlocker>
#include <QtCore/QStringList>
#include <QtGui/QIcon>

RecentFilesModel::RecentFilesModel(RecentFiles* files, QObject* parent) : QAbstractListModel(parent), m_files(files)
{
    connect(m_files, &RecentFiles::changed, this, &RecentFilesModel::reset);
}

void RecentFilesModel::reset()
{
    beginResetModel();
    endResetModel();
}

bool RecentFilesModel::isBrowseRow(int row) const
{
    return row == 0 && m_files->count() == 0 && m_showBrowseRow && !m_holdBrowseRow;
}

int RecentFilesModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (m_files->count() == 0)
        return m_showBrowseRow && !m_holdBrowseRow ? 1 : 0;
    return m_files->count();
}

QVariant RecentFilesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const bool browse = isBrowseRow(row);
    switch (role) {
    case Qt::DisplayRole:
        return browse ? tr("Browse for an existing file...") : QFileInfo(m_files->at(row)).fileName();
    case Qt::DecorationRole:
        if (browse)
            return QIcon(QStringLiteral(":/icons/32x32/open_project.png"));
        return {};
    case PathRole: return browse ? QString() : m_files->at(row);
    case RowZeroNumberRole:
        if (row == 0 && m_rowZeroNumber != 0)
            return m_rowZeroNumber;
        return {};
    default: return {};
    }
}

bool RecentFilesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != RowZeroNumberRole)
        return QAbstractListModel::setData(index, value, role);
    if (!index.isValid() || index.row() != 0)
        return false;
    m_rowZeroNumber = value.toUInt();
    emit dataChanged(index, index, {});
    return true;
}

bool RecentFilesModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row > m_files->count() - count)
        return false;
    QStringList paths;
    for (int i = row; i < row + count; ++i)
        paths << m_files->at(i);
    const int expected = m_files->count() - count;
    // The browse row stays out of sight until the removal is told, then comes as an insert.
    m_holdBrowseRow = true;
    {
        // The list's own change signal would reset the model; the views see only the removal.
        const QSignalBlocker blocker(m_files);
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        for (const QString& path : std::as_const(paths))
            m_files->remove(path);
        endRemoveRows();
    }
    if (m_files->count() != expected) {
        // A list that refused one of the removals no longer matches what the views were told.
        m_holdBrowseRow = false;
        reset();
    } else if (expected == 0 && m_showBrowseRow) {
        beginInsertRows(QModelIndex(), 0, 0);
        m_holdBrowseRow = false;
        endInsertRows();
    }
    m_holdBrowseRow = false;
    return true;
}

void RecentFilesModel::setShowBrowseRow(bool show)
{
    if (show == m_showBrowseRow)
        return;
    const bool empty = m_files->count() == 0;
    if (empty)
        beginResetModel();
    m_showBrowseRow = show;
    if (empty)
        endResetModel();
}
