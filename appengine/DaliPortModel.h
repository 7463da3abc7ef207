#pragma once
// Every DALI port of the project with the DALI interface bound to it: one entry per controller
// with a DALI port (a WNF with its EXT expansion) and one per DALI bus of each DALI remote
// device, plus a "None" entry, kept sorted by (owner array, owner object, port). The filter
// proxy offers the ports one interface may be bound to: the free ones and its own.
//
// Roles: 256 owner array id, 257 owner object id, 258 port, 259 DALI interface id (unsigned;
// all ones for the "None" entry and for free ports).

#include "archive/ObjectArray.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSortFilterProxyModel>

#include <tuple>
#include <vector>

class DaliPortModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int OwnerArrayRole = Qt::UserRole;         // 256
    static constexpr int OwnerObjectRole = Qt::UserRole + 1;    // 257
    static constexpr int PortRole = Qt::UserRole + 2;           // 258
    static constexpr int InterfaceRole = Qt::UserRole + 3;      // 259
    static constexpr quint32 ControllerArray = 19;
    static constexpr quint32 RemoteDeviceArray = 20;
    static constexpr quint32 None = 0xFFFFFFFFu;

    struct Entry {
        quint32 ownerArray = None;
        quint32 ownerObject = None;
        quint64 port = 0;
        qint32 interfaceId = -1;
        auto key() const { return std::make_tuple(ownerArray, ownerObject, port); }
    };

    explicit DaliPortModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const std::vector<Entry>& entries() const { return m_entries; }

    void activateProject();
    void deactivateProject();
    void onControllerArrayChanged(const Archive::ArrayChangeSignal& signal);
    // Sets the entries of each device's buses; entries of buses the device no longer has go.
    void onRemoteDeviceArrayChanged(const Archive::ArrayChangeSignal& signal);
    // Hands the change to the handler of its array.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    void removeEntries(quint32 ownerArray, quint32 ownerObject);

private:
    // Inserts the entry in order, or updates the interface of the entry with its keys.
    void setEntry(const Entry& entry);
    void updateController(quint32 id);
    void updateRemoteDevice(quint32 id);

    std::vector<Entry> m_entries;
};

class DaliPortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DaliPortFilterModel(QObject* parent = nullptr);
    // -1 offers nothing at all.
    void setDaliInterfaceId(qint32 interfaceId);
    qint32 daliInterfaceId() const { return m_interfaceId; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    qint32 m_interfaceId = -1;
};
