#include "models/PresetLibraryModel.h"

#include "nimbet_core/Branding.h"
#include "os/FileUtils.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

#include <set>
#include <stdexcept>

PresetLibraryModel::PresetLibraryModel(QObject* parent) : PresetLibraryModel(defaultUserPresetFolder(), parent) {}

PresetLibraryModel::PresetLibraryModel(const QString& userPresetFolder, QObject* parent)
    : QAbstractListModel(parent)
    , m_folder(userPresetFolder)
{
    loadUserPresets();
}

QString PresetLibraryModel::defaultUserPresetFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/'
           + QString(Branding::organisationName) + u'/' + QString(Branding::applicationVersionName)
           + QStringLiteral("/Timeline Presets");
}

int PresetLibraryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PresetLibraryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_entries.size()))
        return {};
    const Entry& e = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == 0 ? QVariant(e.preset.name) : QVariant();
    case CategoryRole:
        return uint(timelineElementCategory(e.preset.parameters.type()));
    case TypeRole:
        return uint(e.preset.parameters.type());
    case ParametersRole:
        return QVariant::fromValue(e.preset.parameters);
    case SourceRole:
        return QVariant::fromValue(e.source);
    default:
        return {};
    }
}

bool PresetLibraryModel::hasUserPresets() const
{
    for (const Entry& e : m_entries)
        if (e.source == User)
            return true;
    return false;
}

void PresetLibraryModel::loadUserPresets()
{
    const QDir dir(m_folder);
    if (!dir.exists())
        return;
    std::set<QUuid> ids;
    for (const Entry& e : m_entries)
        ids.insert(e.preset.id);
    std::vector<Entry> loaded;
    const QStringList names = dir.entryList({QStringLiteral("*.preset")}, QDir::Files | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        Entry e;
        e.filePath = dir.absoluteFilePath(name);
        try {
            e.preset = ElementPreset::load(e.filePath);
        } catch (const std::exception&) {
            continue; // unreadable, foreign or newer files are not listed
        }
        if (!ids.insert(e.preset.id).second)
            continue;
        e.source = User;
        loaded.push_back(std::move(e));
    }
    if (loaded.empty())
        return;
    beginInsertRows(QModelIndex(), int(m_entries.size()), int(m_entries.size() + loaded.size()) - 1);
    for (Entry& e : loaded)
        m_entries.push_back(std::move(e));
    endInsertRows();
}

bool PresetLibraryModel::writePresetFile(Entry& entry)
{
    // Every run of characters other than ASCII letters, digits, '.', '_' and '-' becomes one '_'.
    static const QRegularExpression unsafe(QStringLiteral("[^0-9a-zA-Z\\._-]+"));
    QString base = entry.preset.name;
    base.replace(unsafe, QStringLiteral("_"));
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = m_folder + u'/' + uniqueFilePath(base, QStringLiteral("preset"), m_folder);
    try {
        entry.preset.save(path);
    } catch (const std::exception&) {
        return false;
    }
    entry.filePath = path;
    return true;
}

void PresetLibraryModel::addUserPreset(const TimelineElParameters& parameters)
{
    Entry e;
    e.preset.name = timelineElementTypeName(parameters.type());
    e.preset.id = QUuid::createUuid();
    e.preset.parameters = parameters;
    e.source = User;
    // Only a preset whose file was written is listed: a row without a file would vanish at the
    // next start although the browser showed it as saved.
    if (!writePresetFile(e))
        return;
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(std::move(e));
    endInsertRows();
}
