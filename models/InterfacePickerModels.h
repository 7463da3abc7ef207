#pragma once
// The pickers of the touch-interface editors and the import and export pages: the skins of the
// project's themes, the page switchers and the layouts, each a process-wide model filled when a
// project is activated, with the filter proxies that narrow them for one picker.

#include "object_models/ArchiveObjectModel.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSortFilterProxyModel>

#include <vector>

class InterfaceTheme;

// Every skin of every theme (array 27), after a "Default" entry: one row per skin, in theme id,
// item type and skin name order.
class InterfaceSkinModel : public QAbstractListModel {
public:
    static constexpr quint32 ThemeArray = 27;
    static constexpr int SkinNameRole = Qt::UserRole + 1; // 257
    static constexpr int ThemeIdRole = Qt::UserRole + 2;  // 258
    static constexpr int ItemTypeRole = Qt::UserRole + 3; // 259

    struct Entry {
        QString skinName;
        qint32 itemType = 0;
        quint32 themeId = 0xFFFFFFFFu;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static InterfaceSkinModel* instance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows of an earlier activation are dropped first.
    void activateProject();
    void deactivateProject();
    // Created themes add their skins at the end, deleted themes lose theirs; a theme that was
    // only edited keeps its rows until the next activation.
    void onInterfaceThemeArrayChanged(const Archive::ArrayChangeSignal& signal);

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    InterfaceSkinModel() = default;
    static void appendSkins(std::vector<Entry>& out, quint32 themeId, const InterfaceTheme& theme);
    std::vector<Entry> m_entries;
};

// The skins of one theme for one item type, with "Default" (which sorts first).
class InterfaceSkinFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setThemeId(int themeId);
    void setItemType(int itemType);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    qint32 m_themeId = -1;
    qint32 m_itemType = 0;
};

// Every page switcher (array 25) after "None"; role 258 is the configuration it belongs to.
class InterfacePageSwitcherModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 25;
    static constexpr int ConfigurationRole = Qt::UserRole + 2; // 258

    static InterfacePageSwitcherModel* instance();
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void activateProject();
    void deactivateProject();
    void onInterfacePageSwitcherArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    InterfacePageSwitcherModel() = default;
};

// The page switchers of one interface configuration, "None" first.
class InterfacePageSwitcherFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    using ArchiveObjectSortFilterModel::ArchiveObjectSortFilterModel;
    void setConfigurationId(int configurationId);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    qint32 m_configurationId = -1;
};

// Every layout (array 23). An unnamed layout that a controller owns is shown by the controller's
// text, so renumbering an unnamed QMZ controller renames its DVI layout's row.
class LayoutModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 23;

    static LayoutModel* instance();
    void activateProject();
    void deactivateProject();
    void onLayoutArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onControllerArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    LayoutModel() = default;
};

// Layouts, optionally without those that a controller owns.
class LayoutFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setShowControllerLayouts(bool show);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_showControllerLayouts = true;
};
