#pragma once
// Which objects are selected, one fixed-capacity bit set per registered array, and every change
// published as one selectionChanged(deselected, selected).
//
// Edits are batched: between lock() and the matching unlock() (they nest) each edit changes the
// selection at once, so queries see the new state, but publication waits for the outermost
// unlock(), which publishes the whole batch once. Outside a batch every edit publishes at once.
// An object selected and deselected again within one batch is in neither published set.
//
//     manager.lock();
//     manager.clear(Fixtures);
//     manager.selectOne(Fixtures, 12, SelectionManager::Select);
//     manager.unlock();   // one selectionChanged
//
// Array ids that were not registered, object ids at or beyond an array's capacity and the id
// 0xFFFFFFFF (except where it means "every array" or "any object") are ignored: the selection
// sets have no room for them. GUI thread only; receivers may edit the selection from their slot
// (the pending sets are handed over before the signal goes out, so such an edit publishes its
// own, nested change).

#include "selection/IdChangeSet.h"

#include <QtCore/QFlags>
#include <QtCore/QObject>

#include <list>
#include <map>
#include <utility>

class SelectionManager : public QObject {
    Q_OBJECT
public:
    enum Flag {
        Select = 1,
        Deselect = 2,
        ClearFirst = 4,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    static constexpr quint32 AllArrays = 0xFFFFFFFFu;
    static constexpr quint32 AnyObject = 0xFFFFFFFFu;

    // (array id, capacity in bits) per selectable array; a later pair for the same array
    // replaces an earlier one.
    explicit SelectionManager(const std::list<std::pair<unsigned, unsigned>>& arrays, QObject* parent = nullptr);
    ~SelectionManager() override;

    void lock();
    void unlock();
    int lockCount() const { return m_lockCount; }

    // Flags 1 adds, 2 removes, 5 replaces the array's selection with the object; with 1 and 2
    // together the object ends up selected.
    void selectOne(quint32 arrayId, quint32 objectId, Flags flags);
    // As selectOne for every set bit; here flags 1 and 2 together toggle each object. Flags 5
    // with a set without set bits clears the array. Bits at or beyond the capacity are ignored.
    void select(quint32 arrayId, const IdBitset& bits, Flags flags);
    // Deselects every object of the array, or of every array for AllArrays.
    void clear(quint32 arrayId);

    // The array's selection; an empty set for an array that is not registered.
    const IdBitset& selection(quint32 arrayId) const;
    // With AnyObject: whether anything of the array is selected.
    bool isSelected(quint32 arrayId, quint32 objectId) const;
    bool isRegistered(quint32 arrayId) const { return m_selection.find(arrayId) != m_selection.end(); }
    // The capacity of the array's set, 0 when the array is not registered.
    std::size_t capacity(quint32 arrayId) const { return selection(arrayId).size(); }

signals:
    void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

protected:
    // Building blocks for subclasses, which compose their edits from them inside their own
    // batches. Neither looks at the bit's previous state; both ignore what the set has no room
    // for and then answer false.
    bool setSelected(quint32 arrayId, quint32 objectId);
    bool setDeselected(quint32 arrayId, quint32 objectId);
    // Moves every set bit of `bits` into the pending deselected set of the array and clears
    // `bits`; given an array's own selection, it deselects the whole array.
    void recordDeselected(quint32 arrayId, IdBitset& bits);
    bool hasPendingChanges() const { return !m_pendingSelected.isEmpty() || !m_pendingDeselected.isEmpty(); }
    // Publishes the pending change unless a batch is open or nothing is pending.
    void flushChanges();

    // The outermost lock, the outermost unlock (before the publication), and every publication
    // (just before the signal, also when the batch cancelled itself out).
    virtual void beginSelectionChange() {}
    virtual void endSelectionChange() {}
    virtual void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
    {
        Q_UNUSED(deselected);
        Q_UNUSED(selected);
    }

private:
    IdBitset* selectionSet(quint32 arrayId);

    std::map<quint32, IdBitset> m_selection;
    IdChangeSet m_pendingSelected;
    IdChangeSet m_pendingDeselected;
    int m_lockCount = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SelectionManager::Flags)
