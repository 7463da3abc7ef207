#pragma once
// The program-wide list of theme files the user can choose from: the built-in themes of the
// program's resource folder (with its subfolders) and the theme files the user added from
// anywhere, whose paths are remembered in the settings ("Interface/Themes/Theme<N>") so the list
// survives restarts. One row per theme: its name, an icon holding the landscape splash picture
// (mode Normal) and the portrait one (mode Disabled), its path and whether it is built in.
//
// The library does not watch the file system: a file deleted while the program runs stays listed
// as it was read; at the next start a remembered file that no longer reads is dropped from the
// list and from the settings. GUI thread only.

#include <QtCore/QModelIndex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <set>

class QStandardItemModel;
class VersionedSettings;
struct ThemeSummary;

class InterfaceThemeLibrary {
public:
    enum Role {
        ThemeFilePathRole = Qt::UserRole + 1,
        BuiltInThemeRole = Qt::UserRole + 2,
    };

    // The one library, filled on the first call from the program's resource folder
    // ("interface/themes") and the program settings.
    static InterfaceThemeLibrary* instance();

    // A library over the given built-in folder (none when empty) and settings, filled at once.
    InterfaceThemeLibrary(const QString& builtInFolder, VersionedSettings& settings);
    ~InterfaceThemeLibrary();
    InterfaceThemeLibrary(const InterfaceThemeLibrary&) = delete;
    InterfaceThemeLibrary& operator=(const InterfaceThemeLibrary&) = delete;

    // ".wnt", "*.wnt" and "wnt" all give the pattern "*.wnt".
    void setFileExtension(const QString& extension);
    const QStringList& nameFilters() const { return m_nameFilters; }

    // Adds every theme file of the folder that reads in full (and, with subfolders set, of its
    // subfolders; each folder is visited once, so links that loop back are harmless). False when
    // the path is no folder.
    bool addFolder(const QString& folderPath, bool subfolders, bool builtIn);
    // Adds one file whose summary reads. False when it is no file or does not read.
    bool addThemeFile(const QString& filePath, bool builtIn);
    // Stores the path under the first free key "Interface/Themes/Theme<N>".
    void rememberThemeFile(const QString& filePath);
    // Removes the first key holding exactly the path, in every program version.
    void forgetThemeFile(const QString& filePath);

    // The first row whose path equals the path exactly (case-sensitive); invalid when none does.
    QModelIndex findTheme(const QString& filePath) const;
    QString themePath(int row) const;
    QString themePath(const QModelIndex& index) const;
    // Removes the row only; the settings are left alone.
    void removeTheme(const QModelIndex& index);

    QStandardItemModel* model() const { return m_model.get(); }

private:
    bool addFolder(const QString& folderPath, bool subfolders, bool builtIn, std::set<QString>& visited);
    void appendRow(const ThemeSummary& summary, bool builtIn);

    VersionedSettings& m_settings;
    std::unique_ptr<QStandardItemModel> m_model;
    QStringList m_nameFilters;
};
