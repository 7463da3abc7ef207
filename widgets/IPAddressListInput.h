#pragma once
// Lists of IPv4 addresses (host order, a.b.c.d = a<<24 | b<<16 | c<<8 | d; 0 means no address):
// the list model, whose adding, changing and removing a subclass may route through undo
// commands, and the kit's list input specialised for it, with the address editor as both the
// input field and the in-place editor.

#include "nimbet_widgets/input/ListInputWidget.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>

class IPAddressListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int AddressRole = 257;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // False when the address is already listed.
    virtual bool addAddress(quint32 address);
    // False for a row that does not exist.
    virtual bool removeAddress(int row);
    // False for a row that does not exist or already holds the address.
    virtual bool setAddress(int row, quint32 address);

    const QList<quint32>& addresses() const { return m_addresses; }
    // Shows a new list (for subclasses refreshing from the project).
    void setAddresses(const QList<quint32>& addresses);

private:
    QList<quint32> m_addresses;
};

class IPAddressListInputDelegate : public ListInputDelegate {
    Q_OBJECT
public:
    // The model is not owned.
    explicit IPAddressListInputDelegate(IPAddressListModel* model, QObject* parent = nullptr);

    QAbstractItemModel* model() const override;
    QLineEdit* createInput(QWidget* parent) const override;
    void connectInputChanged(QLineEdit* input, QObject* receiver, std::function<void()> reaction) const override;
    // The input holds an address other than 0.0.0.0.
    bool isInputAcceptable(QLineEdit* input) const override;
    // Hands the address to the model and, whether the model took it or not, empties the input.
    bool addFromInput(QLineEdit* input) override;
    // Only indexes of this delegate's model.
    bool removeItem(const QModelIndex& index) override;
    bool setItemFromInput(QLineEdit* editor, const QModelIndex& index) const override;
    void resetInput(QLineEdit* input) const override;

private:
    QPointer<IPAddressListModel> m_model;
};

class IPAddressListInputWidget : public ListInputWidget {
    Q_OBJECT
public:
    explicit IPAddressListInputWidget(IPAddressListInputDelegate* delegate, QWidget* parent = nullptr);
};
