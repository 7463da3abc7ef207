#pragma once
// The proxies that composition and colour-tag pickers put on their list models.

#include "object_models/ArchiveObjectSortFilterModel.h"

// Compositions (over GenericObjectModel<Composition>): the "None" (flag 1) and "All
// Compositions" (flag 2) rows on request, and optionally only the compositions of one controller
// (as the usage index records them) or of controllers of one type. Sorted as the base sorts.
class CompositionSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    static constexpr quint32 ShowNone = 1;
    static constexpr quint32 ShowAll = 2;
    static constexpr quint8 AnyType = 255;

    explicit CompositionSortFilterModel(QObject* parent = nullptr);
    void setFilterFlag(quint32 flags, bool on);

    // Set directly by the owning widget, which then invalidates the filter.
    qint32 controllerId = -1;
    quint8 controllerType = AnyType;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    quint32 m_flags = 0;
};

// Colour tags (over the application's ColourTagModel): "None" first when flag 1 is set, then the
// tags in ascending id; their (empty) texts play no part.
class ColourTagSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    static constexpr quint32 ShowNone = 1;

    ColourTagSortFilterModel(QAbstractItemModel* source, QObject* parent = nullptr);
    void setFilterFlag(quint32 flags, bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    quint32 m_flags = 0;
};
