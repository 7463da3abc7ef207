#include "programming/Look.h"

#include "programming/FadeTime.h"

#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "model/StreamSupport.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "nimbet_core/Logging.h"

#include <algorithm>

MODEL_REGISTER_RECORD(Look)
MODEL_REGISTER_RECORD(LookSequence)
MODEL_REGISTER_RECORD(LookFragment)
MODEL_REGISTER_RECORD(DaliEl)

// ---------------------------------------------------------------------------------------------
// Sequences and fragments

void LookSequence::repeatFirstSteps()
{
    for (auto& [key, steps] : m_steps)
        if (!steps.empty())
            steps.push_back(steps.front());
}

const LookSequence::Steps* LookSequence::find(quint32 key) const
{
    const auto found = m_steps.find(key);
    return found == m_steps.end() ? nullptr : &found->second;
}

void LookSequence::read(InStream& in)
{
    m_steps.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 key = 0;
        i >> key;
        Steps steps;
        Model::readVector(i, steps);
        m_steps[key] = std::move(steps);
    });
}

void LookSequence::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, m_steps, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeVector(o, entry.second);
    });
}

void LookFragment::read(InStream& in)
{
    in >> start >> end;
    Model::readRecord(in, element);
}

void LookFragment::write(OutStream& out) const
{
    out << start << end;
    Model::writeRecord(out, element);
}

// ---------------------------------------------------------------------------------------------
// Look

int Look::getFadeTime() const
{
    return int(fadeTimeFromCode(m_fadeCode));
}

void Look::setFadeTime(int time)
{
    m_fadeCode = fadeTimeToCode(time);
}

void Look::clear()
{
    entries.clear();
    keyedMasks.clear();
    sequences.clear();
    fragments.clear();
    daliElements.clear();
    m_fadeCode = 0xFFFF;
    skewType = 0;
    skewDirection = 0;
    skewRepeat = 1;
    skewBuddies = 1;
}

bool Look::removeElement(quint16 elementIndex)
{
    const auto first = std::find_if(entries.begin(), entries.end(),
                                    [&](const Lkel& e) { return e.getElementIndex() == elementIndex; });
    if (first == entries.end())
        return false;
    const auto last = std::find_if(first, entries.end(),
                                   [&](const Lkel& e) { return e.getElementIndex() > elementIndex; });
    entries.erase(first, last);
    return true;
}

void Look::removeElements(const boost::dynamic_bitset<>& elements)
{
    std::erase_if(entries, [&](const Lkel& e) {
        const quint16 index = e.getElementIndex();
        return index != 0xFFFF && index < elements.size() && elements.test(index);
    });
}

bool Look::usesAnyElement(const boost::dynamic_bitset<>& elements) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const Lkel& e) {
        const quint16 index = e.getElementIndex();
        return index != 0xFFFF && index < elements.size() && elements.test(index);
    });
}

boost::dynamic_bitset<> Look::elementMask() const
{
    boost::dynamic_bitset<> mask;
    if (entries.empty())
        return mask;
    mask.resize(std::size_t(entries.back().getElementIndex()) + 1);
    for (const Lkel& e : entries)
        if (e.getElementIndex() < mask.size())
            mask.set(e.getElementIndex());
    return mask;
}

void Look::setOrderRanks(quint32 rank)
{
    for (Lkel& e : entries)
        e.setOrderRank(rank);
}

void Look::computeFixtureOrder(int databaseId)
{
    computeFixtureOrder([databaseId](quint16 elementIndex) -> FixtureOrderKey {
        const Archive::ConstObjectPtr<FixtureElement> element(
            Archive::getObjectInContext(FixtureElement::ArrayId, elementIndex, databaseId));
        if (!element)
            return {-1, -1};
        const Archive::ConstObjectPtr<Fixture> fixture(
            Archive::getObjectInContext(Fixture::ArrayId, element->getFixtureId(), databaseId));
        if (!fixture)
            return {-1, -1};
        const auto& ids = fixture->getElementIds();
        const auto position = std::find(ids.begin(), ids.end(), quint32(elementIndex));
        if (position == ids.end())
            return {-1, -1};
        return {fixture->getUserNumber(), qint32(position - ids.begin())};
    });
}

void Look::computeFixtureOrder(const FixtureOrderLookup& lookup)
{
    // Entries take the look's time decoded from its code: the code itself is not a time.
    const uint lookFade = fadeTimeFromCode(m_fadeCode);
    if (skewType == 0) {
        for (Lkel& e : entries) {
            e.setFadeCode(fadeTimeToCode(qint32(lookFade)));
            e.setDelayCode(0);
        }
        return;
    }

    // One run per fixture element, in list order, with its fixture order key.
    struct Run {
        quint16 elementIndex;
        std::pair<quint16, qint32> key;
    };
    std::vector<Run> runs;
    std::vector<std::size_t> runOfEntry(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const quint16 index = entries[i].getElementIndex();
        if (runs.empty() || runs.back().elementIndex != index) {
            const FixtureOrderKey key = lookup ? lookup(index) : FixtureOrderKey{-1, -1};
            runs.push_back({index, {quint16(key.first), key.second}});
        }
        runOfEntry[i] = runs.size() - 1;
    }
    std::vector<uint> ranks(runs.size(), 0);
    for (std::size_t r = 0; r < runs.size(); ++r)
        ranks[r] = uint(std::count_if(runs.begin(), runs.end(), [&](const Run& other) { return other.key < runs[r].key; }));

    std::vector<quint16> order;
    if (skewDirection == SkewDirection::Shuffled) {
        int seed = 0;
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (runs[r].elementIndex == 0) {
                seed = int(ranks[r]);
                break;
            }
        makeShuffledOrder(order, uint(runs.size()), seed, skewRepeat, skewBuddies);
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        uint fade = lookFade;
        int delay = 0;
        computeSkew(skewType, skewDirection, fade, delay, ranks[runOfEntry[i]], uint(runs.size()), order, skewRepeat,
                    skewBuddies);
        entries[i].setFadeCode(fadeTimeToCode(qint32(fade)));
        entries[i].setDelayCode(fadeTimeToCode(delay));
    }
}

quint32 Look::addSequence(const LookSequence& sequence)
{
    sequences.push_back(sequence);
    return quint32(sequences.size() - 1);
}

LookSequence& Look::sequence(quint32 index)
{
    if (!(index < sequences.size())) [[unlikely]]
        _gFatalError("Assert: 'index < sequences.size()' is FALSE", 343, "programming/look");
    return sequences[index];
}

void Look::addKeyedMask(quint32 key, qint32 subKey, qint32 value, const boost::dynamic_bitset<>& bits)
{
    keyedMasks[key][subKey].push_back({value, bits});
}

namespace {

void readSubEntry(InStream& in, std::map<qint32, std::vector<Look::KeyedMask>>& table)
{
    qint32 subKey = 0;
    quint32 n = 0;
    in >> subKey >> n;
    in.checkRead();
    std::vector<Look::KeyedMask> list;
    for (quint32 i = 0; i < n; ++i) {
        Look::KeyedMask mask;
        in >> mask.value >> mask.bits;
        in.checkRead();
        list.push_back(std::move(mask));
    }
    table[subKey] = std::move(list);
}

} // namespace

void Look::read(InStream& in)
{
    const quint16 v = in.version();
    Model::readVector(in, entries);
    in >> m_fadeCode >> skewType >> skewDirection;
    if (v > 183)
        in >> skewRepeat >> skewBuddies;

    if (v >= 112 && !(v >= 120 && v <= 124)) {
        const bool singleSubEntry = v < 113 || (v >= 120 && v <= 131);
        keyedMasks.clear();
        Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
            quint32 key = 0;
            i >> key;
            auto& table = keyedMasks[key];
            i.openTag(int(KeyedMaskTypeId));
            if (singleSubEntry) {
                readSubEntry(i, table);
            } else {
                quint32 count = 0;
                i >> count;
                i.checkRead();
                for (quint32 s = 0; s < count; ++s)
                    readSubEntry(i, table);
            }
            i.closeTag(int(KeyedMaskTypeId));
        });
    }

    Model::readVector(in, sequences);
    if (v < 62)
        return;
    Model::readVector(in, fragments);
    if (v > 501)
        Model::readMap(in, daliElements);
}

void Look::write(OutStream& out) const
{
    Model::writeVector(out, entries);
    out << m_fadeCode << skewType << skewDirection << skewRepeat << skewBuddies;
    Model::writeCounted(out, ClassCode::Map, keyedMasks, [](OutStream& o, const auto& entry) {
        o << entry.first;
        o.openTag(int(KeyedMaskTypeId), true);
        o << quint32(entry.second.size());
        for (const auto& [subKey, list] : entry.second) {
            o << subKey << quint32(list.size());
            for (const KeyedMask& mask : list)
                o << mask.value << mask.bits;
        }
        o.closeTag(int(KeyedMaskTypeId));
    });
    Model::writeVector(out, sequences);
    Model::writeVector(out, fragments);
    Model::writeMap(out, daliElements);
}
