#pragma once
// The proxy base of the object pickers: the special row that stands for no object (object id
// 0xFFFFFFFF) sorts first, the other rows by display text in natural order ("Layout 9" before
// "Layout 10"); rows with equal texts keep their source order.

#include <QtCore/QSortFilterProxyModel>

class ArchiveObjectSortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
