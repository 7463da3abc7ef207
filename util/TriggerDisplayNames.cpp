#include "util/TriggerDisplayNames.h"

#include "programming/Trigger.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

QString triggerDisplayName(const Trigger& trigger, bool withNumber, bool* usedDefault)
{
    const qint32 number = trigger.userObjectId().getUserNumber();
    QString name = trigger.getUserName();
    const bool generated = name.isEmpty();
    if (usedDefault)
        *usedDefault = generated;
    if (generated)
        name = QCoreApplication::translate("Trigger", "Trigger %1").arg(number);
    if (withNumber)
        return QStringLiteral("%1: %2").arg(number).arg(name);
    return name;
}

QString triggerDisplayName(quint32 triggerId, bool withNumber, bool* usedDefault)
{
    const Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, triggerId));
    if (!trigger) {
        if (usedDefault)
            *usedDefault = false;
        return {};
    }
    return triggerDisplayName(*trigger, withNumber, usedDefault);
}
