#pragma once
// The list-model base over one archive array: one row per object, in the order the rows were
// added (the model never sorts), found by object id through a second view of the same rows. A
// row holds the object id, a display name and a read reference to the object, which derived
// models read for their own roles. Role 257 ("objectId") answers the object id in any column;
// the id 0xFFFFFFFF marks a special row that stands for no object (a "None" entry).
//
// Derived models fill the rows when a project is activated (a model reset around appendRow),
// empty them when it is deactivated, and follow the array's committed changes through
// handleArrayChange, which announces each change to the views with one notification per run of
// rows.

#include "archive/ObjectArray.h"
#include "archive/ObjectPtr.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <functional>
#include <vector>

class QAbstractProxyModel;

class ArchiveObjectModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ObjectIdRole = Qt::UserRole + 1; // 257
    static constexpr quint32 NoObject = 0xFFFFFFFFu;

    struct Row {
        quint32 id = 0;
        QString name;
        Archive::ConstObjectPtr<> object;
    };
    using Rows = boost::multi_index_container<
        Row, boost::multi_index::indexed_by<
                 boost::multi_index::random_access<>,
                 boost::multi_index::ordered_unique<boost::multi_index::member<Row, quint32, &Row::id>>>>;
    using RowBits = boost::dynamic_bitset<unsigned long>;
    using NameFunction = std::function<QString(quint32 id)>;
    // Previous and current reference of an edited object; true when its row changed for the views.
    using Filter = std::function<bool(const Archive::ConstObjectPtr<>& previous, const Archive::ConstObjectPtr<>& current)>;

    explicit ArchiveObjectModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Rows& rows() const { return m_rows; }
    // The row of the object, -1 when it has none.
    int rowForObject(quint32 id) const;

    // Applies one committed change of the model's array, objects in ascending id: edited objects
    // that have a row get their new name and reference (and dataChanged over the row, unless
    // the filter says the change does not show), rows of deleted objects go, created objects are
    // appended at the end in one insertion. Changes of objects without a row are ignored.
    void handleArrayChange(const Archive::ArrayChangeSignal& signal, const NameFunction& name,
                           const Filter& filter = Filter());
    // Removes the marked rows, one removal per run of adjacent rows.
    using QAbstractListModel::removeRows;
    void removeRows(const RowBits& rows);
    // Appends the entries in list order in one insertion; entries whose object already has a row
    // (or that repeat an earlier entry) are left out, and the insertion announces exactly the
    // rows added.
    void insertObjectRows(std::vector<Row> entries);

protected:
    // For filling inside a model reset: appends a row, false (dropped) when the id has a row.
    bool appendRow(Row row);
    // Removes every row (callers reset the model around it).
    void clearRows() { m_rows.clear(); }
    // The row's entry; the index must be valid for this model.
    const Row& rowAt(int row) const { return m_rows[std::size_t(row)]; }
    bool isRowIndex(const QModelIndex& index) const;

    Rows m_rows;
};

// The index (column 0) of the object in an ArchiveObjectModel or in any chain of proxy models
// over one; invalid when the object has no row there.
QModelIndex modelIndexForObject(const QAbstractItemModel* model, quint32 objectId);
// The row of the object in a proxy whose source is an ArchiveObjectModel; -1 when not found.
int proxyRowForObject(const QAbstractProxyModel* proxy, quint32 objectId);
