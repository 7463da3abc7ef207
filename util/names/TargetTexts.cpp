#include "util/names/TargetTexts.h"

#include "util/names/DaliDisplayNames.h"
#include "util/names/NameLookups.h"
#include "util/names/ObjectDisplayNames.h"

#include "fixtures/PixtureContainer.h"
#include "model/Group.h"
#include "model/ModelNames.h"
#include "model/ObjectLookup.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"

#include <QtCore/QCoreApplication>

#include <set>

namespace {

constexpr quint32 SimulationAudio = 40;
constexpr quint8 NoModelSuffix = 6;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

template <class T>
Archive::ConstObjectPtr<T> find(quint32 arrayId, quint32 id)
{
    return Model::findObjectOf<T>(arrayId, id);
}

// Bytes 3 to 5, high byte first.
quint32 pixtureIndex(FixOrGroupKey key)
{
    return quint32(key.byte(3)) << 16 | quint32(key.byte(4)) << 8 | key.byte(5);
}

QString numbered(qint32 userNumber, const QString& name)
{
    return QString::number(quint32(userNumber)) + QLatin1String(": ") + name;
}

QString elementDefinitionName(quint32 modelId, quint32 elementId)
{
    const auto element = find<FixtureElement>(FixtureElement::ArrayId, elementId);
    if (!element)
        return {};
    const auto model = find<FixtureModel>(FixtureModel::ArrayId, modelId);
    if (!model)
        return {};
    const FixtureModelElement* definition = model->element(element->getModelElementNumber());
    return definition ? definition->name : QString();
}

QString fixturePatchPointName(quint32 fixtureId, quint8 patchPoint)
{
    const auto fixture = find<Fixture>(Fixture::ArrayId, fixtureId);
    if (!fixture)
        return {};
    const auto model = find<FixtureModel>(FixtureModel::ArrayId, fixture->getFixtureModelId());
    return model ? model->getPatchPointName(patchPoint) : QString();
}

QString pixturePatchPointName(FixOrGroupKey key)
{
    const auto container = find<PixtureContainer>(PixtureContainer::ArrayId, key.number());
    if (!container)
        return {};
    const Pixture& pixture = container->getPixture(pixtureIndex(key));
    if (pixture.modelIndex == Pixture::NoModel)
        return {};
    const auto model = find<FixtureModel>(FixtureModel::ArrayId, pixture.modelIndex);
    return model ? model->getPatchPointName(key.byte(6)) : QString();
}

void setBit(CoverageBits& bits, quint64 index)
{
    if (index < bits.size())
        bits.set(std::size_t(index));
}

void cover(FixOrGroupKey key, CoverageBits& fixtureBits, CoverageBits& elementBits, std::set<quint32>& expanded)
{
    switch (key.kind()) {
    case 1:
    case 7:
        setBit(fixtureBits, key.number());
        break;
    case 2:
        setBit(elementBits, key.elementNumber());
        break;
    case 3: {
        // A group that reaches itself again through its members is expanded only once.
        if (!expanded.insert(key.number()).second)
            break;
        const auto group = find<Group>(Group::ArrayId, key.number());
        if (!group)
            break;
        for (const FixOrGroupKey member : group->members())
            cover(member, fixtureBits, elementBits, expanded);
        break;
    }
    case 4: {
        const auto matrix = find<PixelMatrix>(PixelMatrix::ArrayId, key.number());
        if (!matrix)
            break;
        for (const auto& [itemKey, item] : matrix->items()) {
            if (item.elementId == PixmatFixtureInfo::WholeFixture)
                setBit(fixtureBits, item.fixtureId);
            else
                setBit(elementBits, item.elementId);
        }
        break;
    }
    case 8: {
        const quint64 members = daliGroupMembers(key.number(), key.byte(3));
        if (members == 0)
            break;
        const qint32 universe = NameLookups::daliInterfaceUniverse(key.number());
        if (universe < 0)
            break;
        const PatchRecordContainer& records = PatchCache::instance().entries();
        const auto range = records.findUniverse(universe);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->pixtureContainer == -1 && it->objectId >= 0 && (members >> (it->startAddress % 64) & 1u) != 0)
                setBit(fixtureBits, quint32(it->objectId));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

QString targetDisplayName(FixOrGroupKey key, bool withFixture, bool nameOnly, bool* isDefault)
{
    const quint16 id = key.number();
    switch (key.kind()) {
    case 1:
    case 7: {
        const auto fixture = find<Fixture>(Fixture::ArrayId, id);
        if (!fixture)
            return {};
        return nameOnly ? fixture->getUserName() : numbered(fixture->getUserNumber(), fixture->getUserName());
    }
    case 2: {
        if (!withFixture) {
            const auto element = find<FixtureElement>(FixtureElement::ArrayId, key.elementNumber());
            if (!element)
                return {};
            const auto fixture = find<Fixture>(Fixture::ArrayId, element->getFixtureId());
            return fixture ? elementDefinitionName(fixture->getFixtureModelId(), key.elementNumber()) : QString();
        }
        const auto fixture = find<Fixture>(Fixture::ArrayId, id);
        if (!fixture)
            return {};
        QString text = numbered(fixture->getUserNumber(), fixture->getUserName());
        const QString element = elementDefinitionName(fixture->getFixtureModelId(), key.elementNumber());
        if (!element.isEmpty())
            text += QLatin1String(" - ") + element;
        return text;
    }
    case 3:
        return groupDisplayName(id, !nameOnly, isDefault);
    case 4:
        return pixelMatrixDisplayName(id, 0, isDefault);
    case 5:
        return tr("Scenes");
    case 6:
        return daliInterfaceDisplayName(id, isDefault);
    case 8:
        return daliGroupDisplayName(id, key.byte(3), !nameOnly, isDefault);
    case 9:
    case 20:
        return fixturePatchPointName(id, key.byte(3));
    case 10:
        return controllerDisplayName(id, true, NoModelSuffix, isDefault);
    case 11: {
        const quint32 container = id >= 255 ? 255 : id;
        return pixtureDisplayName(pixtureIndex(key) << 8 | container, true);
    }
    case 12:
        return compositionDisplayName(id, !nameOnly, isDefault, 0);
    case 13:
        return contentTargetName(qint8(key.byte(3)));
    case 14: {
        const quint8 packed = key.byte(4);
        return contentTargetName(qint8(packed >> 4)) + QLatin1String(" [") + QString::number((packed & 0x0F) + 1)
               + QLatin1Char(']');
    }
    case 15:
        return tr("Adjustments");
    case 16:
        return adjustmentDisplayName(id, !nameOnly, isDefault);
    case 17:
        return tr("All Fixtures");
    case 18:
        return pixturePatchPointName(key);
    case 19:
        if (id == SimulationAudio)
            return tr("Simulation audio");
        return tr("%1 audio").arg(controllerDisplayName(id, true, NoModelSuffix, isDefault));
    case 21:
        return pixtureGroupDisplayName(id, true, isDefault);
    case 22:
        return spaceDisplayName(id, !nameOnly, isDefault);
    default:
        return {};
    }
}

QString groupFaderKeyText(quint32 faderKey, bool withNumber, bool* isDefault)
{
    switch (faderKey & 0xFF) {
    case 1:
        return groupDisplayName(faderKey >> 16, withNumber, isDefault);
    case 2:
        return contentTargetName(qint8(faderKey >> 24));
    case 3:
        return spaceDisplayName((faderKey >> 8) & 0xFF, withNumber, isDefault);
    default:
        return QStringLiteral("Invalid GroupFaderKey");
    }
}

bool isMemberNameUnique(quint32 groupId, FixOrGroupKey excludedKey, const QString& name)
{
    const auto group = find<Group>(Group::ArrayId, groupId);
    if (!group)
        return true;
    for (const FixOrGroupKey member : group->members()) {
        if (member != excludedKey && targetDisplayName(member, false, false) == name)
            return false;
    }
    return true;
}

void targetFixtureCoverage(FixOrGroupKey key, CoverageBits& fixtureBits, CoverageBits& elementBits)
{
    std::set<quint32> expanded;
    cover(key, fixtureBits, elementBits, expanded);
}
