#include "model/vask/Playlist.h"

#include "model/FamilyHolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>

#include <algorithm>
#include <stdexcept>

MODEL_REGISTER_FAMILY_MEMBER(Vask::PlayAction, Vask::JumpPlayAction)
MODEL_REGISTER_FAMILY_MEMBER(Vask::PlayAction, Vask::MediaPlayAction)
MODEL_REGISTER_FAMILY_MEMBER(Vask::PlayAction, Vask::DelayPlayAction)
MODEL_REGISTER_FAMILY_MEMBER(Vask::PlayAction, Vask::TriggerPlayAction)
MODEL_REGISTER_FAMILY_MEMBER(Vask::PlayAction, Vask::TimelinePlayAction)
MODEL_REGISTER_FAMILY_MEMBER(Vask::PlayAction, Vask::IntensityPlayAction)
MODEL_REGISTER_CLASS(Vask::Playlist)
MODEL_REGISTER_FACTORY(404, []() -> Archive::ObjectBase* { return new Vask::PlaylistDirectory(); })

namespace Vask {

PlayAction::~PlayAction() = default;

void accept(PlayAction& action, PlaylistVisitor& visitor)
{
    action.accept(visitor);
}

PlaylistVisitor::~PlaylistVisitor() = default;

void MediaPlayAction::read(InStream& in)
{
    in >> mediaNumber;
}

void MediaPlayAction::write(OutStream& out) const
{
    out << mediaNumber;
}

void DelayPlayAction::read(InStream& in)
{
    in >> delay;
}

void DelayPlayAction::write(OutStream& out) const
{
    out << delay;
}

void JumpPlayAction::read(InStream& in)
{
    in >> targetPosition;
}

void JumpPlayAction::write(OutStream& out) const
{
    out << targetPosition;
}

void TriggerPlayAction::read(InStream& in)
{
    in >> targetName >> targetNumber;
}

void TriggerPlayAction::write(OutStream& out) const
{
    out << targetName << targetNumber;
}

QString TimelinePlayAction::commandText(qint32 command)
{
    switch (command) {
    case Start: return QCoreApplication::translate("Vask", "Start");
    case Stop: return QCoreApplication::translate("Vask", "Stop");
    case Toggle: return QCoreApplication::translate("Vask", "Toggle");
    default: return {};
    }
}

void TimelinePlayAction::read(InStream& in)
{
    in >> targetName >> targetNumber >> command;
}

void TimelinePlayAction::write(OutStream& out) const
{
    out << targetName << targetNumber << command;
}

void IntensityPlayAction::read(InStream& in)
{
    in >> m_level;
}

void IntensityPlayAction::write(OutStream& out) const
{
    out << m_level;
}

// ---- playlist ---------------------------------------------------------------------------

namespace {

std::shared_ptr<PlayAction> copyOf(const PlayAction& action)
{
    return std::shared_ptr<PlayAction>(action.clone());
}

[[noreturn]] void refuse(const char* text)
{
    throw std::runtime_error(text);
}

} // namespace

Playlist::Playlist(const Playlist& other)
    : Archive::ObjectBase(other)
{
    *this = other;
}

Playlist& Playlist::operator=(const Playlist& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    flagByte = other.flagByte;
    reference = other.reference;
    mode = other.mode;
    intSetting = other.intSetting;
    secondReference = other.secondReference;
    uuid = other.uuid;
    text = other.text;
    colour = other.colour;
    m_sectionFlags = other.m_sectionFlags;
    m_actions.clear();
    for (const auto& slot : other.m_actions)
        m_actions.push_back(slot ? copyOf(*slot) : nullptr);
    m_order = other.m_order;
    m_startEnd = other.m_startEnd;
    m_mainEnd = other.m_mainEnd;
    return *this;
}

bool Playlist::sectionEnabled(PlaylistSection section) const
{
    switch (section) {
    case PlaylistSection::Main: return true;
    case PlaylistSection::Start: return (m_sectionFlags & StartEnabled) != 0;
    case PlaylistSection::End: return (m_sectionFlags & EndEnabled) != 0;
    default: return false;
    }
}

bool Playlist::enableSection(PlaylistSection section)
{
    quint32 bit = 0;
    if (section == PlaylistSection::Start)
        bit = StartEnabled;
    else if (section == PlaylistSection::End)
        bit = EndEnabled;
    if (bit == 0 || (m_sectionFlags & bit) != 0)
        return false;
    m_sectionFlags |= bit;
    return true;
}

bool Playlist::disableSection(PlaylistSection section)
{
    if (section == PlaylistSection::End && (m_sectionFlags & EndEnabled) && sectionSize(PlaylistSection::End) == 0) {
        m_sectionFlags &= ~quint32(EndEnabled);
        return true;
    }
    if (section == PlaylistSection::Start && (m_sectionFlags & StartEnabled) && m_startEnd == 0) {
        m_sectionFlags &= ~quint32(StartEnabled);
        return true;
    }
    return false;
}

quint32 Playlist::sectionSize(PlaylistSection section) const
{
    switch (section) {
    case PlaylistSection::Main: return m_mainEnd - m_startEnd - (isLooping() ? 1 : 0);
    case PlaylistSection::Start: return m_startEnd;
    case PlaylistSection::End: return quint32(m_order.size()) - m_mainEnd;
    case PlaylistSection::All: return quint32(m_order.size());
    default: return 0;
    }
}

bool Playlist::sectionRange(PlaylistSection section, quint32& begin, quint32& end) const
{
    switch (section) {
    case PlaylistSection::Main:
        begin = m_startEnd;
        end = m_mainEnd - (isLooping() ? 1 : 0);
        return true;
    case PlaylistSection::Start:
        begin = 0;
        end = m_startEnd;
        return true;
    case PlaylistSection::End:
        begin = m_mainEnd;
        end = quint32(m_order.size());
        return true;
    case PlaylistSection::All:
        begin = 0;
        end = quint32(m_order.size());
        return true;
    }
    return false;
}

std::vector<quint32> Playlist::sectionActionIds(PlaylistSection section) const
{
    quint32 begin = 0;
    quint32 end = 0;
    if (!sectionRange(section, begin, end))
        return {};
    return std::vector<quint32>(m_order.begin() + begin, m_order.begin() + end);
}

void Playlist::retargetLoopJump()
{
    if (!isLooping())
        return;
    if (auto* jump = dynamic_cast<JumpPlayAction*>(m_actions[m_order[loopJumpPosition()]].get()))
        jump->targetPosition = qint32(m_startEnd);
}

quint32 Playlist::insertAction(const PlayAction& action, PlaylistSection section, quint32 position)
{
    quint32 at = 0;
    quint32 result = 0;
    const quint32 length = quint32(m_order.size());
    switch (section) {
    case PlaylistSection::Main:
        result = std::min(position, sectionSize(PlaylistSection::Main));
        at = m_startEnd + result;
        break;
    case PlaylistSection::Start:
        result = at = std::min(position, m_startEnd);
        break;
    case PlaylistSection::End:
        result = std::min(position, length - m_mainEnd);
        at = m_mainEnd + result;
        break;
    case PlaylistSection::All:
        result = at = std::min(position, length);
        break;
    default:
        return None;
    }

    const auto freeSlot = std::find(m_actions.begin(), m_actions.end(), nullptr);
    quint32 actionId = 0;
    if (freeSlot != m_actions.end()) {
        actionId = quint32(freeSlot - m_actions.begin());
        *freeSlot = copyOf(action);
    } else {
        actionId = quint32(m_actions.size());
        m_actions.push_back(copyOf(action));
    }
    m_order.insert(m_order.begin() + at, actionId);

    if (section == PlaylistSection::Main) {
        ++m_mainEnd;
    } else if (section == PlaylistSection::Start) {
        ++m_startEnd;
        ++m_mainEnd;
        retargetLoopJump();
    }
    return result;
}

bool Playlist::removeAction(quint32 actionId)
{
    const quint32 position = positionOf(actionId);
    if (position == None)
        return false;
    // The loop jump goes only with the loop (setLoop(false)).
    if (isLooping() && position == loopJumpPosition())
        return false;
    m_order.erase(m_order.begin() + position);
    if (position < m_mainEnd) {
        --m_mainEnd;
        if (position < m_startEnd) {
            --m_startEnd;
            retargetLoopJump();
        }
    }
    m_actions[actionId].reset();
    return true;
}

bool Playlist::moveAction(quint32 actionId, PlaylistSection section, quint32 position)
{
    const quint32 from = positionOf(actionId);
    if (from == None)
        return false;
    quint32 begin = 0;
    quint32 end = 0;
    if (!sectionRange(section, begin, end) || from < begin || from >= end)
        return false;
    if (isLooping() && from == loopJumpPosition())
        return false;

    // The range left once the moved entry is taken out: end - begin - 1 places after begin.
    const quint32 to = begin + std::min(position, end - begin - 1);
    const std::vector<quint32> before = m_order;
    m_order.erase(m_order.begin() + from);
    m_order.insert(m_order.begin() + to, actionId);
    // Bounds stay; a move across a bound (possible only through All) must not displace the
    // loop jump.
    if (isLooping() && m_order[loopJumpPosition()] != before[loopJumpPosition()]) {
        m_order = before;
        return false;
    }
    return true;
}

bool Playlist::replaceAction(quint32 actionId, const PlayAction& action)
{
    if (actionId >= m_actions.size())
        return false;
    if (isLooping() && m_order[loopJumpPosition()] == actionId && action.kind() != PlayAction::Jump)
        return false;
    m_actions[actionId] = copyOf(action);
    if (isLooping() && m_order[loopJumpPosition()] == actionId)
        retargetLoopJump(); // the loop jump always goes back to the start of the main section
    return true;
}

bool Playlist::hasAction(quint32 actionId) const
{
    return actionId < m_actions.size() && m_actions[actionId] != nullptr;
}

const PlayAction* Playlist::action(quint32 actionId) const
{
    if (actionId >= m_actions.size())
        refuse("actionId out of range");
    return m_actions[actionId].get();
}

PlayAction* Playlist::action(quint32 actionId)
{
    if (actionId >= m_actions.size())
        refuse("actionId out of range");
    return m_actions[actionId].get();
}

quint32 Playlist::positionOf(quint32 actionId) const
{
    const auto found = std::find(m_order.begin(), m_order.end(), actionId);
    return found == m_order.end() ? None : quint32(found - m_order.begin());
}

void Playlist::setLoop(bool on)
{
    if (on == isLooping())
        return;
    if (on) {
        JumpPlayAction jump;
        jump.targetPosition = qint32(m_startEnd);
        insertAction(jump, PlaylistSection::Main, None);
        m_sectionFlags |= Loop;
    } else {
        m_sectionFlags &= ~quint32(Loop);
        removeAction(m_order[m_mainEnd - 1]);
    }
}

void Playlist::setExtraFlag(bool on)
{
    if (on)
        m_sectionFlags |= ExtraFlag;
    else
        m_sectionFlags &= ~quint32(ExtraFlag);
}

void Playlist::visitSection(PlaylistSection section, PlaylistVisitor& visitor)
{
    quint32 begin = 0;
    quint32 end = 0;
    switch (section) {
    case PlaylistSection::Main:
        begin = m_startEnd;
        end = m_mainEnd; // the loop jump included
        break;
    case PlaylistSection::Start:
        end = m_startEnd;
        break;
    case PlaylistSection::End:
        begin = m_mainEnd;
        end = quint32(m_order.size());
        break;
    default:
        return;
    }
    for (quint32 position = begin; position < end; ++position) {
        const quint32 actionId = m_order[position];
        visitor.currentActionId = qint32(actionId);
        Vask::accept(*m_actions[actionId], visitor);
    }
}

void Playlist::read(InStream& in)
{
    id.readInOwner(in, UserObjectId::FramedSince, UserObjectId::FlatOrder::NumberFirst);
    in >> flagByte >> reference >> mode >> m_sectionFlags >> intSetting;
    m_actions.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        m_actions.push_back(Model::readFamilyMember<PlayAction>(i, "play action"));
    });
    Model::readVector(in, m_order);
    in >> m_startEnd >> m_mainEnd;
    secondReference = None;
    uuid = QUuid();
    text.clear();
    colour = 0xFF000000;
    if (in.version() >= 191)
        in >> secondReference >> uuid >> text;
    if (in.version() >= 196)
        in >> colour;
    in.checkRead();

    // Every later operation indexes the order and the slots by these numbers: a playlist whose
    // numbers do not hold together is refused here instead.
    if (m_startEnd > m_mainEnd || m_mainEnd > m_order.size())
        refuse("Playlist section bounds lie outside its play order");
    for (const quint32 actionId : m_order)
        if (!hasAction(actionId))
            refuse("Playlist play order names an empty action slot");
    if (isLooping()) {
        if (m_mainEnd == m_startEnd || m_actions[m_order[loopJumpPosition()]]->kind() != PlayAction::Jump)
            refuse("Playlist loop has no jump at the end of its main section");
    }
}

void Playlist::write(OutStream& out) const
{
    id.writeInOwner(out);
    out << flagByte << reference << mode << m_sectionFlags << intSetting;
    Model::writeCounted(out, ClassCode::Vector, m_actions,
                        [](OutStream& o, const std::shared_ptr<PlayAction>& slot) {
                            Model::writeFamilyMember(o, slot.get());
                        });
    Model::writeVector(out, m_order);
    out << m_startEnd << m_mainEnd << secondReference << uuid << text << colour;
}

namespace {

bool sameAction(const std::shared_ptr<PlayAction>& a, const std::shared_ptr<PlayAction>& b)
{
    if (!a || !b)
        return a == b;
    if (a->typeId() != b->typeId())
        return false;
    // Actions are compared by their stored form.
    const auto bytes = [](const PlayAction& action) {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        if (const auto* m = dynamic_cast<const MediaPlayAction*>(&action))
            stream << m->mediaNumber;
        else if (const auto* d = dynamic_cast<const DelayPlayAction*>(&action))
            stream << d->delay;
        else if (const auto* j = dynamic_cast<const JumpPlayAction*>(&action))
            stream << j->targetPosition;
        else if (const auto* t = dynamic_cast<const TriggerPlayAction*>(&action))
            stream << t->targetName << t->targetNumber;
        else if (const auto* tl = dynamic_cast<const TimelinePlayAction*>(&action))
            stream << tl->targetName << tl->targetNumber << tl->command;
        else if (const auto* l = dynamic_cast<const IntensityPlayAction*>(&action))
            stream << l->level();
        return data;
    };
    return bytes(*a) == bytes(*b);
}

} // namespace

bool operator==(const Playlist& a, const Playlist& b)
{
    if (!(a.id == b.id && a.flagByte == b.flagByte && a.reference == b.reference && a.mode == b.mode
          && a.m_sectionFlags == b.m_sectionFlags && a.intSetting == b.intSetting && a.m_order == b.m_order
          && a.m_startEnd == b.m_startEnd && a.m_mainEnd == b.m_mainEnd && a.secondReference == b.secondReference
          && a.uuid == b.uuid && a.text == b.text && a.colour == b.colour && a.m_actions.size() == b.m_actions.size()))
        return false;
    for (std::size_t i = 0; i < a.m_actions.size(); ++i)
        if (!sameAction(a.m_actions[i], b.m_actions[i]))
            return false;
    return true;
}

} // namespace Vask
