#include "appengine/SetKinetPowerSupplyAddressCommand.h"

#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "nimbet_core/net/Ipv4.h"
#include "output/KinetPowerSupply.h"

#include <QtCore/QCoreApplication>

namespace {

QString title() { return QCoreApplication::translate("QObject", "Set Power Supply Address"); }

} // namespace

SetKinetPowerSupplyAddressCommand::SetKinetPowerSupplyAddressCommand(quint32 supplyId, quint32 address, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Power Supply Address"), parent)
    , m_supplyId(supplyId)
    , m_address(address)
{
}

bool SetKinetPowerSupplyAddressCommand::prepare()
{
    if (m_address != 0 && hostPart(m_address) == 0) {
        UserPrompts::current().information(title(), QCoreApplication::translate("QObject", "The address must have a non-zero host ID."));
        return false;
    }
    const Archive::ConstObjectPtr<KinetPowerSupply> supply(Archive::getObject(KinetPowerSupply::ArrayId, m_supplyId));
    if (!supply || supply->getAddress() == m_address)
        return false;
    if (UsageTracker::isPowerSupplyAddressUsed(m_address)) {
        UserPrompts::current().information(
            title(), QCoreApplication::translate("QObject", "The address %1 is already used by another power supply in the project.")
                         .arg(QString::fromLatin1(ipv4ToString(m_address))));
        return false;
    }
    return true;
}

void SetKinetPowerSupplyAddressCommand::swapAddress()
{
    KinetPowerSupply* supply = Archive::editObject(KinetPowerSupply::ArrayId, m_supplyId).as<KinetPowerSupply>();
    const quint32 old = supply->getAddress();
    supply->setAddress(m_address);
    if (old != 0)
        UsageTracker::setPowerSupplyAddress(old, qint32(m_supplyId), false);
    if (m_address != 0)
        UsageTracker::setPowerSupplyAddress(m_address, qint32(m_supplyId), true);
    m_address = old;
}
