#include "model/vask/VaskViewStates.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(Vask::OverrideProperties)
MODEL_REGISTER_CLASS(Vask::ProjectViewState)
MODEL_REGISTER_CLASS(Vask::PanoramaViewState)
MODEL_REGISTER_CLASS(Vask::ScheduleViewState)

namespace Vask {

void OverrideProperties::read(InStream& in)
{
    const quint16 version = in.version();
    *this = OverrideProperties();
    in >> firstByte >> secondByte;
    if (version >= 170)
        in >> thirdByte;
    in >> firstNumber >> secondNumber >> flag;
    if (version < 171)
        return;
    in >> reference >> uuid >> text;
    if (version >= 196)
        in >> colour;
    if (version >= 187)
        in >> fourthByte;
}

void OverrideProperties::write(OutStream& out) const
{
    out << firstByte << secondByte << thirdByte << firstNumber << secondNumber << flag << reference << uuid << text
        << colour << fourthByte;
}

qint32 ProjectViewState::keyedValue(quint16 key) const
{
    const auto found = keyedValues.find(key);
    return found == keyedValues.end() ? -1 : found->second;
}

void ProjectViewState::read(InStream& in)
{
    Model::readMap(in, keyedValues);
    in >> activeView >> flag;
}

void ProjectViewState::write(OutStream& out) const
{
    Model::writeMap(out, keyedValues);
    out << activeView << flag;
}

void ScheduleViewState::read(InStream& in)
{
    Model::readRecord(in, location);
}

void ScheduleViewState::write(OutStream& out) const
{
    Model::writeRecord(out, location);
}

} // namespace Vask
