#pragma once
// The bus choice for an input of a controller or remote device: "None" and the buses of one
// kind (audio or timecode), a bus offered only when no other input uses it (or it is the one the
// edited input uses now), and buses offered only while exactly one object is being edited.

#include <QtCore/QSortFilterProxyModel>

#include <boost/dynamic_bitset.hpp>

class QStandardItemModel;

class BusFilterModel : public QSortFilterProxyModel {
public:
    static constexpr int NoType = 0;
    static constexpr int AudioBusType = 1;
    static constexpr int TimecodeBusType = 2;
    // The bus number of an item (0 "None", 100 + n timecode bus n, 200 + n audio bus n).
    static constexpr int BusNumberRole = Qt::UserRole; // 256
    using Bits = boost::dynamic_bitset<unsigned long>;

    explicit BusFilterModel(QObject* parent = nullptr);

    void setBusType(int type);
    void setEditedObjects(const Bits& objects);
    void setCurrentBus(quint8 bus);

    int busType() const { return m_busType; }
    QStandardItemModel* items() const { return m_items; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStandardItemModel* m_items = nullptr;
    qint32 m_busType = NoType;
    Bits m_edited;
    quint8 m_currentBus = 0;
};
