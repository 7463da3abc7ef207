#include "model/ProjectSettings.h"

#include "model/StreamSupport.h"

#include "nimbet_core/Logging.h"

#include <algorithm>

MODEL_REGISTER_RECORD(SpaceLocation)
MODEL_REGISTER_CLASS(Space)
MODEL_REGISTER_CLASS(TimecodeBuses)
MODEL_REGISTER_RECORD(TimecodeBuses::Bus)
MODEL_REGISTER_CLASS(SimpleEthernetApiSettings)
MODEL_REGISTER_CLASS(OnboardingState)

void SpaceLocation::read(InStream& in)
{
    in >> reference >> position;
}

void SpaceLocation::write(OutStream& out) const
{
    out << reference << position;
}

void Space::read(InStream& in)
{
    m_userObjectId.readInOwner(in, 0);
    in >> m_spaceValue;
    Model::readRecord(in, m_location);
    Model::readVector(in, m_outline);
    in >> m_spaceMode >> m_spaceReference;
    // Older programs ignored the mode of the first space.
    if (in.version() <= 551 && in.contextValue(0).toUInt() == 0 && in.contextValue(0).isValid())
        m_spaceMode = 0;
}

void Space::write(OutStream& out) const
{
    m_userObjectId.writeInOwner(out);
    out << m_spaceValue;
    Model::writeRecord(out, m_location);
    Model::writeVector(out, m_outline);
    out << m_spaceMode << m_spaceReference;
}

void TimecodeBuses::Bus::read(InStream& in)
{
    in >> isUsed >> regenerateFrames >> ignoreJumpFrames;
}

void TimecodeBuses::Bus::write(OutStream& out) const
{
    out << isUsed << regenerateFrames << ignoreJumpFrames;
}

TimecodeBuses::TimecodeBuses()
    : m_buses(BusCount)
{
}

bool TimecodeBuses::isUsed(int index) const
{
    return !valid(index) || m_buses[index].isUsed;
}

void TimecodeBuses::markUsed(int index)
{
    if (!valid(index))
        return;
    if (m_buses[index].isUsed)
        _gInternalError("Logic error: 'settings[index].isUsed' is TRUE", 50, "timecode_buses");
    m_buses[index].isUsed = true;
}

void TimecodeBuses::markFree(int index)
{
    if (!valid(index))
        return;
    if (!m_buses[index].isUsed)
        _gInternalError("Logic error: 'settings[index].isUsed' is FALSE", 61, "timecode_buses");
    m_buses[index].isUsed = false;
}

quint16 TimecodeBuses::getRegenerateFrames(int index) const
{
    return valid(index) ? m_buses[index].regenerateFrames : 0;
}

void TimecodeBuses::setRegenerateFrames(int index, quint16 frames)
{
    if (valid(index))
        m_buses[index].regenerateFrames = frames;
}

quint16 TimecodeBuses::getIgnoreJumpFrames(int index) const
{
    return valid(index) ? m_buses[index].ignoreJumpFrames : 0;
}

void TimecodeBuses::setIgnoreJumpFrames(int index, quint16 frames)
{
    if (valid(index))
        m_buses[index].ignoreJumpFrames = frames;
}

void TimecodeBuses::reset()
{
    for (Bus& bus : m_buses)
        bus = Bus{false, 5, 5};
}

void TimecodeBuses::read(InStream& in)
{
    Model::readVector(in, m_buses);
    if (m_buses.size() < std::size_t(BusCount))
        m_buses.resize(BusCount);
}

void TimecodeBuses::write(OutStream& out) const
{
    Model::writeVector(out, m_buses);
}

void SimpleEthernetApiSettings::read(InStream& in)
{
    in >> firstEnabled >> firstPort >> secondEnabled >> secondValue >> secondPort;
    const quint16 v = in.version();
    if (v <= 552 || (v >= 580 && v <= 609)) {
        if (firstPort == 0)
            firstPort = DefaultPort;
        if (secondPort == 0)
            secondPort = DefaultPort;
    }
}

void SimpleEthernetApiSettings::write(OutStream& out) const
{
    out << firstEnabled << firstPort << secondEnabled << secondValue << secondPort;
}

namespace {

bool contains(const std::vector<QUuid>& list, const QUuid& uuid)
{
    return std::find(list.begin(), list.end(), uuid) != list.end();
}

void set(std::vector<QUuid>& list, const QUuid& uuid, bool on)
{
    const auto it = std::find(list.begin(), list.end(), uuid);
    if (on && it == list.end())
        list.push_back(uuid);
    else if (!on && it != list.end())
        list.erase(it);
}

void readUnique(InStream& in, std::vector<QUuid>& list)
{
    list.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        QUuid uuid;
        i >> uuid;
        set(list, uuid, true);
    });
}

} // namespace

bool OnboardingState::containsFirst(const QUuid& uuid) const
{
    return contains(m_first, uuid);
}

bool OnboardingState::containsSecond(const QUuid& uuid) const
{
    return contains(m_second, uuid);
}

void OnboardingState::setFirst(const QUuid& uuid, bool on)
{
    set(m_first, uuid, on);
}

void OnboardingState::setSecond(const QUuid& uuid, bool on)
{
    set(m_second, uuid, on);
}

void OnboardingState::read(InStream& in)
{
    readUnique(in, m_first);
    readUnique(in, m_second);
}

void OnboardingState::write(OutStream& out) const
{
    Model::writeVector(out, m_first);
    Model::writeVector(out, m_second);
}
