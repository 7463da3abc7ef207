#pragma once
// The list-model base over one archive array: one row per object, in an order of its own (a
// row's number is its position), found by object id through a second view of the same rows. A
// row holds the object id, a display name and a shared read reference to the object. Models of
// single arrays derive from it and follow the array's change signals with handleArrayChange.

#include "archive/ObjectArray.h"
#include "archive/ObjectPtr.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QString>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <functional>

class ArchiveObjectModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        quint32 id = 0;
        QString name;
        Archive::ConstObjectPtr<> object;
    };
    using Rows = boost::multi_index_container<
        Row, boost::multi_index::indexed_by<
                 boost::multi_index::random_access<>,
                 boost::multi_index::ordered_unique<boost::multi_index::member<Row, quint32, &Row::id>>>>;
    using NameFunction = std::function<QString(quint32 id)>;
    // Old and new reference of an edited object; true when its row changed for the view.
    using Filter = std::function<bool(const Archive::ConstObjectPtr<>& oldObject, const Archive::ConstObjectPtr<>& newObject)>;

    explicit ArchiveObjectModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    const Rows& rows() const { return m_rows; }
    // The row of the object, -1 when it has none.
    int rowOf(quint32 id) const;

    // One pass over the signal: rows of removed objects go (one removal per run of consecutive
    // rows), edited objects that have a row get their new name and reference (and dataChanged
    // over all columns, unless the filter says nothing changed), added objects are appended at
    // the end in one insertion. Does nothing without a name function.
    void handleArrayChange(const Archive::ArrayChangeSignal& signal, const NameFunction& name, const Filter& filter = {});

protected:
    // Appends a row at the end of the sequence; false (row dropped) when the id has a row.
    // Callers announce the insertion themselves (or reset the model around it).
    bool appendRow(Row row);
    // Removes every row (callers reset the model around it).
    void clearRows();

    Rows m_rows;
};
