#pragma once
// The project's controllers (array 19) for every controller picker, after seven special rows
// that stand for symbolic choices: no controller, all controllers, the device owner, the network
// primary (twice, ids -4 and -7), the interface owner and the local controller. Each picker puts
// its own ControllerSortFilterModel on the one model and chooses which special rows, controller
// types and controllers it offers.

#include "object_models/ArchiveObjectModel.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include <QtCore/QMetaObject>

#include <boost/dynamic_bitset.hpp>

class ControllerModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 19;
    static constexpr int TypeRole = Qt::UserRole + 2;         // 258
    static constexpr int UserNumberRole = Qt::UserRole + 3;   // 259
    static constexpr int CapacityRole = Qt::UserRole + 4;     // 260
    static constexpr int ChannelCountRole = Qt::UserRole + 5; // 261

    // The special rows: id (as a signed controller reference), filter flag bit, text.
    struct SpecialRow {
        qint32 id;
        int flagBit;
        const char* text;
    };
    static const std::vector<SpecialRow>& specialRows();
    // The flag bit (and sort rank) of a special row's id, -1 for any other id.
    static int specialRank(quint32 id);

    static ControllerModel* instance();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Fills the rows (special rows, then the controllers in ascending id) and follows the patch:
    // every patch change re-announces all rows, so the channel counts are read again.
    void activateProject();
    // Stops following the patch and empties the rows.
    void deactivateProject();
    // Applies the entries of one committed change of the controller array one at a time, in the
    // record's order, each with its own notification.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

    static QString displayText(quint32 id);

private:
    ControllerModel() = default;
    void patchChanged();
    QMetaObject::Connection m_patchConnection;
};

class ControllerSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    static constexpr int ControllerCount = 40;
    static constexpr int TypeCount = 11;
    using Bits = boost::dynamic_bitset<unsigned long>;

    explicit ControllerSortFilterModel(QObject* parent = nullptr);

    // Sets or clears the special-row flag bits (bit n shows the special row of rank n).
    void setFilterFlag(quint32 flags, bool on);
    void setShowControllers(bool show);
    // Only controllers of these type codes (an empty list: any type from 1 to 10).
    void setControllerTypes(const QList<int>& types);
    // Only these controllers / all but these. Setting one kind clears the other; an empty set
    // means no restriction. Sets are cut or padded to 40 bits.
    void setIncludedControllers(const Bits& controllers);
    void setExcludedControllers(const Bits& controllers);
    void resetFilters();

    quint32 filterFlags() const { return m_flags; }
    const Bits& includedControllers() const { return m_included; }
    const Bits& excludedControllers() const { return m_excluded; }
    const Bits& controllerTypes() const { return m_types; }
    bool showControllers() const { return m_showControllers; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void setControllerSet(Bits& set, Bits& other, const Bits& controllers);

    Bits m_types{TypeCount};
    bool m_showControllers = true;
    Bits m_included{ControllerCount};
    Bits m_excluded{ControllerCount};
    quint32 m_flags = 0;
};
