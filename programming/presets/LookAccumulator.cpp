#include "programming/presets/LookAccumulator.h"

#include <algorithm>

namespace {

// Runs of set bits whose neighbours lie further apart than this become separate mask chunks.
constexpr std::size_t ChunkGap = 128;

bool neverDiscards(quint8 type)
{
    return type == 2 || type == 8 || type == 9;
}

} // namespace

LookAccumulator::LookAccumulator(const LookAccumulator& other)
    : m_count(other.m_count)
    , m_elements(other.m_elements)
    , m_masks(other.m_masks)
    , m_sequences(other.m_sequences)
    , m_objectTargets(other.m_objectTargets)
    , m_keyed(other.m_keyed)
{
    m_last = m_elements.end();
}

LookAccumulator& LookAccumulator::operator=(const LookAccumulator& other)
{
    if (this != &other) {
        LookAccumulator copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LookAccumulator::LookAccumulator(LookAccumulator&& other) noexcept
    : m_count(other.m_count)
    , m_masks(std::move(other.m_masks))
    , m_sequences(std::move(other.m_sequences))
    , m_objectTargets(std::move(other.m_objectTargets))
    , m_keyed(std::move(other.m_keyed))
{
    const bool atEnd = other.m_last == other.m_elements.end();
    const Elements::iterator last = other.m_last;
    m_elements = std::move(other.m_elements);
    m_last = atEnd ? m_elements.end() : last;
    other.reset();
}

LookAccumulator& LookAccumulator::operator=(LookAccumulator&& other) noexcept
{
    if (this != &other) {
        m_count = other.m_count;
        const bool atEnd = other.m_last == other.m_elements.end();
        const Elements::iterator last = other.m_last;
        m_elements = std::move(other.m_elements);
        m_last = atEnd ? m_elements.end() : last;
        m_masks = std::move(other.m_masks);
        m_sequences = std::move(other.m_sequences);
        m_objectTargets = std::move(other.m_objectTargets);
        m_keyed = std::move(other.m_keyed);
        other.reset();
    }
    return *this;
}

void LookAccumulator::reset()
{
    m_count = 0;
    m_elements.clear();
    m_last = m_elements.end();
    m_masks.clear();
    m_sequences.clear();
    m_objectTargets.clear();
    m_keyed.clear();
}

quint32 LookAccumulator::elementKey(const Lkel& lkel)
{
    if (lkel.getType() == TargetWideType)
        return lkel.getOrderRank();
    return ((quint32(lkel.getElementIndex()) + 1) << 15) + lkel.getParameterIndex();
}

LookAccumulator::Elements::iterator LookAccumulator::findOrInsert(quint32 key)
{
    // Builders add in ascending element order: the entry after the last one is the usual place.
    if (m_last != m_elements.end() && m_last->first == key)
        return m_last;
    const Elements::iterator hint = m_last == m_elements.end() ? m_elements.end() : std::next(m_last);
    m_last = m_elements.try_emplace(hint, key);
    return m_last;
}

void LookAccumulator::addLkel(const Lkel& lkel, qint32 order)
{
    const quint32 target = lkel.getOrderRank();
    const quint8 type = lkel.getType();
    Slots& entries = findOrInsert(elementKey(lkel))->second;

    for (auto it = entries.begin(); it != entries.end();) {
        const quint32 c = it->first;
        const quint8 f = it->second.lkel.getType();
        const qint32 s = it->second.order;
        if (c == target) {
            --m_count; // replaced below
            ++it;
        } else if (f == 1) {
            ++it;
        } else if (c > target) {
            if (s >= order && !neverDiscards(f))
                return;
            ++it;
        } else if (s > order || type == 8 || type == 9 || f == 2) {
            ++it;
        } else {
            it = entries.erase(it);
            --m_count;
        }
    }

    if (type == TargetWideType || lkel.getParameterIndex() == 0) {
        const auto mask = m_masks.find(target);
        if (mask != m_masks.end()) {
            if (type == TargetWideType) {
                m_masks.erase(mask);
            } else {
                const std::size_t bit = lkel.getElementIndex();
                for (auto& [fade, bits] : mask->second)
                    if (bit < bits.size())
                        bits.reset(bit);
            }
        }
    }

    entries[target] = Slot{lkel, order};
    ++m_count;
}

void LookAccumulator::addLkelIfAbsent(const Lkel& lkel)
{
    const auto element = m_elements.find(elementKey(lkel));
    if (element != m_elements.end() && element->second.count(lkel.getOrderRank()) != 0)
        return;
    addLkel(lkel, 0);
}

void LookAccumulator::addMask(quint32 target, qint32 fade, const boost::dynamic_bitset<>& bits)
{
    boost::dynamic_bitset<>& stored = m_masks[target][fade];
    stored.resize(bits.size());
    stored |= bits;
}

void LookAccumulator::addObjectTarget(quint64 key, const TimelineEl& element, qint32 duration, qint32 fade)
{
    m_objectTargets[key] = ObjectTarget{duration, fade, element};
}

quint32 LookAccumulator::addSequence(const LookSequence& sequence)
{
    m_sequences.push_back(sequence);
    return quint32(m_sequences.size() - 1);
}

void LookAccumulator::addKeyed(quint32 key, qint32 order, const DaliEl& entry)
{
    const auto [it, inserted] = m_keyed.try_emplace(key, Keyed{entry, order});
    if (inserted)
        return;
    it->second.entry = entry;
    if (it->second.order < order)
        it->second.order = order;
}

void LookAccumulator::addLook(const Look& look)
{
    for (const Lkel& lkel : look.entries)
        addLkel(lkel, 0);
    for (const auto& [target, byFade] : look.keyedMasks) {
        for (const auto& [fade, chunks] : byFade) {
            for (const Look::KeyedMask& chunk : chunks) {
                if (chunk.value < 0)
                    continue;
                boost::dynamic_bitset<> bits(std::size_t(chunk.value) + chunk.bits.size());
                for (auto b = chunk.bits.find_first(); b != boost::dynamic_bitset<>::npos; b = chunk.bits.find_next(b))
                    bits.set(std::size_t(chunk.value) + b);
                addMask(target, fade, bits);
            }
        }
    }
    for (const LookFragment& fragment : look.fragments) {
        if (fragment.element.linkedRows.empty())
            continue;
        addObjectTarget(fragment.element.linkedRows.begin()->value, fragment.element, fragment.start, fragment.end);
    }
    for (const LookSequence& sequence : look.sequences)
        m_sequences.push_back(sequence);
}

Look LookAccumulator::toLook(qint32 minimumFade) const
{
    Look look;
    look.clear();
    look.entries.reserve(std::size_t(std::max<qint64>(m_count, 0)));
    qint32 longest = 0;

    for (const auto& [key, entries] : m_elements) {
        for (const auto& [target, slot] : entries) {
            look.addEntry(slot.lkel);
            longest = std::max(longest, qint32(slot.lkel.getFadeTime()));
        }
    }

    for (const auto& [target, byFade] : m_masks) {
        for (const auto& [fade, bits] : byFade) {
            auto bit = bits.find_first();
            if (bit == boost::dynamic_bitset<>::npos)
                continue;
            longest = std::max(longest, fade);
            while (bit != boost::dynamic_bitset<>::npos) {
                const std::size_t first = bit;
                std::size_t last = bit;
                for (auto next = bits.find_next(last); next != boost::dynamic_bitset<>::npos && next - last <= ChunkGap;
                     next = bits.find_next(last))
                    last = next;
                const std::size_t base = first / 64 * 64;
                const std::size_t end = (last / 64 + 1) * 64;
                boost::dynamic_bitset<> chunk(end - base);
                for (std::size_t b = first; b != boost::dynamic_bitset<>::npos && b <= last; b = bits.find_next(b))
                    chunk.set(b - base);
                look.addKeyedMask(target, fade, qint32(base), chunk);
                bit = bits.find_next(last);
            }
        }
    }

    for (const LookSequence& sequence : m_sequences)
        look.sequences.push_back(sequence);

    for (const auto& [key, object] : m_objectTargets) {
        LookFragment fragment;
        fragment.start = object.duration;
        fragment.end = object.fade;
        fragment.element = object.element;
        // The fragment stands for this one object target.
        fragment.element.linkedRows = {FixOrGroupKey(key)};
        look.addFragment(fragment);
        longest = std::max(longest, object.fade);
    }

    look.setFadeTime(std::max(minimumFade, longest));

    for (const auto& [key, keyed] : m_keyed)
        look.setDaliElement(key, keyed.entry);
    return look;
}
