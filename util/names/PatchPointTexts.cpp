#include "util/names/PatchPointTexts.h"

#include "util/names/DaliDisplayNames.h"
#include "util/names/DeviceTexts.h"
#include "util/names/NameLookups.h"
#include "util/names/ObjectDisplayNames.h"

#include "fixtures/PixtureContainer.h"
#include "model/ObjectLookup.h"
#include "model/RemoteDevice.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

constexpr quint32 None = 0xFFFFFFFFu;
constexpr quint32 RemoteDeviceArrayId = 20;
constexpr quint32 PixtureContainerArrayId = 38;
// The "Stratabus" output mode of a FOV node's second port-mode byte.
constexpr quint8 StratabusMode = 11;

QString tr(const char* text, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("QObject", text, disambiguation);
}

template <class T>
Archive::ConstObjectPtr<T> find(quint32 arrayId, quint32 id, int databaseId = 0)
{
    if (id == None)
        return {};
    return Model::findObjectOf<T>(arrayId, id, databaseId);
}

QString unknownPatchPoint()
{
    return tr("Unknown", "Patch point name");
}

QString fovText(const Patch::UniverseKey& key, quint8 modelStyle)
{
    const auto device = find<RemoteDevice>(RemoteDeviceArrayId, key.number);
    if (!device)
        return {};
    QString word = QStringLiteral("DMX");
    if (key.type == Patch::ProtocolFovSdi)
        word = device->getOutputProtocol() == StratabusMode ? QStringLiteral("Stratabus") : QStringLiteral("SDI");
    return tr("%1 (%2 port %3)")
        .arg(remoteDeviceDisplayName(key.number, modelStyle, false, false), word, QString::number(key.port + 1));
}

} // namespace

QString protocolName(quint16 protocolType)
{
    switch (protocolType) {
    case Patch::ProtocolDmx: return QStringLiteral("DMX");
    case Patch::ProtocolTrellnet: return QStringLiteral("Trellnet");
    case Patch::ProtocolArtNet: return QStringLiteral("Art-Net");
    case Patch::ProtocolKinet: return QStringLiteral("KiNET");
    case Patch::ProtocolSacn: return QStringLiteral("sACN");
    case Patch::ProtocolDvi: return QStringLiteral("DVI");
    case Patch::ProtocolZekDmx: return QStringLiteral("ZEK DMX");
    case Patch::ProtocolFovDmx: return QStringLiteral("FOV DMX");
    case Patch::ProtocolFovSdi: return QStringLiteral("FOV SDI");
    case Patch::ProtocolDali: return QStringLiteral("DALI");
    case Patch::ProtocolNlight: return QStringLiteral("nLight Wallpod");
    default: return tr("Unknown");
    }
}

QString patchPointText(const Patch::UniverseKey& key, bool numbersOnly, quint8 modelStyle)
{
    const quint32 low16 = key.number & 0xFFFFu;
    switch (key.type) {
    case Patch::ProtocolArtNet:
        if (numbersOnly)
            return QString::number(low16);
        return tr("%1 Net %2 Sub-Net %3 Universe %4")
            .arg(QStringLiteral("Art-Net"), QString::number((key.number >> 8) & 0x7F),
                 QString::number((key.number >> 4) & 0xF), QString::number(key.number & 0xF));
    case Patch::ProtocolKinet:
        if (key.number == None)
            return tr("No power supply assigned");
        return tr("%1 (port %2)")
            .arg(kinetPowerSupplyDisplayName(key.number, true, true), QString::number(key.port + 1));
    case Patch::ProtocolZekDmx:
        if (key.number == None)
            return tr("No remote device assigned");
        return remoteDeviceDisplayName(key.number, modelStyle, false, false);
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi:
        if (key.number == None)
            return tr("No remote device assigned");
        return fovText(key, modelStyle);
    case Patch::ProtocolDali: return daliInterfaceDisplayName(key.number);
    case Patch::ProtocolNlight: return QStringLiteral("nLight Wallpod");
    default:
        if (numbersOnly)
            return QString::number(low16 + 1);
        return tr("%1 universe %2").arg(protocolName(key.type), QString::number(low16 + 1));
    }
}

QString universeDisplayName(quint32 universeId, bool numbersOnly, quint8 modelStyle, int databaseId)
{
    const auto universe = find<Universe>(Universe::ArrayId, universeId, databaseId);
    return universe ? patchPointText(universe->getKey(), numbersOnly, modelStyle) : QString();
}

QString patchPointName(quint32 fixtureModelId, qint64 patchPointId, bool omitIfSingle)
{
    const auto model = find<FixtureModel>(FixtureModel::ArrayId, fixtureModelId);
    if (!model)
        return unknownPatchPoint();
    if (omitIfSingle && model->getPatchPointChannelCounts().size() == 1)
        return {};
    const QString name = model->getPatchPointName(qint32(patchPointId));
    return name.isEmpty() ? unknownPatchPoint() : name;
}

QString fixturePatchPointDisplayName(quint32 fixtureId, bool withNumber, qint64 patchPointId, bool omitIfSingle)
{
    QString text = fixtureDisplayName(fixtureId, withNumber);
    if (const auto fixture = find<Fixture>(Fixture::ArrayId, fixtureId)) {
        const QString name = patchPointName(fixture->getFixtureModelId(), patchPointId, omitIfSingle);
        if (!name.isEmpty())
            text += QLatin1String(" - ") + name;
    }
    return text;
}

QStringList fixturePatchPointTexts(quint32 itemId, quint32 layoutId, quint8 modelStyle)
{
    const PatchRecordContainer& entries = PatchCache::instance().entries();
    PatchRecordContainer::ObjectRange range;
    quint32 modelId = None;
    if (NameLookups::controllerOfLayout(layoutId) >= 0) {
        const quint32 index = std::min<quint32>(itemId, 0xFFFFFFu);
        const quint32 container = std::min<quint32>(layoutId, 0xFFu);
        range = entries.findPixture(index << 8 | container);
        if (const auto pixtures = find<PixtureContainer>(PixtureContainerArrayId, layoutId)) {
            const quint16 modelIndex = pixtures->getPixture(itemId).modelIndex;
            if (modelIndex != Pixture::NoModel)
                modelId = modelIndex;
        }
    } else {
        range = entries.findFixture(itemId);
        if (const auto fixture = find<Fixture>(Fixture::ArrayId, itemId))
            modelId = fixture->getFixtureModelId();
    }
    QStringList texts;
    for (auto it = range.first; it != range.second; ++it) {
        if (it->elementOffset != 0)
            continue;
        const auto universe = find<Universe>(Universe::ArrayId, quint32(it->universeId));
        if (!universe)
            continue;
        QString text = controllerDisplayName(quint32(universe->getControllerId()), false, 6) + QLatin1String(" - ")
                       + patchPointText(universe->getKey(), false, modelStyle) + QLatin1String(" @ ")
                       + QString::number(it->startAddress + 1);
        const QString name = patchPointName(modelId, qint64(it->patchPoint), true);
        if (!name.isEmpty())
            text += QLatin1String(" (") + name + QLatin1Char(')');
        texts.append(text);
    }
    return texts;
}
