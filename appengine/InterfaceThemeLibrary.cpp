#include "appengine/InterfaceThemeLibrary.h"

#include "nimbet_core/VersionedSettings.h"
#include "interface/InterfaceTheme.h"
#include "interface/InterfaceThemeFile.h"
#include "interface/InterfaceThemeReader.h"
#include "nimbet_core/ApplicationResourcePaths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>

namespace {

const QString ThemesGroup = QStringLiteral("Interface/Themes");
const QString ThemeKeyPrefix = QStringLiteral("Interface/Themes/Theme");

} // namespace

InterfaceThemeLibrary* InterfaceThemeLibrary::instance()
{
    static InterfaceThemeLibrary* library = [] {
        const QString resources = resourcesFolder();
        return new InterfaceThemeLibrary(
            resources.isEmpty() ? QString() : resources + QStringLiteral("/interface/themes"),
            *VersionedSettings::instance());
    }();
    return library;
}

InterfaceThemeLibrary::InterfaceThemeLibrary(const QString& builtInFolder, VersionedSettings& settings)
    : m_settings(settings)
    , m_model(std::make_unique<QStandardItemModel>())
{
    setFileExtension(THEME_FILE_EXTENSION);
    if (!builtInFolder.isEmpty())
        addFolder(builtInFolder, true, true);
    for (const QString& key : m_settings.childKeys(ThemesGroup, VersionedSettings::TakeOverOlderVersions)) {
        const QString path = m_settings.value(key).toString();
        if (!addThemeFile(path, false))
            m_settings.remove(key, true);
    }
}

InterfaceThemeLibrary::~InterfaceThemeLibrary() = default;

void InterfaceThemeLibrary::setFileExtension(const QString& extension)
{
    QString pattern = extension;
    if (pattern.startsWith(u'.'))
        pattern.prepend(u'*');
    else if (!pattern.startsWith(QLatin1String("*.")))
        pattern.prepend(QLatin1String("*."));
    m_nameFilters = QStringList{pattern};
}

bool InterfaceThemeLibrary::addFolder(const QString& folderPath, bool subfolders, bool builtIn)
{
    std::set<QString> visited;
    return addFolder(folderPath, subfolders, builtIn, visited);
}

bool InterfaceThemeLibrary::addFolder(const QString& folderPath, bool subfolders, bool builtIn,
                                      std::set<QString>& visited)
{
    const QFileInfo info(folderPath);
    if (!info.isDir())
        return false;
    // A link back to a folder already listed would otherwise recurse without end.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !visited.insert(canonical).second)
        return true;

    const QDir folder(folderPath);
    InterfaceThemeReader reader;
    const QFileInfoList files = folder.entryInfoList(m_nameFilters, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        ThemeSummary summary;
        if (!reader.readSummary(path, summary))
            continue;
        InterfaceTheme check;
        if (!reader.read(path, check))
            continue;
        appendRow(summary, builtIn);
    }
    if (subfolders) {
        const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& sub : folders) {
            if (!addFolder(sub.absoluteFilePath(), true, true, visited))
                return false;
        }
    }
    return true;
}

bool InterfaceThemeLibrary::addThemeFile(const QString& filePath, bool builtIn)
{
    const QFileInfo info(filePath);
    if (!info.exists() || info.isDir())
        return false;
    InterfaceThemeReader reader;
    ThemeSummary summary;
    if (!reader.readSummary(filePath, summary))
        return false;
    appendRow(summary, builtIn);
    return true;
}

void InterfaceThemeLibrary::appendRow(const ThemeSummary& summary, bool builtIn)
{
    auto* item = new QStandardItem(summary.name);
    QIcon icon;
    if (!summary.landscapeSplash.isNull())
        icon.addPixmap(QPixmap::fromImage(summary.landscapeSplash), QIcon::Normal, QIcon::Off);
    if (!summary.portraitSplash.isNull())
        icon.addPixmap(QPixmap::fromImage(summary.portraitSplash), QIcon::Disabled, QIcon::Off);
    item->setData(icon, Qt::DecorationRole);
    item->setData(summary.path, ThemeFilePathRole);
    item->setData(builtIn, BuiltInThemeRole);
    item->setEditable(false);
    m_model->appendRow(item);
}

void InterfaceThemeLibrary::rememberThemeFile(const QString& filePath)
{
    for (int n = 0;; ++n) {
        const QString key = ThemeKeyPrefix + QString::number(n);
        if (m_settings.value(key).typeId() != QMetaType::QString) {
            m_settings.setValue(key, filePath);
            return;
        }
    }
}

void InterfaceThemeLibrary::forgetThemeFile(const QString& filePath)
{
    for (const QString& key : m_settings.childKeys(ThemesGroup, VersionedSettings::TakeOverOlderVersions)) {
        if (m_settings.value(key).toString() == filePath) {
            m_settings.remove(key, true);
            return;
        }
    }
}

QModelIndex InterfaceThemeLibrary::findTheme(const QString& filePath) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (index.data(ThemeFilePathRole).toString() == filePath)
            return index;
    }
    return QModelIndex();
}

QString InterfaceThemeLibrary::themePath(int row) const { return themePath(m_model->index(row, 0)); }

QString InterfaceThemeLibrary::themePath(const QModelIndex& index) const
{
    const QStandardItem* item = m_model->itemFromIndex(index);
    return item ? item->data(ThemeFilePathRole).toString() : QString();
}

void InterfaceThemeLibrary::removeTheme(const QModelIndex& index)
{
    if (index.isValid() && index.model() == m_model.get())
        m_model->removeRow(index.row(), index.parent());
}
