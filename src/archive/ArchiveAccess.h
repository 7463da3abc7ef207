#pragma once
// The free functions through which the rest of the system reads objects (committed, or as the
// calling thread sees them in its own pending edit), edits them in transactions and iterates
// arrays. Every function takes the database id last; 0 means the current database.

#include "archive/Database.h"

#include <functional>

namespace Archive {

struct ObjectKey {
    int databaseId = 0;
    ArrayId arrayId = 0;
    ObjectId objectId = INVALID_OBJECT;
};

// A handle on one array: a current-object reference for iteration and whether iteration sees
// the calling thread's pending edit.
class ArrayPtr {
public:
    ArrayPtr() = default;
    ArrayPtr(ObjectArray* array, bool inContext) : m_array(array), m_inContext(inContext) {}

    ObjectArray* array() const { return m_array; }
    bool isInContext() const { return m_inContext; }
    const ConstObjectPtr<>& current() const { return m_current; }
    ObjectId currentId() const;
    // Moves to the next object after the current one (the first one from a fresh handle);
    // false at the end.
    bool next();
    void rewind() { m_current = ConstObjectPtr<>(); }
    // Archive::editObject for this array, in its own database.
    ObjectPtr editObject(ObjectId objectId) const;

private:
    ConstObjectPtr<> m_current;
    ObjectArray* m_array = nullptr;
    bool m_inContext = false;
};

// Iterates the objects of class T in one array (others are skipped).
template <class T>
class ObjectIterator {
public:
    explicit ObjectIterator(ArrayPtr array) : m_array(std::move(array)) {}
    bool next()
    {
        while (m_array.next())
            if (ConstObjectPtr<T>(m_array.current()))
                return true;
        return false;
    }
    ConstObjectPtr<T> current() const { return ConstObjectPtr<T>(m_array.current()); }
    ObjectId currentId() const { return m_array.currentId(); }

private:
    ArrayPtr m_array;
};

// Committed reads.
ConstObjectPtr<> getObject(ArrayId arrayId, ObjectId objectId, int databaseId = 0);
ConstObjectPtr<> getObjectByKey(const ObjectKey& key);
ArrayPtr getArray(ArrayId arrayId, int databaseId = 0);
ObjectArray* findArray(ArrayId arrayId, int databaseId = 0);
QString arrayName(ArrayId arrayId, int databaseId = 0);
quint32 objectCapacity(ArrayId arrayId, int databaseId = 0);
quint32 arraySlotCount(ArrayId arrayId, int databaseId = 0);
quint32 objectCount(ArrayId arrayId, int databaseId = 0);

// Reads through an array record.
ObjectSlot peekObject(ObjectArray& array, ObjectId objectId);
ObjectSlot seekObject(ObjectArray& array, ObjectId objectId);
ObjectSlot peekObjectInContext(ObjectArray& array, ObjectId objectId);
ObjectSlot seekObjectInContext(ObjectArray& array, ObjectId objectId);

// Reads as the calling thread sees them.
ConstObjectPtr<> getObjectInContext(ArrayId arrayId, ObjectId objectId, int databaseId = 0);
ConstObjectPtr<> getObjectInContextByKey(const ObjectKey& key);
ArrayPtr getArrayInContext(ArrayId arrayId, int databaseId = 0);

// Edits inside the calling thread's open edit transaction.
ObjectPtr editObject(ArrayId arrayId, ObjectId objectId, int databaseId = 0);
ObjectPtr editObjectByKey(const ObjectKey& key);
ArrayPtr editArray(ArrayId arrayId, int databaseId = 0);
void addObject(ArrayId arrayId, ObjectId& objectId, ObjectPtr& object, int databaseId = 0);
void removeObject(ArrayId arrayId, const PointerBase& object, int databaseId = 0);
void restoreObject(ArrayId arrayId, const PointerBase& object, quint32 recordedSequence, int databaseId = 0);
void replaceObject(ArrayId arrayId, ObjectId objectId, quint32 expectedSequence, const PointerBase& object,
                   int databaseId = 0);

// A scope that opens an edit on construction and rolls it back on destruction unless committed.
class EditTransaction {
public:
    explicit EditTransaction(int databaseId = 0);
    ~EditTransaction();
    EditTransaction(const EditTransaction&) = delete;
    EditTransaction& operator=(const EditTransaction&) = delete;
    void commit();
    bool isCommitted() const { return m_committed; }

private:
    bool m_committed = false;
    int m_databaseId;
};

bool runEditTransaction(const std::function<void()>& body, const std::function<void()>& onFailure,
                        const std::function<void()>& onSuccess, int databaseId = 0);
void abortEdit(int databaseId = 0);
bool isEditing(int databaseId = 0);

EditSnapshot captureEditSnapshot(int databaseId = 0);
void applyEditSnapshot(const EditSnapshot& snapshot, int databaseId = 0);

} // namespace Archive
