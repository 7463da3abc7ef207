#include "model/LegacyStreamedData.h"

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
