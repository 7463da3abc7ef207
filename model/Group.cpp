#include "model/Group.h"

#include "archive/ArchiveAccess.h"
#include "model/ArchiveTypes.h"
#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"
#include "model/fixtures/Fixture.h"

#include <algorithm>
#include <set>
#include <stdexcept>

MODEL_REGISTER_CLASS(Group)
MODEL_REGISTER_FACTORY(Group::SpaceRule::ArchiveTypeId,
                       []() -> Archive::ObjectBase* { return new Model::RecordObject<Group::SpaceRule>(); })

void Group::SpaceRule::read(InStream& in)
{
    in >> spaceNumber >> fixtureSamplerNumber;
}

void Group::SpaceRule::write(OutStream& out) const
{
    out << spaceNumber << fixtureSamplerNumber;
}

void Group::read(InStream& in)
{
    const quint16 v = in.version();
    m_userId.readInOwner(in, 300, UserObjectId::FlatOrder::NumberFirst);

    m_colour = Colour();
    if (v >= 773) {
        quint8 index = 0;
        in >> index;
        if (index > 1) {
            // No value follows such an index, so the rest of the object cannot be read.
            throw std::runtime_error("Unhandled colour variant index");
        }
        m_colour.index = index;
        in >> m_colour.value;
    } else if (v >= 686) {
        quint32 word = 0;
        in >> word;
        if (word < 0x1000000u) {
            m_colour = {0, word};
        } else {
            const quint32 tag = word & 0xFF;
            m_colour = {1, tag >= 1 && tag <= 6 ? tag : None};
        }
    } else if (v >= 522) {
        quint8 tag = 0;
        in >> tag;
        m_colour = {1, tag >= 1 && tag <= 6 ? quint32(tag) : None};
    }

    const quint32 n = streamObjectId(in);
    const bool reserved = isReservedNumber(n);
    if (v >= 696) {
        quint8 kind = 0;
        in >> kind;
        switch (kind) {
        case 0:
            m_kind = RuleKind::Manual;
            break;
        case 1:
            m_kind = RuleKind::Internal;
            break;
        case 2: {
            FixtureModelKey key;
            Model::readRecord(in, key);
            setFixtureModelKey(key);
            break;
        }
        case 3: {
            SpaceRule rule;
            in.openTag(int(SpaceRule::ArchiveTypeId));
            in >> rule.spaceNumber;
            if (v >= 731)
                in >> rule.fixtureSamplerNumber;
            in.closeTag(int(SpaceRule::ArchiveTypeId));
            m_kind = RuleKind::SpaceGroup;
            m_spaceRule = rule;
            break;
        }
        default:
            break;
        }
        if (v <= 711 && reserved)
            m_kind = RuleKind::Internal;
    } else {
        FixtureModelKey key;
        if (v <= 263)
            key.readCombined(in);
        else
            Model::readRecord(in, key);
        if (reserved)
            m_kind = RuleKind::Internal;
        else if (key.manufacturer() != 0x7FFF)
            setFixtureModelKey(key);
        else
            m_kind = RuleKind::Manual;
    }

    m_members.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        FixOrGroupKey key;
        Model::readRecord(i, key);
        if (v <= 36 && key.kind() == FixOrGroupKey::DaliFixture) {
            const quint64 moved = (key.value >> 24) & 0xFFFF;
            key.value = (key.value & ~quint64(0xFFFFFFFF00ull)) | (moved << 8);
        }
        m_members.push_back(key);
    });
}

void Group::write(OutStream& out) const
{
    Model::writeRecord(out, m_userId);
    out << m_colour.index << m_colour.value << quint8(m_kind);
    if (m_kind == RuleKind::FixtureModelGroup)
        Model::writeRecord(out, m_modelKey);
    else if (m_kind == RuleKind::SpaceGroup)
        Model::writeRecord(out, m_spaceRule);
    Model::writeVector(out, m_members);
}

void Group::setSpaceNumber(quint32 number)
{
    if (!isSpaceGroup()) {
        m_kind = RuleKind::SpaceGroup;
        m_spaceRule = SpaceRule();
    }
    m_spaceRule.spaceNumber = number;
}

bool Group::containsKey(FixOrGroupKey key) const
{
    return std::find(m_members.begin(), m_members.end(), key) != m_members.end();
}

quint32 Group::indexOfKey(FixOrGroupKey key) const
{
    const auto it = std::find(m_members.begin(), m_members.end(), key);
    return it == m_members.end() ? None : quint32(it - m_members.begin());
}

bool Group::insertKey(FixOrGroupKey key, qint32 position)
{
    if (position >= 0 && std::size_t(position) < m_members.size())
        m_members.insert(m_members.begin() + position, key);
    else
        m_members.push_back(key);
    return true;
}

quint32 Group::removeKey(FixOrGroupKey key)
{
    const quint32 index = indexOfKey(key);
    if (index != None)
        m_members.erase(m_members.begin() + index);
    return index;
}

void Group::removeKeysIf(const std::function<bool(FixOrGroupKey)>& predicate)
{
    m_members.erase(std::remove_if(m_members.begin(), m_members.end(), predicate), m_members.end());
}

bool Group::isValidKeyKind(FixOrGroupKey key) const
{
    switch (key.kind()) {
    case FixOrGroupKey::Fixture:
    case FixOrGroupKey::FixtureElement:
    case FixOrGroupKey::Group:
        return true;
    case FixOrGroupKey::DaliFixture:
        return isSpaceGroup();
    default:
        return false;
    }
}

bool Group::canInsertKey(FixOrGroupKey key, int databaseId) const
{
    switch (key.kind()) {
    case FixOrGroupKey::Fixture:
    case FixOrGroupKey::FixtureElement:
        break;
    case FixOrGroupKey::Group: {
        if (objectId != Archive::INVALID_OBJECT && key.number() == objectId)
            return false;
        const Archive::ConstObjectPtr<Group> other(Archive::getObject(ArrayId, key.number(), databaseId));
        if (other && objectId != Archive::INVALID_OBJECT && other->containsGroup(objectId, databaseId))
            return false;
        break;
    }
    case FixOrGroupKey::DaliFixture:
        if (!isSpaceGroup())
            return false;
        break;
    default:
        return false;
    }
    return !containsKey(key);
}

bool Group::walk(int databaseId, const std::function<bool(const Group&)>& visit) const
{
    // Explicit stack and a visited set: groups read from a file may form cycles.
    std::set<quint32> visited;
    if (objectId != Archive::INVALID_OBJECT)
        visited.insert(objectId);
    struct Frame {
        Archive::ConstObjectPtr<Group> holder;
        const Group* group;
        std::size_t next;
    };
    std::vector<Frame> stack;
    if (visit(*this))
        return true;
    stack.push_back({{}, this, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.group->m_members.size()) {
            stack.pop_back();
            continue;
        }
        const FixOrGroupKey key = top.group->m_members[top.next++];
        if (key.kind() != FixOrGroupKey::Group || !visited.insert(key.number()).second)
            continue;
        Archive::ConstObjectPtr<Group> sub(Archive::getObject(ArrayId, key.number(), databaseId));
        if (!sub)
            continue;
        if (visit(*sub))
            return true;
        const Group* raw = sub.get();
        stack.push_back({std::move(sub), raw, 0});
    }
    return false;
}

bool Group::containsGroup(quint32 number, int databaseId) const
{
    return walk(databaseId, [&](const Group& g) {
        return std::any_of(g.m_members.begin(), g.m_members.end(), [&](FixOrGroupKey k) {
            return k.kind() == FixOrGroupKey::Group && k.number() == number;
        });
    });
}

void Group::collectElementMask(boost::dynamic_bitset<unsigned long>& elements, int databaseId) const
{
    auto set = [&](std::size_t bit) {
        if (bit < elements.size())
            elements.set(bit);
    };
    walk(databaseId, [&](const Group& g) {
        for (FixOrGroupKey key : g.m_members) {
            switch (key.kind()) {
            case FixOrGroupKey::Fixture:
            case FixOrGroupKey::DaliFixture: {
                const Archive::ConstObjectPtr<Fixture> fixture(
                    Archive::getObject(Fixture::ArrayId, key.number(), databaseId));
                if (fixture)
                    for (quint32 id : fixture->getElementIds())
                        set(id);
                break;
            }
            case FixOrGroupKey::FixtureElement:
                set(key.elementNumber());
                break;
            default:
                break;
            }
        }
        return false;
    });
}

void Group::collectFixtureMask(boost::dynamic_bitset<unsigned long>& fixtures, int databaseId) const
{
    walk(databaseId, [&](const Group& g) {
        for (FixOrGroupKey key : g.m_members)
            if ((key.kind() == FixOrGroupKey::Fixture || key.kind() == FixOrGroupKey::DaliFixture)
                && key.number() < fixtures.size())
                fixtures.set(key.number());
        return false;
    });
}

bool Group::canEditMembers(quint32 number, int databaseId)
{
    if (isReservedNumber(number))
        return false;
    const Archive::ConstObjectPtr<Group> group(Archive::getObject(ArrayId, number, databaseId));
    return !group || !group->isFixtureModelGroup();
}

bool Group::isFixtureModelGroupNumber(quint32 number, int databaseId)
{
    const Archive::ConstObjectPtr<Group> group(Archive::getObject(ArrayId, number, databaseId));
    return group && group->isFixtureModelGroup();
}

bool Group::isSpaceGroupNumber(quint32 number, int databaseId)
{
    const Archive::ConstObjectPtr<Group> group(Archive::getObject(ArrayId, number, databaseId));
    return group && group->isSpaceGroup();
}
