#pragma once
// The undo command of a one-property edit of one archive object: the object's getter and setter
// member functions with the new value. It records the object only when the object exists and its
// value differs, so a command that would change nothing is refused by prepare. Redo and undo are
// the same exchange: the value held is set and the value found is kept for the next run.
//
// Commands of one instantiation merge (the later value wins, the first undo value stays) when
// both carry a non-zero merge flag, name the same getter, setter, object and merge key.

#include "appengine/ArchiveCommand.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <cstring>
#include <functional>

namespace SetPropertyCommandIds {
// Undo-stack command ids of the instantiations, one drawn per instantiation.
inline int next()
{
    static std::atomic<int> counter{1000};
    return counter++;
}
} // namespace SetPropertyCommandIds

template <class Obj, class V, class Arg = const V&>
class SetPropertyCommand : public ArchiveCommand {
public:
    using ArrayIdFunction = quint32 (*)();

    template <class Getter, class Setter>
    SetPropertyCommand(qint64 objectId, V value, Getter getter, Setter setter, const QString& text,
                       ArrayIdFunction arrayId, int mergeFlag = 0, int mergeKey = -1, QUndoCommand* parent = nullptr)
        : ArchiveCommand(text, parent)
        , m_objectId(objectId)
        , m_value(std::move(value))
        , m_get([getter](const Obj& o) { return V((o.*getter)()); })
        , m_set([setter](Obj& o, Arg v) { (o.*setter)(v); })
        , m_getterKey(keyOf(getter))
        , m_setterKey(keyOf(setter))
        , m_arrayId(arrayId())
        , m_mergeFlag(mergeFlag)
        , m_mergeKey(mergeKey)
    {
        if (objectId < 0)
            return;
        const auto object = Archive::ConstObjectPtr<Obj>(Archive::getObject(m_arrayId, quint32(objectId)));
        m_recorded = object && !(m_get(*object) == m_value);
    }

    bool prepare() override { return m_recorded; }
    int id() const override { return commandId(); }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = dynamic_cast<const SetPropertyCommand*>(other);
        if (!o || m_mergeFlag == 0 || o->m_mergeFlag == 0 || o->m_getterKey != m_getterKey
            || o->m_setterKey != m_setterKey || o->m_objectId != m_objectId || o->m_mergeKey != m_mergeKey)
            return false;
        // After its redo the other command holds this object's value before it; after this
        // command's redo ours holds the value before us, which stays the undo value.
        return true;
    }

    quint32 arrayId() const { return m_arrayId; }
    qint64 objectId() const { return m_objectId; }

protected:
    void doArchiveEdit() override { exchange(); }
    void undoArchiveEdit() override { exchange(); }

private:
    static int commandId()
    {
        static const int id = SetPropertyCommandIds::next();
        return id;
    }
    template <class M>
    static QByteArray keyOf(M member)
    {
        return QByteArray(reinterpret_cast<const char*>(&member), int(sizeof(member)));
    }

    void exchange()
    {
        if (!m_recorded)
            return;
        Obj* object = Archive::editObject(m_arrayId, quint32(m_objectId)).template as<Obj>();
        if (!object)
            return;
        V found = m_get(*object);
        m_set(*object, m_value);
        m_value = std::move(found);
    }

    qint64 m_objectId;
    V m_value;
    std::function<V(const Obj&)> m_get;
    std::function<void(Obj&, Arg)> m_set;
    QByteArray m_getterKey;
    QByteArray m_setterKey;
    quint32 m_arrayId;
    int m_mergeFlag;
    int m_mergeKey;
    bool m_recorded = false;
};
