#pragma once
// The workstation's network interfaces as a list for pickers ("[a.b.c.d] name"), rebuilt on
// request from the core library's interface table; it does not watch the interfaces itself. A
// picker preselects the interface remembered by its hardware address, and can keep a remembered
// interface that is not present as an "Unknown interface" row. With no entries the model shows
// one row, "None", standing for no interface.

#include "nimbet_core/net/NetworkInterfaces.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>

#include <vector>

class NetworkInterfaceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role : int {
        HardwareAddressRole = Qt::UserRole + 1, // MacAddress
        InterfaceIndexRole = Qt::UserRole + 2,  // int; -1 for no interface
    };

    explicit NetworkInterfaceModel(QObject* parent = nullptr);

    // Rebuilds the list (one model reset) and returns the row of the interface whose hardware
    // address is the wanted one, the last such row when several share it. When none has it and
    // addUnknown is set, a wanted address other than all zero gets a row of its own at the end.
    // An invalid index when no row was found.
    QModelIndex refresh(const MacAddress& wanted, bool addUnknown);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "00:1a:2b:3c:4d:5e".
    static QString addressText(const MacAddress& address);

private:
    struct Entry {
        QString displayName;
        int index = -1;
        MacAddress address;
    };
    std::vector<Entry> m_entries;
};
