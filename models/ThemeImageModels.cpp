#include "models/ThemeImageModels.h"

#include "interface/InterfaceTheme.h"
#include "interface/InterfaceThemeReader.h"
#include "util/interface/InterfaceLayout.h"
#include "util/interface/ThemeImages.h"

#include "archive/ArchiveAccess.h"

#include <QtGui/QIcon>

namespace {

bool themeArrayPresent()
{
    return Archive::databaseExists() && Archive::findArray(InterfaceThemeArrayId);
}

QIcon twoSizeIcon(const QPixmap& pixmap, QSize small, QSize large, Qt::AspectRatioMode mode)
{
    QIcon icon;
    for (QSize size : {small, large}) {
        const QPixmap scaled = pixmap.isNull() ? QPixmap() : pixmap.scaled(size, mode, Qt::FastTransformation);
        icon.addPixmap(scaled, QIcon::Normal, QIcon::Off);
    }
    return icon;
}

QStandardItem* noneItem()
{
    auto* item = new QStandardItem(QStandardItemModel::tr("None"));
    item->setData(InterfaceThemeImageModel::NoImage, InterfaceThemeImageModel::ImageIdRole);
    item->setData(0, InterfaceThemeImageModel::OrientationRole);
    return item;
}

const InterfaceTheme* committedTheme(quint32 themeId, bool inContext, Archive::ConstObjectPtr<>& holder)
{
    holder = Archive::ConstObjectPtr<>();
    if (themeId == InterfaceThemeImageModel::NoTheme || !themeArrayPresent())
        return nullptr;
    holder = inContext ? Archive::getObjectInContext(InterfaceThemeArrayId, themeId)
                       : Archive::getObject(InterfaceThemeArrayId, themeId);
    return dynamic_cast<const InterfaceTheme*>(holder.get());
}

} // namespace

InterfaceThemeImageModel::InterfaceThemeImageModel(int kind, quint32 themeId, QObject* parent)
    : QStandardItemModel(0, 1, parent)
    , m_kind(kind)
    , m_themeId(themeId)
{
    setThemeId(themeId);
}

const InterfaceTheme* InterfaceThemeImageModel::theme() const
{
    return committedTheme(m_themeId, true, m_themeRef);
}

void InterfaceThemeImageModel::setThemeId(quint32 themeId)
{
    m_themeId = themeId;
    Archive::ConstObjectPtr<> holder;
    if (const InterfaceTheme* found = committedTheme(themeId, false, holder))
        rebuild(found);
}

void InterfaceThemeImageModel::loadThemeFile(const QString& path)
{
    InterfaceThemeReader reader;
    InterfaceTheme temporary;
    // A damaged file still lists what could be read; images that cannot be read get null icons.
    reader.read(path, temporary);
    rebuild(&temporary, reader.temporaryFolderPath());
}

QStandardItem* InterfaceThemeImageModel::imageItem(const InterfaceTheme& theme, quint32 imageId,
                                                   const QString& themeFolder) const
{
    auto* item = new QStandardItem();
    item->setData(imageId, ImageIdRole);
    int orientation = 0;
    QIcon icon;
    switch (m_kind) {
    case PageBackgrounds: {
        const auto it = theme.pageBackgroundImages().find(imageId);
        orientation = it == theme.pageBackgroundImages().end() ? 0 : it->second.orientation;
        const QSize preview = getInterfacePreviewSize(Interface::Orientation(orientation)) / 2;
        icon = twoSizeIcon(themeBackgroundPixmap(theme, imageId, themeFolder), QSize(30, 18), preview,
                           Qt::KeepAspectRatio);
        break;
    }
    case Icons:
        icon = twoSizeIcon(themeIconPixmap(theme, imageId, themeFolder), QSize(18, 18), QSize(24, 24),
                           Qt::IgnoreAspectRatio);
        break;
    default:
        icon = twoSizeIcon(themeControlImagePixmap(theme, imageId, themeFolder), QSize(30, 18), QSize(120, 44),
                           Qt::KeepAspectRatio);
        break;
    }
    item->setData(orientation, OrientationRole);
    item->setData(icon, Qt::DecorationRole);
    return item;
}

void InterfaceThemeImageModel::rebuild(const InterfaceTheme* theme, const QString& themeFolder)
{
    clear();
    setColumnCount(1);
    appendRow(noneItem());
    if (theme) {
        const InterfaceTheme::ImageMap& images = m_kind == PageBackgrounds ? theme->pageBackgroundImages()
                                                 : m_kind == Icons         ? theme->icons()
                                                                           : theme->controlImages();
        for (const auto& [id, lookup] : images)
            appendRow(imageItem(*theme, id, themeFolder));
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {});
}

QStandardItem* InterfaceThemeImageModel::addImage(quint32 imageId, int row)
{
    const InterfaceTheme* current = theme();
    if (!current)
        return nullptr;
    QStandardItem* item = imageItem(*current, imageId, QString());
    if (row < 0 || row > rowCount())
        appendRow(item);
    else
        insertRow(row, item);
    return item;
}

void InterfaceThemeImageModel::removeImage(quint32 imageId)
{
    const QModelIndex found = findImage(imageId);
    if (found.isValid())
        removeRow(found.row());
}

QModelIndex InterfaceThemeImageModel::findImage(quint32 imageId) const
{
    if (rowCount() == 0)
        return {};
    const QModelIndexList hits = match(index(0, 0), ImageIdRole, QVariant(imageId), 1, Qt::MatchWrap);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

EditThemeImageModel::EditThemeImageModel(int kind, const InterfaceTheme* theme, QObject* parent)
    : InterfaceThemeImageModel(kind, NoTheme, parent)
    , m_theme(theme)
{
    rebuild(m_theme);
}

void EditThemeImageModel::setTheme(const InterfaceTheme* theme)
{
    m_theme = theme;
    rebuild(m_theme);
}

void InterfaceThemeImageProxyModel::setShowNone(bool show)
{
    if (show == m_showNone)
        return;
    m_showNone = show;
    invalidateFilter();
}

void InterfaceThemeImageProxyModel::setOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    invalidateFilter();
}

bool InterfaceThemeImageProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (row.data(InterfaceThemeImageModel::ImageIdRole).toUInt() == InterfaceThemeImageModel::NoImage && !m_showNone)
        return false;
    if (m_orientation != 0) {
        const int orientation = row.data(InterfaceThemeImageModel::OrientationRole).toInt();
        if (orientation != 0)
            return orientation == m_orientation;
    }
    return true;
}

InterfaceThemeSkinImageModel::InterfaceThemeSkinImageModel(quint32 themeId, QObject* parent)
    : QStandardItemModel(0, 1, parent)
    , m_themeId(themeId)
{
    qRegisterMetaType<SkinPropertyKeySet>("std::set<SkinPropertyKey>");
    setThemeId(themeId);
}

const InterfaceTheme* InterfaceThemeSkinImageModel::theme() const
{
    return committedTheme(m_themeId, false, m_themeRef);
}

void InterfaceThemeSkinImageModel::setThemeId(quint32 themeId)
{
    m_themeId = themeId;
    Archive::ConstObjectPtr<> holder;
    if (const InterfaceTheme* found = committedTheme(themeId, false, holder))
        rebuild(found);
}

void InterfaceThemeSkinImageModel::rebuild(const InterfaceTheme* theme, const QString& themeFolder)
{
    clear();
    setColumnCount(1);
    if (!theme)
        return;
    for (const auto& [key, images] : theme->skinImageUses()) {
        for (quint32 id : images)
            addImageUse(id, key, themeSkinImagePixmap(*theme, id, themeFolder));
    }
}

QStandardItem* InterfaceThemeSkinImageModel::addSkinImage(quint32 imageId, const SkinPropertyKey& key)
{
    const InterfaceTheme* current = theme();
    if (!current)
        return nullptr;
    return addImageUse(imageId, key, themeSkinImagePixmap(*current, imageId));
}

QStandardItem* InterfaceThemeSkinImageModel::addImageUse(quint32 imageId, const SkinPropertyKey& key,
                                                         const QPixmap& pixmap)
{
    const QModelIndex found = findImage(imageId);
    if (found.isValid()) {
        QStandardItem* item = itemFromIndex(found);
        auto keys = item->data(KeysRole).value<SkinPropertyKeySet>();
        if (keys.insert(key).second)
            item->setData(QVariant::fromValue(keys), KeysRole);
        return item;
    }
    auto* item = new QStandardItem();
    item->setData(imageId, ImageIdRole);
    item->setData(QVariant::fromValue(SkinPropertyKeySet{key}), KeysRole);
    item->setData(twoSizeIcon(pixmap, QSize(30, 18), QSize(120, 120), Qt::KeepAspectRatio), Qt::DecorationRole);
    appendRow(item);
    return item;
}

void InterfaceThemeSkinImageModel::removeImageUse(quint32 imageId, const SkinPropertyKey& key)
{
    const QModelIndex found = findImage(imageId);
    if (!found.isValid())
        return;
    QStandardItem* item = itemFromIndex(found);
    auto keys = item->data(KeysRole).value<SkinPropertyKeySet>();
    if (!keys.count(key))
        return;
    if (keys.size() == 1) {
        removeRow(found.row());
        return;
    }
    keys.erase(key);
    item->setData(QVariant::fromValue(keys), KeysRole);
}

QModelIndex InterfaceThemeSkinImageModel::findImage(quint32 imageId) const
{
    if (rowCount() == 0)
        return {};
    const QModelIndexList hits = match(index(0, 0), ImageIdRole, QVariant(imageId), 1, m_matchFlags);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

EditThemeSkinImageModel::EditThemeSkinImageModel(QObject* parent)
    : InterfaceThemeSkinImageModel(0xFFFFFFFFu, parent)
{
}

void EditThemeSkinImageModel::setTheme(const InterfaceTheme* theme)
{
    m_theme = theme;
    rebuild(m_theme);
}

void ThemeSkinImageFilterModel::setKeys(const SkinPropertyKeySet& keys)
{
    if (keys == m_keys)
        return;
    m_keys = keys;
    invalidateFilter();
}

bool ThemeSkinImageFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QVariant value = sourceModel()->index(sourceRow, 0, sourceParent).data(InterfaceThemeSkinImageModel::KeysRole);
    const auto used = value.canConvert<SkinPropertyKeySet>() ? value.value<SkinPropertyKeySet>() : SkinPropertyKeySet();
    for (const SkinPropertyKey& key : m_keys) {
        if (used.count(key))
            return true;
    }
    return false;
}

void InterfaceThemeLibraryFilterModel::setNameVisible(const QString& name, bool visible)
{
    const bool changed = visible ? m_hidden.erase(name) > 0 : m_hidden.insert(name).second;
    if (changed)
        invalidateFilter();
}

bool InterfaceThemeLibraryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return !m_hidden.count(sourceModel()->index(sourceRow, 0, sourceParent).data(Qt::DisplayRole).toString());
}
