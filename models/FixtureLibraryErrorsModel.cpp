#include "models/FixtureLibraryErrorsModel.h"

FixtureLibraryErrorsModel::FixtureLibraryErrorsModel(QObject* parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<FixtureLibrary::LoadErrorLocation>("FixtureLibrary::LoadErrorLocation");
}

void FixtureLibraryErrorsModel::setErrors(const std::vector<Entry>& errors)
{
    beginResetModel();
    m_errors = errors;
    endResetModel();
}

int FixtureLibraryErrorsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_errors.size());
}

QVariant FixtureLibraryErrorsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_errors.size()))
        return {};
    const Entry& entry = m_errors[std::size_t(index.row())];
    const auto location = entry.location.value<FixtureLibrary::LoadErrorLocation>();
    if (role == Qt::DisplayRole) {
        const QString format = location.isLibraryFile() ? tr("%1 - %2") : tr("Internal error: %1 - %2");
        return format.arg(location.text, entry.message);
    }
    if (role == FilePathRole && location.isLibraryFile())
        return location.text;
    return {};
}
