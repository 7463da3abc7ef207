#pragma once
// A real project database for the item-model tests: the usage records in place, objects added,
// edited and deleted in real committed edits, the change records of an array handed to a model
// through a real transponder, and a recorder of the notifications a model sends.

#include "appengine/usage_tracker/tests/UsageTestSupport.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"

#include <QtCore/QAbstractItemModel>
#include <QtTest/QAbstractItemModelTester>

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ModelsTest {

struct Notice {
    std::string kind;
    int first = 0;
    int last = 0;
    friend bool operator==(const Notice&, const Notice&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notice& n)
{
    return out << n.kind << "(" << n.first << "," << n.last << ")";
}

// Records inserts, removals, data changes (rows; the last column in `columns`) and resets.
class Recorder {
public:
    explicit Recorder(QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex&, int a, int b) { notices.push_back({"insert", a, b}); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex&, int a, int b) { notices.push_back({"remove", a, b}); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
                         [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                             notices.push_back({"changed", a.row(), b.row()});
                             columns.push_back(b.column());
                             roleLists.push_back(roles);
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context,
                         [this] { notices.push_back({"reset", 0, 0}); });
    }
    void clear()
    {
        notices.clear();
        columns.clear();
        roleLists.clear();
    }
    std::vector<Notice> notices;
    std::vector<int> columns;
    std::vector<QList<int>> roleLists;

private:
    QObject m_context;
};

inline QStringList texts(const QAbstractItemModel& m, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 0).data(role).toString();
    return out;
}

// The set bits of a selection or id set, in ascending order.
inline std::vector<std::size_t> setBits(const boost::dynamic_bitset<unsigned long>& b)
{
    std::vector<std::size_t> out;
    for (auto i = b.find_first(); i != b.npos; i = b.find_next(i))
        out.push_back(i);
    return out;
}

inline std::vector<uint> ids(const QAbstractItemModel& m)
{
    std::vector<uint> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.push_back(m.index(r, 0).data(Qt::UserRole + 1).toUInt());
    return out;
}

class Project : public UsageTest::UsageDatabase {
protected:
    void TearDown() override
    {
        m_transponders.clear();
        UsageTest::UsageDatabase::TearDown();
    }

    // Hands every committed change of the array to the handler.
    void follow(quint32 arrayId, std::function<void(const Archive::ArrayChangeSignal&)> handler)
    {
        auto transponder = std::make_unique<Archive::ArrayTransponder>(arrayId);
        transponder->callback = std::move(handler);
        m_transponders.push_back(std::move(transponder));
    }

    // Stores the object under the wanted id in its own committed edit; returns the id.
    template <class T>
    quint32 put(quint32 arrayId, const T& object, quint32 wanted = Archive::INVALID_OBJECT)
    {
        return add(arrayId, object, wanted);
    }

    template <class T>
    static void change(quint32 arrayId, quint32 id, const std::function<void(T&)>& body)
    {
        Archive::EditTransaction t;
        body(*Archive::editObject(arrayId, id).template as<T>());
        t.commit();
    }

    static void erase(quint32 arrayId, const std::vector<quint32>& ids)
    {
        Archive::EditTransaction t;
        for (quint32 id : ids)
            Archive::removeObject(arrayId, Archive::editObject(arrayId, id));
        t.commit();
    }

private:
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_transponders;
};

} // namespace ModelsTest
