#pragma once
// A named, numbered set of fixtures (array 5): a display colour, the rule that forms its
// membership and its ordered member keys. Groups with the reserved numbers 0, 1, 2 and 0xFFFC to
// 0xFFFF are internal ordered lists of the project.

#include "archive/ObjectBase.h"
#include "model/FixOrGroupKey.h"
#include "model/UserObjectId.h"
#include "model/fixtures/FixtureModelKey.h"

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <vector>

class Group : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 126;
    static constexpr quint32 ArrayId = 5;
    static constexpr quint32 None = 0xFFFFFFFFu;

    enum class RuleKind : quint8 { Manual = 0, Internal = 1, FixtureModelGroup = 2, SpaceGroup = 3 };

    // The colour: index 0 an RGB value (0xRRGGBB), index 1 a colour-tag number.
    struct Colour {
        quint8 index = 0;
        quint32 value = 0;
        friend bool operator==(const Colour&, const Colour&) = default;
    };

    struct SpaceRule {
        static constexpr quint32 ArchiveTypeId = 712;
        quint32 spaceNumber = None;
        quint32 fixtureSamplerNumber = None;
        void read(InStream& in);
        void write(OutStream& out) const;
        friend bool operator==(const SpaceRule&, const SpaceRule&) = default;
    };

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Group* clone() const override { return new Group(*this); }

    static bool isReservedNumber(quint32 number) { return number <= 2 || (number >= 0xFFFC && number <= 0xFFFF); }

    const UserObjectId& userObjectId() const { return m_userId; }
    qint32 getUserNumber() const { return m_userId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userId.setUserNumber(number); }
    const QString& getUserName() const { return m_userId.getUserName(); }
    void setUserName(const QString& name) { m_userId.setUserName(name); }

    const Colour& colour() const { return m_colour; }
    quint32 getColour() const { return m_colour.index == 0 ? m_colour.value : 0; }
    void setColour(quint32 rgb) { m_colour = {0, rgb}; }
    quint32 getColourTagId() const { return m_colour.index == 1 ? m_colour.value : None; }
    void setColourTagId(quint32 tag) { m_colour = {1, tag}; }

    RuleKind ruleKind() const { return m_kind; }
    bool isManual() const { return m_kind == RuleKind::Manual; }
    bool isInternal() const { return m_kind == RuleKind::Internal; }
    bool isFixtureModelGroup() const { return m_kind == RuleKind::FixtureModelGroup; }
    bool isSpaceGroup() const { return m_kind == RuleKind::SpaceGroup; }
    void setManual() { m_kind = RuleKind::Manual; }
    void setInternal() { m_kind = RuleKind::Internal; }
    const FixtureModelKey* getFixtureModelKey() const { return isFixtureModelGroup() ? &m_modelKey : nullptr; }
    void setFixtureModelKey(FixtureModelKey key)
    {
        m_kind = RuleKind::FixtureModelGroup;
        m_modelKey = key;
    }
    quint32 getSpaceNumber() const { return isSpaceGroup() ? m_spaceRule.spaceNumber : None; }
    void setSpaceNumber(quint32 number);
    quint32 getFixtureSamplerNumber() const { return isSpaceGroup() ? m_spaceRule.fixtureSamplerNumber : None; }
    void setFixtureSamplerNumber(quint32 number)
    {
        if (isSpaceGroup())
            m_spaceRule.fixtureSamplerNumber = number;
    }

    const std::vector<FixOrGroupKey>& members() const { return m_members; }
    bool containsKey(FixOrGroupKey key) const;
    quint32 indexOfKey(FixOrGroupKey key) const;
    bool insertKey(FixOrGroupKey key, qint32 position = -1);
    quint32 removeKey(FixOrGroupKey key);
    void removeKeysIf(const std::function<bool(FixOrGroupKey)>& predicate);
    bool isValidKeyKind(FixOrGroupKey key) const;
    bool canInsertKey(FixOrGroupKey key, int databaseId = 0) const;
    // Whether a group key of this group names the number, directly or through sub-groups.
    bool containsGroup(quint32 number, int databaseId = 0) const;

    // ORs in the element numbers of every member, sub-groups included. The caller sizes the set;
    // numbers beyond it are left out.
    void collectElementMask(boost::dynamic_bitset<unsigned long>& elements, int databaseId = 0) const;
    // ORs in the fixture numbers of every fixture member, sub-groups included.
    void collectFixtureMask(boost::dynamic_bitset<unsigned long>& fixtures, int databaseId = 0) const;

    static bool canEditMembers(quint32 number, int databaseId = 0);
    static bool isFixtureModelGroupNumber(quint32 number, int databaseId = 0);
    static bool isSpaceGroupNumber(quint32 number, int databaseId = 0);

    friend bool operator==(const Group& a, const Group& b)
    {
        return a.m_userId == b.m_userId && a.m_colour == b.m_colour && a.m_kind == b.m_kind
               && (a.m_kind != RuleKind::FixtureModelGroup || a.m_modelKey == b.m_modelKey)
               && (a.m_kind != RuleKind::SpaceGroup || a.m_spaceRule == b.m_spaceRule) && a.m_members == b.m_members;
    }

private:
    // Visits this group and every group reachable through group keys once, depth first in
    // member order; stops when visit returns true.
    bool walk(int databaseId, const std::function<bool(const Group&)>& visit) const;

    UserObjectId m_userId;
    Colour m_colour;
    RuleKind m_kind = RuleKind::Manual;
    FixtureModelKey m_modelKey;
    SpaceRule m_spaceRule;
    std::vector<FixOrGroupKey> m_members;
};
