#pragma once
// The targets of one timeline element resolved for a build: the fixture elements they cover (in
// the order first reached, each once), the fixtures by position number for the static presets,
// the targets the controller plays as objects, and the look target number that ranks the
// element's entries. Made once per element build on a worker thread.

#include "programming/TimelineEl.h"

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <map>
#include <vector>

class ElementTargets {
public:
    // Fixture element ids are below this bound; larger ids are skipped.
    static constexpr quint32 ElementLimit = 60000;

    // The fixtures placed in a space, as bits over fixture numbers. Installed by whoever keeps
    // that index; without it a space adds no fixtures by position.
    using SpaceFixtures = std::function<boost::dynamic_bitset<>(quint32 space)>;
    static void setSpaceFixtures(SpaceFixtures lookup);
    // The installed lookup's answer; empty without one.
    static boost::dynamic_bitset<> spaceFixtures(quint32 space);

    explicit ElementTargets(const TimelineEl& element, int databaseId = 0);

    // The number of the first target that gives one; -1 when none did.
    qint32 targetNumber() const { return m_targetNumber; }
    bool hasTargetNumber() const { return m_hasTargetNumber; }

    // Fixture element ids in the order first reached.
    const std::vector<quint32>& elements() const { return m_elements; }
    // Position number - 1 -> the element ids of the fixture at that position.
    const std::map<quint32, std::vector<quint32>>& positions() const { return m_positions; }
    // One bit per element id that the lists hold.
    const boost::dynamic_bitset<>& covered() const { return m_covered; }
    // Target keys (kind 13 content targets, kind 19 objects) the controller plays as objects.
    const std::vector<quint64>& objectTargets() const { return m_objectTargets; }

private:
    void setNumber(qint32 number);
    bool addElement(std::vector<quint32>& list, quint32 id);
    void addFixtureElements(quint32 fixture);
    void addFixtureByPosition(quint32 fixture);
    void addPixelMatrix(quint32 pixelMatrix);
    void addGroupMembers(quint32 group, std::vector<quint32>& visiting);
    void addSpaceFixtures(quint32 space);

    int m_databaseId;
    std::vector<quint32> m_elements;
    std::map<quint32, std::vector<quint32>> m_positions;
    boost::dynamic_bitset<> m_covered;
    std::vector<quint64> m_objectTargets;
    qint32 m_targetNumber = -1;
    bool m_hasTargetNumber = false;
};
