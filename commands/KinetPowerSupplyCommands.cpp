#include "commands/KinetPowerSupplyCommands.h"

#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 AnyScope = 0xFFFFFFFFu;

Archive::ConstObjectPtr<KinetPowerSupply> supply(quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(KinetPowerSupply::ArrayId))
        return {};
    return Archive::ConstObjectPtr<KinetPowerSupply>(Archive::getObject(KinetPowerSupply::ArrayId, id));
}

KinetPowerSupply* editSupply(quint32 id)
{
    auto* edited = Archive::editObject(KinetPowerSupply::ArrayId, id).as<KinetPowerSupply>();
    if (!edited)
        throw Archive::archive_exception(12, id, KinetPowerSupply::ArrayId);
    return edited;
}

} // namespace

SetKinetPowerSupplyNumberCommand::SetKinetPowerSupplyNumberCommand(quint32 supplyId, quint32 number, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set KiNET Power Supply Number"), parent)
    , m_supplyId(supplyId)
    , m_number(number)
{
}

bool SetKinetPowerSupplyNumberCommand::prepare()
{
    return supply(m_supplyId) && UsageTracker::isNumberFree(KinetPowerSupply::ArrayId, m_number, AnyScope);
}

void SetKinetPowerSupplyNumberCommand::swapNumber()
{
    KinetPowerSupply* edited = editSupply(m_supplyId);
    const auto old = quint32(edited->getUserNumber());
    UsageTracker::releaseNumber(KinetPowerSupply::ArrayId, old, AnyScope);
    UsageTracker::claimNumber(KinetPowerSupply::ArrayId, m_number, false, AnyScope);
    edited->setUserNumber(qint32(m_number));
    m_number = old;
}

SetKinetPowerSupplyTypeCommand::SetKinetPowerSupplyTypeCommand(quint32 supplyId, const KinetPowerSupplyType& type,
                                                               QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set KiNET Power Supply Type"), parent)
    , m_supplyId(supplyId)
    , m_type(type)
{
}

bool SetKinetPowerSupplyTypeCommand::prepare()
{
    const auto current = supply(m_supplyId);
    if (!current || current->getSupplyType() == m_type)
        return false;
    bool dropsPatch = false;
    for (quint32 port = m_type.portCount; port < current->getPortCount() && port <= 0xFFFF && !dropsPatch; ++port)
        dropsPatch = UsageTracker::universeOfPowerSupplyPort(m_supplyId, quint16(port)) != -1;
    if (dropsPatch
        && !UserPrompts::current().question(
            text(), QCoreApplication::translate("QObject", "The selected type has less ports than the current type. "
                                                           "Changing type will result in loss of patch.")))
        return false;
    return true;
}

void SetKinetPowerSupplyTypeCommand::swapType()
{
    KinetPowerSupply* edited = editSupply(m_supplyId);
    const KinetPowerSupplyType old = edited->getSupplyType();
    edited->setSupplyType(m_type);
    m_type = old;
}
