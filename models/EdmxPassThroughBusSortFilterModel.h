#pragma once
// The eDMX pass-through buses that one controller outputs (over
// GenericObjectModel<EdmxPassThroughBus>), for the bus panel and the patch view's universe
// header. The display flags choose how much each row's text says: bit 0 the bus's source,
// bit 1 its number. Nothing is listed, not even "None", until an existing controller is set.

#include "object_models/ArchiveObjectSortFilterModel.h"

class EdmxPassThroughBusSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    static constexpr int ShowNone = 1;
    static constexpr int WithSource = 1;
    static constexpr int WithNumber = 2;

    explicit EdmxPassThroughBusSortFilterModel(QObject* parent = nullptr);

    void setController(qint32 controllerId);
    qint32 controller() const { return m_controller; }
    void setSpecialRowFlag(int mask, bool on);
    // Rows already shown keep their text until they are read again.
    void setDisplayFlag(int mask, bool on);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_specialRows = 0;
    int m_display = 0;
    qint32 m_controller = -1;
};
