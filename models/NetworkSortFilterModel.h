#pragma once
// The network view's proxy over NetworkModel: sorts the rows of every parent by the cells' sort
// key, then by product type and serial so that rows with equal keys keep a meaningful, stable
// order; filters nothing. Maps the model's lookups of project objects to proxy indexes.

#include <QtCore/QSortFilterProxyModel>

class NetworkSortFilterModel : public QSortFilterProxyModel {
public:
    explicit NetworkSortFilterModel(QObject* parent = nullptr);
    ~NetworkSortFilterModel() override;

    QModelIndex indexForController(quint32 controllerId) const;
    QModelIndexList indexesForRemoteDevice(quint32 deviceId) const;
    QModelIndexList indexesForThirdPartyDevice(quint32 deviceId) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
