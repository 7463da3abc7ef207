#include "util/EngineDisplayNames.h"

#include "programming/StaticScene.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

namespace {

QString compose(qint32 number, const QString& name, const char* defaultText, bool withNumber, bool* usedDefault)
{
    const bool generated = name.isEmpty();
    if (usedDefault)
        *usedDefault = generated;
    const QString text = generated ? QCoreApplication::translate("DisplayNames", defaultText).arg(number) : name;
    return withNumber ? QStringLiteral("%1: %2").arg(number).arg(text) : text;
}

} // namespace

QString playbackGroupNumberDisplayName(qint32 number, bool withNumber, bool* usedDefault)
{
    if (number == -1)
        return {};
    QString name;
    if (Archive::databaseExists() && Archive::findArray(PlaybackGroup::ArrayId)) {
        Archive::ObjectIterator<PlaybackGroup> it(Archive::getArray(PlaybackGroup::ArrayId));
        while (it.next()) {
            if (it.current()->userObjectId.getUserNumber() == number) {
                name = it.current()->userObjectId.getUserName();
                break;
            }
        }
    }
    return compose(number, name, "Group %1", withNumber, usedDefault);
}

QString triggerScriptDisplayName(qint32 number, const QString& name)
{
    return compose(number, name, "Trigger Script %1", false, nullptr);
}
