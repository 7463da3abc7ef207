#pragma once
// The generic undo commands of single properties and user numbers, for any archive object class
// with an ArrayId:
//   SetPropertyCommand<Obj, V>  - one property of one or several objects set to one value;
//   RenumberObjectsCommand<T>   - one object given a new user number, kept in step with the
//                                 type's number pool in the usage index.
// Both run the same swap forwards and backwards: each entry holds the value to write, and the
// run writes it and keeps the value it replaced.

#include "appengine/ArchiveCommand.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <utility>

template <class T>
constexpr quint32 getArrayIdForType()
{
    return T::ArrayId;
}

namespace GenericCommands {

// One number per template instance, drawn once from a counter shared by all of them.
int nextCommandId();

template <class Tag>
int commandIdOf()
{
    static const int id = nextCommandId();
    return id;
}

// The object for editing in the running edit; an archive error (rolling the edit back) when it
// is gone or of another class.
template <class Obj>
Obj* editTyped(quint32 arrayId, quint32 objectId)
{
    Obj* object = Archive::editObject(arrayId, objectId).template as<Obj>();
    if (!object)
        throw Archive::archive_exception(12, objectId, arrayId);
    return object;
}

} // namespace GenericCommands

template <class Obj, class V, class SetArg = const V&, class GetRet = const V&>
class SetPropertyCommand : public ArchiveCommand {
public:
    using Getter = GetRet (Obj::*)() const;
    using Setter = void (Obj::*)(SetArg);
    using ArrayIdFunction = quint32 (*)();
    using ObjectIds = boost::dynamic_bitset<unsigned long>;

    SetPropertyCommand(quint32 objectId, const V& value, Getter getter, Setter setter, const QString& text,
                       ArrayIdFunction arrayId, bool mergeable, int sequence, QUndoCommand* parent = nullptr)
        : SetPropertyCommand(getter, setter, text, arrayId, mergeable, sequence, parent)
    {
        collect(objectId, value);
    }

    SetPropertyCommand(const ObjectIds& objectIds, const V& value, Getter getter, Setter setter, const QString& text,
                       ArrayIdFunction arrayId, bool mergeable, int sequence, QUndoCommand* parent = nullptr)
        : SetPropertyCommand(getter, setter, text, arrayId, mergeable, sequence, parent)
    {
        for (auto i = objectIds.find_first(); i != ObjectIds::npos; i = objectIds.find_next(i))
            collect(quint32(i), value);
    }

    // False when no object's value would change.
    bool prepare() override { return !m_values.empty(); }

    int id() const override { return GenericCommands::commandIdOf<SetPropertyCommand>(); }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = dynamic_cast<const SetPropertyCommand*>(other);
        if (!o || o == this || !m_mergeable || !o->m_mergeable || o->hasFailed() || o->m_getter != m_getter
            || o->m_arrayId != m_arrayId || o->m_sequence != m_sequence || o->m_values.size() != m_values.size())
            return false;
        for (auto a = m_values.begin(), b = o->m_values.begin(); a != m_values.end(); ++a, ++b)
            if (a->first != b->first)
                return false;
        // This command keeps its own values to restore: the ones from before the first edit.
        return true;
    }

    const std::map<quint32, V>& values() const { return m_values; }

protected:
    void doArchiveEdit() override { swap(); }
    void undoArchiveEdit() override { swap(); }

private:
    SetPropertyCommand(Getter getter, Setter setter, const QString& text, ArrayIdFunction arrayId, bool mergeable,
                       int sequence, QUndoCommand* parent)
        : ArchiveCommand(text, parent)
        , m_arrayId(arrayId())
        , m_getter(getter)
        , m_setter(setter)
        , m_mergeable(mergeable)
        , m_sequence(sequence)
    {
    }

    void collect(quint32 objectId, const V& value)
    {
        const Archive::ConstObjectPtr<Obj> object(Archive::getObject(m_arrayId, objectId));
        if (object && !(V((object.get()->*m_getter)()) == value))
            m_values.emplace(objectId, value);
    }

    void swap()
    {
        for (auto& [objectId, value] : m_values) {
            Obj* object = GenericCommands::editTyped<Obj>(m_arrayId, objectId);
            V previous = (object->*m_getter)();
            (object->*m_setter)(value);
            value = std::move(previous);
        }
    }

    quint32 m_arrayId;
    Getter m_getter;
    Setter m_setter;
    bool m_mergeable;
    int m_sequence;
    std::map<quint32, V> m_values;
};

// Per-type hooks of the renumbering: the number scope of an object (-1 for types whose numbers
// are global) and what else follows a new number. Specialise for the types that need them.
template <class T>
struct RenumberTraits {
    static quint32 scope(const T&) { return quint32(-1); }
    static void renumbered(T&, quint32 /*objectId*/) {}
};

template <class T>
class RenumberObjectsCommand : public ArchiveCommand {
public:
    static constexpr quint32 NumberRange = 100000;

    RenumberObjectsCommand(quint32 objectId, quint32 number, const QString& text, QUndoCommand* parent = nullptr)
        : ArchiveCommand(text, parent)
    {
        const Archive::ConstObjectPtr<T> object(Archive::getObject(m_arrayId, objectId));
        if (object && quint32(object->getUserNumber()) != number)
            m_entries.emplace(objectId, Entry{quint32(object->getUserNumber()), number});
    }

    // False when nothing changes, or when a new number is neither freed by this command nor free
    // in the type's pool.
    bool prepare() override
    {
        if (m_entries.empty())
            return false;
        boost::dynamic_bitset<unsigned long> freed(NumberRange);
        for (const auto& [objectId, entry] : m_entries)
            if (entry.restore < NumberRange)
                freed.set(entry.restore);
        for (const auto& [objectId, entry] : m_entries) {
            if (entry.apply < NumberRange && freed.test(entry.apply))
                continue;
            const Archive::ConstObjectPtr<T> object(Archive::getObject(m_arrayId, objectId));
            if (!object || !UsageTracker::isNumberFree(m_arrayId, entry.apply, RenumberTraits<T>::scope(*object)))
                return false;
        }
        return true;
    }

    int id() const override { return GenericCommands::commandIdOf<RenumberObjectsCommand>(); }

    // Consecutive renumberings of the same single object become one step that undoes to the
    // number from before the first of them.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = dynamic_cast<const RenumberObjectsCommand*>(other);
        if (!o || o == this || o->hasFailed() || m_entries.size() != 1 || o->m_entries.size() != 1
            || m_entries.begin()->first != o->m_entries.begin()->first)
            return false;
        // Both have run: each entry holds (number now, number before). This one now ends where
        // the other ended and still goes back to its own number before.
        Entry& mine = m_entries.begin()->second;
        mine.restore = o->m_entries.begin()->second.restore;
        // Back where it started: the step changes nothing and leaves the stack.
        if (mine.restore == mine.apply)
            setObsolete(true);
        return true;
    }

protected:
    void doArchiveEdit() override { swap(); }
    void undoArchiveEdit() override { swap(); }

private:
    struct Entry {
        quint32 restore; // the object's number before this run
        quint32 apply;   // the number this run gives it
    };

    void swap()
    {
        const bool moveHint = lastRun() == NeverRun;
        for (const auto& [objectId, entry] : m_entries) {
            T* object = GenericCommands::editTyped<T>(m_arrayId, objectId);
            UsageTracker::releaseNumber(m_arrayId, entry.restore, RenumberTraits<T>::scope(*object));
        }
        for (auto& [objectId, entry] : m_entries) {
            T* object = GenericCommands::editTyped<T>(m_arrayId, objectId);
            object->setUserNumber(qint32(entry.apply));
            UsageTracker::claimNumber(m_arrayId, entry.apply, moveHint, RenumberTraits<T>::scope(*object));
            RenumberTraits<T>::renumbered(*object, objectId);
            std::swap(entry.restore, entry.apply);
        }
    }

    quint32 m_arrayId = getArrayIdForType<T>();
    std::map<quint32, Entry> m_entries;
};
