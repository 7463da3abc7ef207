#pragma once
// Sets the IPv4 address of one of the project's KiNET power supplies. Refused before the push
// when the address has no host part (by its class) or another supply of the project uses it;
// setting the address a supply already has is refused silently, so no empty undo step is made.
// Redo and undo swap the stored address with the supply's and keep the usage index in step.

#include "appengine/ArchiveCommand.h"

class SetKinetPowerSupplyAddressCommand : public ArchiveCommand {
public:
    SetKinetPowerSupplyAddressCommand(quint32 supplyId, quint32 address, QUndoCommand* parent = nullptr);

    quint32 supplyId() const { return m_supplyId; }
    bool prepare() override;

protected:
    void doArchiveEdit() override { swapAddress(); }
    void undoArchiveEdit() override { swapAddress(); }

private:
    void swapAddress();

    quint32 m_supplyId;
    quint32 m_address; // the address the next run stores
};
