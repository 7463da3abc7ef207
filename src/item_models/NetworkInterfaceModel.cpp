#include "item_models/NetworkInterfaceModel.h"

NetworkInterfaceModel::NetworkInterfaceModel(QObject* parent) : QAbstractListModel(parent) {}

QString NetworkInterfaceModel::addressText(const MacAddress& address)
{
    QString text;
    for (uint8_t byte : address.bytes) {
        if (!text.isEmpty())
            text += u':';
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QModelIndex NetworkInterfaceModel::refresh(const MacAddress& wanted, bool addUnknown)
{
    beginResetModel();
    m_entries.clear();
    // Picks up interfaces that appeared since the last look; known ones keep their entries.
    NetworkInterfaces::refresh(true);
    int found = -1;
    for (int index : NetworkInterfaces::interfaceIndexes()) {
        Entry entry;
        if (!NetworkInterfaces::displayName(index, entry.displayName))
            continue;
        entry.index = index;
        entry.address = NetworkInterfaces::macAddress(index);
        if (entry.address == wanted)
            found = int(m_entries.size()); // a later match wins
        m_entries.push_back(std::move(entry));
    }
    if (addUnknown && found < 0 && !wanted.isNull()) {
        found = int(m_entries.size());
        m_entries.push_back({tr("[%1] Unknown interface").arg(addressText(wanted)), -1, wanted});
    }
    endResetModel();
    return found < 0 ? QModelIndex() : index(found, 0);
}

int NetworkInterfaceModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_entries.empty() ? 1 : int(m_entries.size());
}

QVariant NetworkInterfaceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    const Entry* entry = m_entries.empty() ? nullptr : &m_entries[std::size_t(index.row())];
    switch (role) {
    case InterfaceIndexRole: return entry ? entry->index : -1;
    case HardwareAddressRole: return QVariant::fromValue(entry ? entry->address : MacAddress{});
    case Qt::DisplayRole: return entry ? entry->displayName : tr("None");
    default: return {};
    }
}
