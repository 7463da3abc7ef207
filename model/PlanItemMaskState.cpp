#include "model/PlanItemMaskState.h"

#include "model/Group.h"
#include "model/ObjectLookup.h"
#include "model/StreamSupport.h"

#include <QtCore/QtEndian>

MODEL_REGISTER_CLASS(PlanItemMaskState)
MODEL_REGISTER_RECORD(BrowserModelPath)

void PlanItemMaskState::read(InStream& in)
{
    Model::readSet(in, maskedItems);
}

void PlanItemMaskState::write(OutStream& out) const
{
    Model::writeSet(out, maskedItems);
}

void BrowserModelPath::append(quint64 entry)
{
    char raw[8];
    qToLittleEndian(entry, raw);
    m_bytes.append(raw, 8);
}

void BrowserModelPath::removeLast(quint32 n)
{
    const quint32 keep = n >= count() ? 0 : count() - n;
    m_bytes.truncate(qsizetype(keep) * 8);
}

quint64 BrowserModelPath::at(quint32 index) const
{
    if (index >= count())
        return 0;
    return qFromLittleEndian<quint64>(m_bytes.constData() + qsizetype(index) * 8);
}

quint64 BrowserModelPath::last() const
{
    return count() == 0 ? 0 : at(count() - 1);
}

bool BrowserModelPath::contains(quint64 entry) const
{
    for (quint32 i = 0; i < count(); ++i)
        if (at(i) == entry)
            return true;
    return false;
}

std::optional<quint64> BrowserModelPath::firstGroupEntry() const
{
    for (quint32 i = 0; i < count(); ++i) {
        const FixOrGroupKey key(at(i));
        if (key.kind() != GroupKind)
            continue;
        const quint32 number = key.number();
        if (number < 3 || number > 65531)
            continue;
        const Archive::ConstObjectPtr<Group> group = Model::findObjectOf<Group>(Group::ArrayId, number);
        if (!group || !group->isFixtureModelGroup())
            return key.value;
    }
    return std::nullopt;
}

std::optional<quint64> BrowserModelPath::firstPixtureGroupEntry() const
{
    for (quint32 i = 0; i < count(); ++i)
        if (quint8(at(i) & 0xFF) == PixtureGroupKind)
            return at(i);
    return std::nullopt;
}

void BrowserModelPath::read(InStream& in)
{
    in >> m_bytes;
    // A path is whole keys; a stored tail that is not a whole key cannot name a node.
    m_bytes.truncate(m_bytes.size() - m_bytes.size() % 8);
}

void BrowserModelPath::write(OutStream& out) const
{
    out << m_bytes;
}

bool operator<(const BrowserModelPath& a, const BrowserModelPath& b)
{
    const quint32 n = std::min(a.count(), b.count());
    for (quint32 i = 0; i < n; ++i) {
        const quint64 x = a.at(i);
        const quint64 y = b.at(i);
        if (x != y)
            return x < y;
    }
    return a.count() < b.count();
}
