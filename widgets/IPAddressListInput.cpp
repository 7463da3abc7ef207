#include "widgets/IPAddressListInput.h"

#include "nimbet_core/net/Ipv4.h"
#include "nimbet_widgets/input/IPAddressEdit.h"

#include <QtCore/QSignalBlocker>

int IPAddressListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_addresses.size());
}

QVariant IPAddressListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_addresses.size())
        return {};
    const quint32 address = m_addresses[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromLatin1(ipv4ToString(address));
    if (role == AddressRole)
        return QVariant::fromValue(uint(address));
    return {};
}

bool IPAddressListModel::addAddress(quint32 address)
{
    if (m_addresses.contains(address))
        return false;
    beginInsertRows({}, int(m_addresses.size()), int(m_addresses.size()));
    m_addresses.append(address);
    endInsertRows();
    return true;
}

bool IPAddressListModel::removeAddress(int row)
{
    if (row < 0 || row >= m_addresses.size())
        return false;
    beginRemoveRows({}, row, row);
    m_addresses.removeAt(row);
    endRemoveRows();
    return true;
}

bool IPAddressListModel::setAddress(int row, quint32 address)
{
    if (row < 0 || row >= m_addresses.size() || m_addresses[row] == address)
        return false;
    m_addresses[row] = address;
    emit dataChanged(index(row), index(row));
    return true;
}

void IPAddressListModel::setAddresses(const QList<quint32>& addresses)
{
    beginResetModel();
    m_addresses = addresses;
    endResetModel();
}

IPAddressListInputDelegate::IPAddressListInputDelegate(IPAddressListModel* model, QObject* parent)
    : ListInputDelegate(parent), m_model(model)
{
}

QAbstractItemModel* IPAddressListInputDelegate::model() const { return m_model; }

QLineEdit* IPAddressListInputDelegate::createInput(QWidget* parent) const { return new IPAddressEdit(parent); }

void IPAddressListInputDelegate::connectInputChanged(QLineEdit* input, QObject* receiver,
                                                     std::function<void()> reaction) const
{
    if (auto* edit = qobject_cast<IPAddressEdit*>(input))
        connect(edit, &IPAddressEdit::addressEdited, receiver, [reaction = std::move(reaction)] { reaction(); });
}

bool IPAddressListInputDelegate::isInputAcceptable(QLineEdit* input) const
{
    auto* edit = qobject_cast<IPAddressEdit*>(input);
    return edit && edit->address() != 0;
}

bool IPAddressListInputDelegate::addFromInput(QLineEdit* input)
{
    auto* edit = qobject_cast<IPAddressEdit*>(input);
    if (!edit)
        return false;
    const bool added = m_model && m_model->addAddress(edit->address());
    edit->setAddress(0);
    edit->setFocus(Qt::OtherFocusReason);
    return added;
}

bool IPAddressListInputDelegate::removeItem(const QModelIndex& index)
{
    if (!m_model || index.model() != m_model)
        return false;
    return m_model->removeAddress(index.row());
}

bool IPAddressListInputDelegate::setItemFromInput(QLineEdit* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<IPAddressEdit*>(editor);
    if (!edit || !m_model || index.model() != m_model)
        return false;
    return m_model->setAddress(index.row(), edit->address());
}

void IPAddressListInputDelegate::resetInput(QLineEdit* input) const
{
    if (auto* edit = qobject_cast<IPAddressEdit*>(input)) {
        const QSignalBlocker blocker(edit);
        edit->setAddress(0);
    }
}

IPAddressListInputWidget::IPAddressListInputWidget(IPAddressListInputDelegate* delegate, QWidget* parent)
    : ListInputWidget(delegate, parent)
{
}
