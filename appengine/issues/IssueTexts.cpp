#include "appengine/issues/IssueTexts.h"

#include "appengine/issues/NodeStatusSource.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "model/RemoteDevice.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/SerialString.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <vector>

namespace IssueText {

QString tr(const char* text)
{
    return QCoreApplication::translate("IssueTracker", text);
}

QString remoteDeviceTypeName(const RDKey& device)
{
    const QString model = productModelName(device.type, kNoEdition, false);
    return device.number == 0 ? model : QStringLiteral("%1 %2").arg(model).arg(device.number);
}

QString remoteDeviceDisplayName(quint32 deviceId)
{
    Archive::ConstObjectPtr<RemoteDevice> device(Archive::getObject(20, deviceId));
    if (!device)
        return {};
    if (!device->getUserName().trimmed().isEmpty())
        return device->getUserName();
    RDKey key;
    key.type = device->getType();
    key.number = device->getNumber();
    return remoteDeviceTypeName(key);
}

QString serialStringToText(const SerialString& pattern)
{
    QString text;
    std::size_t wildcard = 0;
    for (std::size_t i = 0; i <= pattern.bytes.size(); ++i) {
        while (wildcard < pattern.wildcards.size() && pattern.wildcards[wildcard].position == i) {
            text += QLatin1Char('*');
            ++wildcard;
        }
        if (i < pattern.bytes.size())
            text += QChar(ushort(pattern.bytes[i]));
    }
    for (; wildcard < pattern.wildcards.size(); ++wildcard)
        text += QLatin1Char('*');
    return text;
}

QString universeDisplayName(quint32 universeId)
{
    Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
    if (!universe)
        return {};
    const Patch::UniverseKey& key = universe->getKey();
    switch (key.type) {
    case 4: return tr("Art-Net %1").arg(key.getNumber());
    case 16: return tr("sACN %1").arg(key.getNumber());
    case 512: return tr("DALI %1").arg(key.getNumber());
    default: return tr("Universe %1").arg(key.getNumber());
    }
}

QString daliInterfaceDisplayName(qint32 interfaceId)
{
    return tr("Interface %1").arg(interfaceId);
}

QString controllerReferenceName(qint32 reference)
{
    if (reference == -2)
        return tr("All Controllers");
    if (reference < 0)
        return {};
    return controllerDisplayName(quint32(reference));
}

bool wildcardMatches(const QString& pattern, const QString& key)
{
    if (pattern.size() > MaxWildcardLength || key.size() > MaxWildcardLength)
        return false;
    // Greedy scan with one backtrack point: linear in practice, quadratic at worst.
    qsizetype p = 0, k = 0, star = -1, resume = 0;
    while (k < key.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            resume = k;
        } else if (p < pattern.size() && key[k] != QLatin1Char('/')
                   && (pattern[p] == QLatin1Char('?') || pattern[p] == key[k])) {
            ++p;
            ++k;
        } else if (p < pattern.size() && pattern[p] == key[k] && key[k] == QLatin1Char('/')) {
            ++p;
            ++k;
        } else if (star >= 0 && key[resume] != QLatin1Char('/')) {
            p = star + 1;
            k = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

QString resourceFilePath(const QUuid& resourceId)
{
    if (resourceId.isNull())
        return {};
    Archive::ConstObjectPtr<BrevixProjectResourceManager> manager = projectResourceManager();
    return manager ? manager->resourcePath(resourceId) : QString();
}

bool resourceFileExists(const QUuid& resourceId)
{
    const QString path = resourceFilePath(resourceId);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool projectFileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    if (info.isRelative()) {
        Archive::ConstObjectPtr<BrevixProjectResourceManager> manager = projectResourceManager();
        if (!manager || manager->projectFolder().isEmpty())
            return false;
        info = QFileInfo(QDir(manager->projectFolder()), path);
    }
    return info.isFile();
}

QString memoryCardMessage(int card, const QString& serial)
{
    switch (card) {
    case NodeStatus::CardMissing:
        return tr("The device, %1, is missing its memory card").arg(serial);
    case NodeStatus::CardReadOnly:
        return tr("The device, %1, has a read-only memory card").arg(serial);
    case NodeStatus::CardCorrupt:
        return tr("The device, %1, has a corrupt memory card").arg(serial);
    default:
        return {};
    }
}

} // namespace IssueText
