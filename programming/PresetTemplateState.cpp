#include "programming/PresetTemplateState.h"

#include "model/StreamSupport.h"

#include <algorithm>

MODEL_REGISTER_CLASS(PresetTemplateState)

void PresetTemplateState::read(InStream& in)
{
    Model::readMap(in, numbers);
}

void PresetTemplateState::write(OutStream& out) const
{
    Model::writeMap(out, numbers);
}

quint16 PresetTemplateState::nextNumber() const
{
    if (numbers.empty())
        return 0;
    quint16 largest = 0;
    for (const auto& entry : numbers)
        largest = std::max(largest, entry.second);
    return quint16(largest + 1);
}
