#include "model/LegacyStreamedData.h"

#include "archive/Stream.h"

void LegacyStreamedData::setDaliFixture(quint32 fixtureId)
{
    // Object ids are bounded by the largest array capacity; refuse anything beyond it.
    if (fixtureId >= 1u << 20)
        return;
    if (fixtureId >= daliFixtures.size())
        daliFixtures.resize(fixtureId + 1);
    daliFixtures.set(fixtureId);
}

bool LegacyStreamedData::isDaliFixture(quint32 fixtureId) const
{
    return fixtureId < daliFixtures.size() && daliFixtures.test(fixtureId);
}

std::shared_ptr<LegacyStreamedData> legacyStreamedData(const InStream& in)
{
    const QVariant value = in.contextValue(LegacyStreamedData::ContextIndex);
    if (!value.canConvert<std::shared_ptr<LegacyStreamedData>>())
        return nullptr;
    return value.value<std::shared_ptr<LegacyStreamedData>>();
}

QVariant legacyStreamedDataValue(const std::shared_ptr<LegacyStreamedData>& data)
{
    return QVariant::fromValue(data);
}

quint32 streamObjectId(const InStream& in)
{
    const QVariant value = in.contextValue(0);
    bool ok = false;
    const uint id = value.toUInt(&ok);
    return ok ? quint32(id) : 0xFFFFFFFFu;
}
