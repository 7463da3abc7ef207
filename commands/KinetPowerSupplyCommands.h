#pragma once
// The KiNET power supply edits of the patch view's supply table: a new user number, and a new
// type (the type name as the user entered it with the library type's port count, protocol
// version and chromasic flag). Redo and undo are the same exchange of the stored value with
// the supply's.

#include "appengine/ArchiveCommand.h"
#include "output/KinetPowerSupply.h"

using KinetPowerSupplyType = KinetPowerSupply::SupplyType;

class SetKinetPowerSupplyNumberCommand : public ArchiveCommand {
public:
    SetKinetPowerSupplyNumberCommand(quint32 supplyId, quint32 number, QUndoCommand* parent = nullptr);

    // True exactly when no supply has the number (the supply's own number included).
    bool prepare() override;

protected:
    void doArchiveEdit() override { swapNumber(); }
    void undoArchiveEdit() override { swapNumber(); }

private:
    void swapNumber();

    quint32 m_supplyId;
    quint32 m_number;
};

class SetKinetPowerSupplyTypeCommand : public ArchiveCommand {
public:
    SetKinetPowerSupplyTypeCommand(quint32 supplyId, const KinetPowerSupplyType& type, QUndoCommand* parent = nullptr);

    // False for the type the supply has. A type with fewer ports than ports that carry a
    // universe asks first and is false unless the user goes on.
    bool prepare() override;
    const KinetPowerSupplyType& type() const { return m_type; }

protected:
    void doArchiveEdit() override { swapType(); }
    void undoArchiveEdit() override { swapType(); }

private:
    void swapType();

    quint32 m_supplyId;
    KinetPowerSupplyType m_type;
};
