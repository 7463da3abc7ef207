#include "programming/presets/ElementTargets.h"

#include "programming/presets/LookTargets.h"

#include "archive/ArchiveAccess.h"
#include "model/Group.h"
#include "model/PixelMatrix.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/Fixture.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

constexpr quint32 SpaceArray = 45;
constexpr quint8 KindFixture = 1;
constexpr quint8 KindElement = 2;
constexpr quint8 KindGroup = 3;
constexpr quint8 KindPixelMatrix = 4;
constexpr quint8 KindComposition = 10;
constexpr quint8 KindContentTarget = 13;
constexpr quint8 KindObject = 19;
constexpr quint8 KindSpace = 22;

std::mutex g_spaceFixturesMutex;
ElementTargets::SpaceFixtures g_spaceFixtures;

ElementTargets::SpaceFixtures spaceFixturesLookup()
{
    std::lock_guard lock(g_spaceFixturesMutex);
    return g_spaceFixtures;
}

// Static presets place fixtures by position; pixel-drawn and media presets take the pixel
// matrix; other categories add nothing through spaces.
enum class SpaceUse { Positions, PixelMatrix, Nothing };

SpaceUse spaceUse(qint32 type)
{
    switch (timelineElementCategory(type)) {
    case 0:
        return SpaceUse::Positions;
    case 1:
    case 3:
        return SpaceUse::PixelMatrix;
    default:
        return SpaceUse::Nothing;
    }
}

} // namespace

boost::dynamic_bitset<> ElementTargets::spaceFixtures(quint32 space)
{
    const SpaceFixtures lookup = spaceFixturesLookup();
    return lookup ? lookup(space) : boost::dynamic_bitset<>();
}

void ElementTargets::setSpaceFixtures(SpaceFixtures lookup)
{
    std::lock_guard lock(g_spaceFixturesMutex);
    g_spaceFixtures = std::move(lookup);
}

ElementTargets::ElementTargets(const TimelineEl& element, int databaseId)
    : m_databaseId(databaseId)
    , m_covered(ElementLimit)
{
    const SpaceUse use = spaceUse(element.type());
    for (const FixOrGroupKey& key : element.linkedRows) {
        const quint16 number = key.number();
        switch (key.kind()) {
        case KindFixture:
            if (Archive::getObject(Fixture::ArrayId, number, m_databaseId)) {
                setNumber(LookTargets::FixtureNumber);
                addFixtureElements(number);
            }
            break;
        case KindElement:
            setNumber(LookTargets::FixtureElementNumber);
            addElement(m_elements, key.elementNumber());
            break;
        case KindGroup: {
            const Archive::ConstObjectPtr<Group> group(Archive::getObject(Group::ArrayId, number, m_databaseId));
            if (!group)
                break; // a group that no longer exists gives neither a number nor elements
            if (!m_hasTargetNumber)
                setNumber(LookTargets::groupNumber(number, m_databaseId));
            if (group->isSpaceGroup()) {
                if (use == SpaceUse::Positions) {
                    for (const FixOrGroupKey& member : group->members())
                        if (member.kind() == KindFixture)
                            addFixtureByPosition(member.number());
                } else if (use == SpaceUse::PixelMatrix) {
                    addPixelMatrix(group->getFixtureSamplerNumber());
                }
            } else {
                std::vector<quint32> visiting;
                addGroupMembers(number, visiting);
            }
            break;
        }
        case KindPixelMatrix:
            if (Archive::getObject(PixelMatrix::ArrayId, number, m_databaseId)) {
                if (!m_hasTargetNumber)
                    setNumber(LookTargets::pixelMatrixNumber(number, m_databaseId));
                addPixelMatrix(number);
            }
            break;
        case KindComposition:
        case KindContentTarget: {
            const quint64 contentTarget = key.kind() == KindComposition ? 0 : key.byte(3);
            m_objectTargets.push_back(quint64(KindContentTarget) | (key.value & 0xFFFF00u) | contentTarget << 24);
            break;
        }
        case KindObject:
            m_objectTargets.push_back(key.value);
            break;
        case KindSpace: {
            const qint32 spaceNumber = LookTargets::spaceNumber(number, m_databaseId);
            if (spaceNumber < 0)
                break;
            setNumber(spaceNumber);
            if (use == SpaceUse::Positions) {
                addSpaceFixtures(number);
            } else if (use == SpaceUse::PixelMatrix) {
                const Archive::ConstObjectPtr<Space> space(Archive::getObject(SpaceArray, number, m_databaseId));
                if (space)
                    addPixelMatrix(space->spaceValue());
            }
            break;
        }
        default:
            break;
        }
    }
}

void ElementTargets::setNumber(qint32 number)
{
    if (m_hasTargetNumber)
        return;
    m_targetNumber = number;
    m_hasTargetNumber = true;
}

bool ElementTargets::addElement(std::vector<quint32>& list, quint32 id)
{
    if (id >= ElementLimit || m_covered.test(id))
        return false;
    m_covered.set(id);
    list.push_back(id);
    return true;
}

void ElementTargets::addFixtureElements(quint32 fixture)
{
    const Archive::ConstObjectPtr<Fixture> f(Archive::getObject(Fixture::ArrayId, fixture, m_databaseId));
    if (!f)
        return;
    for (quint32 id : f->getElementIds())
        addElement(m_elements, id);
}

void ElementTargets::addFixtureByPosition(quint32 fixture)
{
    const Archive::ConstObjectPtr<Fixture> f(Archive::getObject(Fixture::ArrayId, fixture, m_databaseId));
    if (!f)
        return;
    const quint32 position = f->getAuxiliaryNumber();
    if (position == 0 || position == Fixture::NoPosition)
        return;
    std::vector<quint32>& list = m_positions[position - 1];
    for (quint32 id : f->getElementIds())
        addElement(list, id);
}

void ElementTargets::addPixelMatrix(quint32 pixelMatrix)
{
    const Archive::ConstObjectPtr<PixelMatrix> matrix(
        Archive::getObject(PixelMatrix::ArrayId, pixelMatrix, m_databaseId));
    if (!matrix)
        return;
    // The cell index is not stored; a shared matrix whose index is stale is indexed in a copy.
    const PixelMatrix* source = matrix.get();
    std::optional<PixelMatrix> copy;
    if (source->cellIndex().size != source->getSize()) {
        copy.emplace(*source);
        copy->rebuildIndex(m_databaseId);
        source = &*copy;
    }
    for (const auto& [cell, entries] : source->cellIndex().insideCells)
        for (const auto& [fixture, element] : entries)
            addElement(m_elements, element);
}

void ElementTargets::addGroupMembers(quint32 group, std::vector<quint32>& visiting)
{
    // A group reached again through its own members adds nothing more.
    if (std::find(visiting.begin(), visiting.end(), group) != visiting.end())
        return;
    const Archive::ConstObjectPtr<Group> g(Archive::getObject(Group::ArrayId, group, m_databaseId));
    if (!g)
        return;
    visiting.push_back(group);
    for (const FixOrGroupKey& member : g->members()) {
        switch (member.kind()) {
        case KindFixture:
            addFixtureElements(member.number());
            break;
        case KindElement:
            addElement(m_elements, member.elementNumber());
            break;
        case KindGroup:
            addGroupMembers(member.number(), visiting);
            break;
        default:
            break;
        }
    }
    visiting.pop_back();
}

void ElementTargets::addSpaceFixtures(quint32 space)
{
    const SpaceFixtures lookup = spaceFixturesLookup();
    if (!lookup)
        return;
    const boost::dynamic_bitset<> fixtures = lookup(space);
    for (auto bit = fixtures.find_first(); bit != boost::dynamic_bitset<>::npos; bit = fixtures.find_next(bit))
        addFixtureByPosition(quint32(bit));
}
