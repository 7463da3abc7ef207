#pragma once
// The object list the mode views put beside their editors (layouts, pixel matrices, timelines,
// touch interfaces, DALI interfaces, eDMX buses, IO module instances, trigger scripts, playback
// groups, media content): a tool bar (title, Open, the subclass's create action, Delete,
// Duplicate), a search field over the list, and a panel beside the list with the properties of
// the selection.
//
// The base keeps which objects are selected (a fixed-size bit set of object indexes, plus the
// order in which they became selected) and hands the set to the subclass once per pass of the
// event loop (applySelection), however many selection changes the pass brought. It re-selects
// its objects after the model moved, removed or changed rows (or was reset), so a selection
// follows its objects, not its rows. The list's selection is its own: the application's
// selection manager is not involved. Outside the list the base drives only the view's document
// tab model (Open, and the markers of the open and current documents).
//
// Object indexes come from the subclass (objectIndex); indexes at or beyond the capacity are
// no objects of this list and are ignored.

#include "widgets/BrevixTabBarModel.h"

#include "nimbet_widgets/TranslatableWidget.h"

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QListView>

#include <boost/dynamic_bitset.hpp>

#include <vector>


class ActionGroupLabel;
class QAction;
class QFrame;
class QHBoxLayout;
class QItemSelection;
class QLabel;
class QSortFilterProxyModel;
class QStackedWidget;
class QTimer;
class QToolBar;
class QVBoxLayout;
class SearchField;
class ShrinkWrappedListView;
class SmoothResizingContainer;

// The subclass's model as the list sees it, with a marker icon per row when a tab model is
// bound: none for an object without a tab, a grey dot for an open one, a larger dot in the link
// colour for the current tab's object.
class ObjectManagementProxyModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit ObjectManagementProxyModel(QObject* parent = nullptr);

    void setTabModel(ArchiveTabBarModel* model);
    ArchiveTabBarModel* tabModel() const { return m_tabModel; }
    // Redraws the current marker in the application palette's link colour.
    void rebuildCurrentMarker();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QIcon& closedMarker() const { return m_closed; }
    const QIcon& openMarker() const { return m_open; }
    const QIcon& currentMarker() const { return m_current; }

public slots:
    // Every row's decoration may have changed.
    void invalidate();

private:
    QPointer<ArchiveTabBarModel> m_tabModel;
    QIcon m_closed;
    QIcon m_open;
    QIcon m_current;
};

class ObjectManagementWidget : public TranslatableWidget<QWidget> {
    Q_OBJECT
public:
    using ObjectSet = boost::dynamic_bitset<unsigned long>;
    static constexpr quint32 NoObject = 0xFFFFFFFFu;

    enum ActionFlag : quint32 {
        DuplicateOffered = 1,  // the Duplicate action is shown (and canDuplicate's default)
        DuplicateMultiple = 2, // several objects may be duplicated at once
    };

    // capacity: the number of object indexes of the managed array.
    explicit ObjectManagementWidget(quint32 capacity, QWidget* parent = nullptr);
    ~ObjectManagementWidget() override;

    // The subclass's item model (role 257 or objectIndex names each row's object).
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    // Binds (or with null unbinds) the view's document tab model: Open and the markers follow it.
    void setTabModel(ArchiveTabBarModel* model);
    ArchiveTabBarModel* tabModel() const;
    // The panel beside the list. Empty texts stand for "No selection" and "Multiple selected";
    // an empty multiple text means the widget itself edits several objects.
    void setPropertiesWidget(QWidget* widget, const QString& noSelectionText, const QString& multipleText);
    QWidget* propertiesWidget() const { return m_propertiesWidget; }
    // Puts the create action in front of Delete, with the tab order Open, it, Delete.
    void insertToolAction(QAction* action);
    void setActionFlags(quint32 mask, bool on);
    quint32 actionFlags() const { return m_actionFlags; }

    // Empties the selected set and applies at once (nothing when it is already empty); the
    // list's own selection is left alone.
    void clearSelection();
    // Selects the object's row (nothing when it is not listed).
    void selectObject(quint32 objectIndex);
    void selectIndex(const QModelIndex& listIndex);
    QModelIndexList selectedSourceIndexes() const;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const;
    void editCurrent();

    void setViewMode(QListView::ViewMode mode);
    void setEditTriggers(QAbstractItemView::EditTriggers triggers);
    void setListFont(const QFont& font);
    void addListAction(QAction* action);
    void bindDeleteShortcut();
    void setSearchFocusProxyDisabled(bool disabled);
    void addWidgetBelowToolBar(QWidget* widget);
    void addWidgetBesideSearch(QWidget* widget);

    void selectCurrentTabObject(int tabIndex);
    // Starts the apply step for the end of this pass of the event loop (once, however often).
    void scheduleApply();
    // Runs a scheduled apply step now (for a caller that needs the subclass up to date at once).
    void applyPendingSelection();
    void updatePropertiesPanel();

    const ObjectSet& selectedObjects() const { return m_selected; }
    const std::vector<quint32>& selectionOrder() const { return m_order; }
    quint32 capacity() const { return quint32(m_selected.size()); }

    // The parts, for the views that arrange them and for tests.
    QListView* listView() const;
    SearchField* searchField() const { return m_search; }
    QToolBar* toolBar() const { return m_toolBar; }
    ActionGroupLabel* titleLabel() const { return m_title; }
    QAction* openAction() const { return m_open; }
    QAction* deleteAction() const { return m_delete; }
    QAction* duplicateAction() const { return m_duplicate; }
    QSortFilterProxyModel* filterModel() const { return m_filter; }
    ObjectManagementProxyModel* proxyModel() const { return m_proxy; }
    QStackedWidget* stackedWidget() const { return m_stack; }
    QLabel* noSelectionLabel() const { return m_noSelectionLabel; }
    QLabel* multipleSelectedLabel() const { return m_multipleLabel; }
    QWidget* infoPanel() const { return m_infoPanel; }

    void retranslate() override;

protected:
    virtual void updateActions();
    virtual void activateIndex(const QModelIndex& index) = 0;
    // The object index of a list row; NoObject for a row that is no object.
    virtual quint32 objectIndex(const QModelIndex& index) const;
    virtual void applySelection(const ObjectSet& selected);
    virtual bool canDelete() const { return true; }
    virtual bool canDuplicate() const { return (m_actionFlags & DuplicateOffered) != 0; }
    virtual bool canDuplicateMultiple() const { return (m_actionFlags & DuplicateMultiple) != 0; }
    virtual bool canEdit() const { return true; }
    virtual void deleteObjects(const ObjectSet& selected) = 0;
    virtual void duplicateObjects(const ObjectSet&) {}
    virtual QString title() const = 0;
    // Whether a change of a row without an object index counts as a selection change.
    virtual bool rowAffectsSelection(const QModelIndex&) const { return false; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void applyNow();
    void resync();
    void openSelected();
    void deleteSelected();
    void onSearchTextChanged(const QString& text);
    void onUpPressed();
    void onDownPressed();
    void makeCurrentAndSelected(int row);
    void updateSeparatorColour();
    // The object index when it is one of this list's (below the capacity), else NoObject.
    quint32 listedObject(const QModelIndex& index) const;

    quint32 m_actionFlags = DuplicateOffered;
    bool m_panelShowsMultiple = true;
    ObjectSet m_selected;
    std::vector<quint32> m_order;
    QTimer* m_applyTimer = nullptr;
    bool m_resyncing = false;

    QAction* m_delete = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_open = nullptr;
    QPointer<ArchiveTabBarModel> m_tabModel;
    ObjectManagementProxyModel* m_proxy = nullptr;
    QSortFilterProxyModel* m_filter = nullptr;
    QPointer<QAbstractItemModel> m_source;
    std::vector<QMetaObject::Connection> m_sourceConnections;
    QMetaObject::Connection m_tabConnection;

    QVBoxLayout* m_toolBarLayout = nullptr;
    QToolBar* m_toolBar = nullptr;
    ActionGroupLabel* m_title = nullptr;
    QWidget* m_listPanel = nullptr;
    QHBoxLayout* m_searchRow = nullptr;
    SearchField* m_search = nullptr;
    ShrinkWrappedListView* m_list = nullptr;
    QWidget* m_propertiesWidget = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_noSelectionLabel = nullptr;
    QLabel* m_multipleLabel = nullptr;
    QString m_noSelectionText;
    QString m_multipleText;
    QFrame* m_separator = nullptr;
    QWidget* m_infoPanel = nullptr;
    QWidget* m_inner = nullptr;
    SmoothResizingContainer* m_container = nullptr;
};
