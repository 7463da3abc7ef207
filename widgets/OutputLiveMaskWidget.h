#pragma once
// The editor of the Output Live mask: a filter kind (none, groups, layouts, universes, controllers
// and, while the project has DALI interfaces, DALI interfaces) and a searchable list of the
// objects of that kind with a check box each, plus "Select All". It edits the process-wide mask
// directly; there are no undo steps. "Select All" takes every object the mask knows of the kind,
// also those the search hides.

#include "editor/OutputLiveMask.h"

#include <QtCore/QHash>
#include <QtCore/QIdentityProxyModel>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QWidget>

class ControllerSortFilterModel;
class DaliInterfaceSortFilterModel;
class GroupSortFilterModel;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QSortFilterProxyModel;
class SearchField;
class ShrinkWrappedListView;
class UniverseSortFilterModel;

// The objects of the current kind with their check state taken from the mask.
class OutputLiveMaskProxyModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit OutputLiveMaskProxyModel(QAbstractItemModel* universes, QObject* parent = nullptr);

    int kind() const { return m_kind; }
    void setKind(int kind);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // "<controller> <protocol> <universe>" for a universe row.
    static QString universeText(qint32 universeId, const QString& rowText);

private:
    void maskChanged();
    void forgetUniverseTexts() { m_universeTexts.clear(); }

    int m_kind = OutputLiveMask::None;
    GroupSortFilterModel* m_groups;
    UniverseSortFilterModel* m_universes;
    ControllerSortFilterModel* m_controllers;
    DaliInterfaceSortFilterModel* m_daliInterfaces;
    bool m_updating = false;
    // The texts of the universe rows, made once per change of the universe list: the list, its
    // search and its size hint ask for them again and again.
    mutable QHash<qint32, QString> m_universeTexts;
};

class OutputLiveMaskWidget : public QWidget {
    Q_OBJECT
public:
    explicit OutputLiveMaskWidget(QAbstractItemModel* universes, QWidget* parent = nullptr);

    // Offers "By DALI interface" while the project has DALI interfaces; taking it away while it is
    // the filter sets the filter to none first.
    void refreshDaliFilter(bool present);
    void prepareForProject(class ProgressHandler&) {}

    QComboBox* kindBox() const { return m_kinds; }
    SearchField* searchField() const { return m_search; }
    ShrinkWrappedListView* listView() const { return m_list; }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    OutputLiveMaskProxyModel* checkModel() const { return m_checks; }
    QSortFilterProxyModel* textFilter() const { return m_textFilter; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showKind(int kind);
    void showSelectAllState();

    QComboBox* m_kinds;
    SearchField* m_search;
    OutputLiveMaskProxyModel* m_checks;
    QSortFilterProxyModel* m_textFilter;
    ShrinkWrappedListView* m_list;
    QCheckBox* m_selectAll;
    QSizePolicy m_inactivePolicy;
    QSizePolicy m_activePolicy;
};
