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

namespace {

// Every load of a program that holds the model collects into the model's collector.
const bool factorySet = [] {
    setLegacyStreamedDataFactory([]() -> LegacyStreamedDataPtr { return std::make_shared<LegacyStreamedData>(); });
    return true;
}();

} // namespace

std::shared_ptr<LegacyStreamedData> legacyStreamedData(const InStream& in)
{
    return std::dynamic_pointer_cast<LegacyStreamedData>(
        ::legacyStreamedData(in.contextValue(LegacyStreamedData::ContextIndex)));
}

QVariant legacyStreamedDataValue(const std::shared_ptr<LegacyStreamedData>& data)
{
    return QVariant::fromValue(LegacyStreamedDataPtr(data));
}

quint32 streamObjectId(const InStream& in)
{
    const QVariant value = in.contextValue(0);
    bool ok = false;
    const uint id = value.toUInt(&ok);
    return ok ? quint32(id) : 0xFFFFFFFFu;
}
