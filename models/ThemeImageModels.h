#pragma once
// The images of touch-interface themes for the editors' pickers: the page backgrounds, icons or
// control images of one theme (of the project, of a theme file, or the one the theme editor
// holds), with a "None" row first; the skin images with the skin property keys that use each;
// and the proxies that hide "None", filter by orientation, keep the images of some keys, or hide
// named entries of the theme library.
//
// The models do not follow the archive: the commands that change a configuration's theme or its
// images call them, and the theme editor rebuilds them when it switches themes.

#include "archive/ObjectPtr.h"
#include "interface/InterfaceSkin.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>

#include <set>

class InterfaceTheme;

class InterfaceThemeImageModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Kind { PageBackgrounds = 0, Icons = 1, ControlImages = 2 };
    static constexpr int ImageIdRole = Qt::UserRole;         // 256
    static constexpr int OrientationRole = Qt::UserRole + 1; // 257
    static constexpr quint32 NoImage = 0xFFFFFFFFu;
    static constexpr quint32 NoTheme = 0xFFFFFFFFu;

    InterfaceThemeImageModel(int kind, quint32 themeId, QObject* parent = nullptr);

    // Rebuilds from the project's theme of that id; an unknown id leaves the rows as they are.
    void setThemeId(quint32 themeId);
    quint32 themeId() const { return m_themeId; }
    // The page wizard's theme file: its images are read while the file is unpacked.
    void loadThemeFile(const QString& path);
    // "None", then one row per image of the kind in ascending id. themeFolder: where a theme
    // file was unpacked (empty for the project's themes).
    void rebuild(const InterfaceTheme* theme, const QString& themeFolder = QString());

    // Inserts the image's row at the row (negative: at the end); null without a theme.
    QStandardItem* addImage(quint32 imageId, int row);
    void removeImage(quint32 imageId);
    QModelIndex findImage(quint32 imageId) const;

    // The theme images are read from: the project's theme with the model's id as the calling
    // thread sees it (its own edit first), or null.
    virtual const InterfaceTheme* theme() const;

protected:
    QStandardItem* imageItem(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder) const;

private:
    int m_kind;
    quint32 m_themeId;
    mutable Archive::ConstObjectPtr<> m_themeRef;
};

// The images of the theme the theme editor holds (not owned).
class EditThemeImageModel : public InterfaceThemeImageModel {
    Q_OBJECT
public:
    EditThemeImageModel(int kind, const InterfaceTheme* theme, QObject* parent = nullptr);
    void setTheme(const InterfaceTheme* theme);
    const InterfaceTheme* theme() const override { return m_theme; }

private:
    const InterfaceTheme* m_theme = nullptr;
};

// Hides "None" unless asked; with an orientation (1 landscape, 2 portrait) hides the images of
// the other one (rows of orientation 0 always pass).
class InterfaceThemeImageProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setShowNone(bool show);
    void setOrientation(int orientation);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_orientation = 0;
    bool m_showNone = false;
};

using SkinPropertyKeySet = std::set<SkinPropertyKey>;

// One row per skin image a skin property of the theme uses, with the keys that use it (role
// 257, a SkinPropertyKeySet).
class InterfaceThemeSkinImageModel : public QStandardItemModel {
    Q_OBJECT
public:
    static constexpr int ImageIdRole = Qt::UserRole;  // 256
    static constexpr int KeysRole = Qt::UserRole + 1; // 257

    explicit InterfaceThemeSkinImageModel(quint32 themeId, QObject* parent = nullptr);

    void setThemeId(quint32 themeId);
    void rebuild(const InterfaceTheme* theme, const QString& themeFolder = QString());
    // Null without a theme.
    QStandardItem* addSkinImage(quint32 imageId, const SkinPropertyKey& key);
    QStandardItem* addImageUse(quint32 imageId, const SkinPropertyKey& key, const QPixmap& pixmap);
    // The row goes with its last key.
    void removeImageUse(quint32 imageId, const SkinPropertyKey& key);
    QModelIndex findImage(quint32 imageId) const;

    // The project's theme with the model's id, committed; or null.
    virtual const InterfaceTheme* theme() const;

private:
    Qt::MatchFlags m_matchFlags = Qt::MatchWrap;
    quint32 m_themeId;
    mutable Archive::ConstObjectPtr<> m_themeRef;
};

class EditThemeSkinImageModel : public InterfaceThemeSkinImageModel {
    Q_OBJECT
public:
    explicit EditThemeSkinImageModel(QObject* parent = nullptr);
    void setTheme(const InterfaceTheme* theme);
    const InterfaceTheme* theme() const override { return m_theme; }

private:
    const InterfaceTheme* m_theme = nullptr;
};

// The skin images used by at least one of the keys; an empty key set shows nothing.
class ThemeSkinImageFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setKeys(const SkinPropertyKeySet& keys);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    SkinPropertyKeySet m_keys;
};

// The theme library without the entries of the hidden names (compared case-sensitively).
class InterfaceThemeLibraryFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setNameVisible(const QString& name, bool visible);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::set<QString> m_hidden;
};
