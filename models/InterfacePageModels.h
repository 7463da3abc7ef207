#pragma once
// The pages of the project's touch interfaces (array 24) for the interface editor's page strip
// and the page pickers: one list of every page with its preview, its position in its
// interface's page order and its interface; a filter that keeps the pages of some interfaces in
// that order; and the selection bridge that keeps a page view's selection and the project's
// page selection in step.
//
// The list belongs to the interface manager, which it reaches through InterfacePageModelOwner:
// the manager answers the current page and the previews, connects its currentPageChanged to
// onCurrentPageChanged and hands the model its project and archive changes.

#include "object_models/ArchiveObjectModel.h"
#include "object_models/ArchiveObjectSelectionModel.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include "nimbet_core/ModelHelper.h"

#include <QtGui/QImage>

#include <optional>
#include <set>

class BrevixSelectionManager;

class InterfacePageModelOwner {
public:
    virtual ~InterfacePageModelOwner() = default;
    // The current page of the interface open in the editor, 0xFFFFFFFF for none.
    virtual quint32 currentPageId() const = 0;
    // The page's preview as last rendered; null when there is none.
    virtual QImage pagePreview(quint32 pageId) const = 0;
};

class InterfacePageModel : public ArchiveObjectModel, public ModelHelper {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 24;
    static constexpr int PositionRole = Qt::UserRole + 2;  // 258
    static constexpr int InterfaceRole = Qt::UserRole + 3; // 259
    static constexpr int NameRole = Qt::UserRole + 4;      // 260
    static constexpr quint32 NotListed = 0xFFFFFFFFu;

    explicit InterfacePageModel(const InterfacePageModelOwner* owner, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void activateProject();
    void deactivateProject();
    void onInterfacePageArrayChanged(const Archive::ArrayChangeSignal& signal);
    // A reorder of an interface's pages re-sorts every filtered page list (role 258).
    void onInterfaceConfigurationArrayChanged(const Archive::ArrayChangeSignal& signal);
    // Only the font changes: the new current page is bold.
    void onCurrentPageChanged();
    // The previews of these pages were rendered again.
    void onPageImagesChanged(const RowSet& pageIds);

protected:
    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override;

private:
    const InterfacePageModelOwner* m_owner;
};

// The pages of a set of interfaces (absent: every interface) in their interfaces' page order
// when sorted by role 258; pages an interface does not list sort first.
class InterfacePageFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    using InterfaceIdSet = std::optional<std::set<quint32>>;

    explicit InterfacePageFilterModel(QObject* parent = nullptr);
    // The same set (or absent again) leaves the filter as it is.
    void setInterfaceFilter(const InterfaceIdSet& interfaces);
    const InterfaceIdSet& interfaceFilter() const { return m_interfaces; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    InterfaceIdSet m_interfaces;
};

// Selecting pages in a view selects them in the project and drops the selected page switchers
// and controls; page ids past the 10240 pages a project can hold take no part.
class InterfacePageSelectionModel : public ArchiveObjectSelectionModel {
    Q_OBJECT
public:
    static constexpr std::size_t PageCapacity = 10240;

    InterfacePageSelectionModel(QAbstractItemModel* model, BrevixSelectionManager& manager, QObject* parent = nullptr);
    explicit InterfacePageSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

protected:
    void selectIndex(const QModelIndex& index, SelectionManager::Flags flags) override;
    void applyPending(const SelectionManager::Flags& flags) override;

private:
    BrevixSelectionManager& m_pages;
};
