#pragma once
// References to archive objects as the database hands them out: the object, a shared owner, the
// slot's sequence number and its stamp. Committed objects are shared between the array, pending
// edits, change signals and callers; the last owner destroys the object.

#include "archive/ObjectBase.h"

#include <QtCore/QtGlobal>

#include <cstdint>
#include <memory>

namespace Archive {

using ArrayId = quint32;

// The id an object carries of its own slot.
inline ObjectId objectIdOf(const ObjectBase& object) { return object.objectId; }
inline void setObjectIdOf(ObjectBase& object, ObjectId id) { object.objectId = id; }

// One slot of an array, and the common part of every object reference. The pointer values 0, 1
// and 2 never point at an object: 0 is none, 1 marks an object removed inside a pending edit, 2
// is read as none.
struct ObjectSlot {
    std::shared_ptr<ObjectBase> object;
    quint32 sequence = 0;
    quint32 stamp = 0;

    ObjectSlot() = default;
    ObjectSlot(std::shared_ptr<ObjectBase> o, quint32 seq, quint32 st)
        : object(std::move(o)), sequence(seq), stamp(st) {}

    std::uintptr_t pointerValue() const { return reinterpret_cast<std::uintptr_t>(object.get()); }
    // True when the slot holds a real object (pointer above 2).
    bool hasObject() const { return pointerValue() > 2; }
    bool isRemovalMarker() const { return pointerValue() == 1; }
};

class PointerBase {
public:
    // The owner type of the removal marker: it destroys nothing.
    struct CustomDeleter {
        void operator()(const void*) const noexcept {}
    };
    // A reference with pointer value 1, owned by a CustomDeleter.
    static const std::shared_ptr<ObjectBase>& removalMarker();

    PointerBase() = default;
    explicit PointerBase(const ObjectSlot& slot) : m_slot(slot) {}
    PointerBase(std::shared_ptr<ObjectBase> object, quint32 sequence, quint32 stamp)
        : m_slot(std::move(object), sequence, stamp) {}

    // The raw pointer, markers included.
    ObjectBase* rawPointer() const { return m_slot.object.get(); }
    const std::shared_ptr<ObjectBase>& owner() const { return m_slot.object; }
    bool hasObject() const { return m_slot.hasObject(); }
    bool isRemovalMarker() const { return m_slot.isRemovalMarker(); }
    bool isNull() const { return !hasObject(); }
    quint32 sequenceNumber() const { return m_slot.sequence; }
    quint32 stamp() const { return m_slot.stamp; }
    void setSequenceNumber(quint32 s) { m_slot.sequence = s; }
    void setStamp(quint32 s) { m_slot.stamp = s; }
    const ObjectSlot& slot() const { return m_slot; }

protected:
    ObjectSlot m_slot;
};

// Copies a reference the way readers do: real objects and the marker 1 are kept, 0 and 2 become
// no object (the numbers are kept).
ObjectSlot readerCopy(const ObjectSlot& slot);

// A read reference to a committed object (or to the calling thread's view of it).
template <class T = ObjectBase>
class ConstObjectPtr : public PointerBase {
public:
    ConstObjectPtr() = default;
    // Keeps the object when it is of class T (or the removal marker); otherwise holds no object
    // but keeps the numbers.
    explicit ConstObjectPtr(const ObjectSlot& slot) : PointerBase(typed(slot)) {}
    template <class U>
    ConstObjectPtr(const ConstObjectPtr<U>& other) : PointerBase(typed(other.slot())) {}
    explicit ConstObjectPtr(const PointerBase& other) : PointerBase(typed(other.slot())) {}

    const T* get() const { return hasObject() ? static_cast<const T*>(rawPointer()) : nullptr; }
    const T* operator->() const { return get(); }
    const T& operator*() const { return *get(); }
    explicit operator bool() const { return hasObject(); }

private:
    static ObjectSlot typed(const ObjectSlot& s)
    {
        if (!s.hasObject() || dynamic_cast<const T*>(s.object.get()))
            return s;
        return ObjectSlot(nullptr, s.sequence, s.stamp);
    }
};

// The calling thread's writable working copy of an object inside its pending edit, or a new
// object about to be added.
class ObjectPtr : public PointerBase {
public:
    ObjectPtr() = default;
    explicit ObjectPtr(const ObjectSlot& slot) : PointerBase(slot) {}
    // Takes ownership of a new object (sequence number and stamp 0).
    explicit ObjectPtr(ObjectBase* newObject) : PointerBase(std::shared_ptr<ObjectBase>(newObject), 0, 0) {}
    explicit ObjectPtr(std::shared_ptr<ObjectBase> object) : PointerBase(std::move(object), 0, 0) {}

    ObjectBase* get() const { return hasObject() ? rawPointer() : nullptr; }
    ObjectBase* operator->() const { return get(); }
    explicit operator bool() const { return hasObject(); }
    template <class T>
    T* as() const { return dynamic_cast<T*>(get()); }
};

} // namespace Archive
