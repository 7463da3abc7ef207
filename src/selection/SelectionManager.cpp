#include "selection/SelectionManager.h"

#include <QtCore/QtDebug>

namespace {

const IdBitset& emptySelection()
{
    static const IdBitset empty;
    return empty;
}

// Brings both sets to the longer length.
void equalise(IdBitset& a, IdBitset& b)
{
    if (a.size() < b.size())
        a.resize(b.size());
    else if (b.size() < a.size())
        b.resize(a.size());
}

} // namespace

SelectionManager::SelectionManager(const std::list<std::pair<unsigned, unsigned>>& arrays, QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<IdChangeSet>("IdChangeSet");
    for (const auto& [arrayId, capacity] : arrays)
        m_selection[arrayId] = IdBitset(capacity);
}

SelectionManager::~SelectionManager() = default;

void SelectionManager::lock()
{
    if (++m_lockCount == 1)
        beginSelectionChange();
}

void SelectionManager::unlock()
{
    if (m_lockCount == 0) {
        qWarning("Unbalanced locking of selection manager");
        return;
    }
    if (--m_lockCount == 0) {
        endSelectionChange();
        flushChanges();
    }
}

IdBitset* SelectionManager::selectionSet(quint32 arrayId)
{
    const auto it = m_selection.find(arrayId);
    return it == m_selection.end() ? nullptr : &it->second;
}

const IdBitset& SelectionManager::selection(quint32 arrayId) const
{
    const auto it = m_selection.find(arrayId);
    return it == m_selection.end() ? emptySelection() : it->second;
}

bool SelectionManager::isSelected(quint32 arrayId, quint32 objectId) const
{
    const IdBitset& set = selection(arrayId);
    if (objectId == AnyObject)
        return set.any();
    return objectId < set.size() && set.test(objectId);
}

bool SelectionManager::setSelected(quint32 arrayId, quint32 objectId)
{
    IdBitset* set = selectionSet(arrayId);
    if (!set || objectId >= set->size())
        return false;
    set->set(objectId);
    m_pendingSelected.insert(arrayId, objectId);
    return true;
}

bool SelectionManager::setDeselected(quint32 arrayId, quint32 objectId)
{
    IdBitset* set = selectionSet(arrayId);
    if (!set || objectId >= set->size())
        return false;
    set->reset(objectId);
    m_pendingDeselected.insert(arrayId, objectId);
    return true;
}

void SelectionManager::recordDeselected(quint32 arrayId, IdBitset& bits)
{
    if (!isRegistered(arrayId) || bits.none())
        return;
    m_pendingDeselected.insert(arrayId, bits);
    bits.reset();
}

void SelectionManager::selectOne(quint32 arrayId, quint32 objectId, Flags flags)
{
    if (arrayId == AllArrays || objectId == AnyObject)
        return;
    IdBitset* set = selectionSet(arrayId);
    if (!set || objectId >= set->size())
        return;
    if (flags == Flags(Select | ClearFirst) && set->test(objectId) && set->count() == 1)
        return;
    if (flags.testFlag(ClearFirst))
        recordDeselected(arrayId, *set);
    if (flags.testFlag(Select)) {
        if (!set->test(objectId))
            setSelected(arrayId, objectId);
    } else if (flags.testFlag(Deselect)) {
        if (set->test(objectId))
            setDeselected(arrayId, objectId);
    }
    flushChanges();
}

void SelectionManager::select(quint32 arrayId, const IdBitset& bits, Flags flags)
{
    if (arrayId == AllArrays || bits.size() == 0)
        return;
    IdBitset* set = selectionSet(arrayId);
    if (!set)
        return;
    if (flags.testFlag(ClearFirst))
        recordDeselected(arrayId, *set);
    const bool selecting = flags.testFlag(Select);
    const bool deselecting = flags.testFlag(Deselect);
    const std::size_t capacity = set->size();
    for (auto o = bits.find_first(); o != IdBitset::npos && o < capacity; o = bits.find_next(o)) {
        const bool on = set->test(o);
        if (selecting && !on)
            setSelected(arrayId, quint32(o));
        else if (deselecting && on)
            setDeselected(arrayId, quint32(o));
    }
    flushChanges();
}

void SelectionManager::clear(quint32 arrayId)
{
    if (arrayId == AllArrays) {
        for (auto& [id, set] : m_selection)
            recordDeselected(id, set);
    } else if (IdBitset* set = selectionSet(arrayId)) {
        recordDeselected(arrayId, *set);
    }
    flushChanges();
}

void SelectionManager::flushChanges()
{
    if (m_lockCount != 0 || (m_pendingDeselected.isEmpty() && m_pendingSelected.isEmpty()))
        return;
    // Handed over first: edits made by the hook or the receivers collect afresh and publish on
    // their own.
    IdChangeSet deselected = std::move(m_pendingDeselected);
    IdChangeSet selected = std::move(m_pendingSelected);
    m_pendingDeselected.clear();
    m_pendingSelected.clear();

    IdChangeSet::Map& d = deselected.entries();
    IdChangeSet::Map& s = selected.entries();
    for (auto di = d.begin(); di != d.end();) {
        const auto si = s.find(di->first);
        if (si == s.end() || !isRegistered(di->first)) {
            ++di;
            continue;
        }
        equalise(di->second, si->second);
        const IdBitset both = di->second & si->second;
        if (both.any()) {
            di->second -= both;
            si->second -= both;
        }
        if (si->second.none())
            s.erase(si);
        if (di->second.none())
            di = d.erase(di);
        else
            ++di;
    }

    onSelectionChanged(deselected, selected);
    if (!deselected.isEmpty() || !selected.isEmpty())
        emit selectionChanged(deselected, selected);
}
