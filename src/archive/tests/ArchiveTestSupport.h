#pragma once
// Shared pieces of the archive tests: a small archive class and a fixture that makes databases
// from a short array table and removes every database it made.

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectBase.h"
#include "archive/Stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace ArchiveTest {

// A small archive object: one number and one text (registered by ArchiveTestSupport.cpp).
class Record : public Archive::ObjectBase {
public:
    static constexpr int Code = 0x7A00;
    Record() = default;
    explicit Record(qint32 v, QString t = {}) : value(v), text(std::move(t)) {}
    Record* clone() const override { return new Record(*this); }
    quint32 typeId() const override { return Code; }
    void read(InStream& in) override { in >> value >> text; }
    void write(OutStream& out) const override { out << value << text; }
    qint32 value = 0;
    QString text;
};

inline Archive::ObjectPtr newRecord(qint32 value)
{
    return Archive::ObjectPtr(new Record(value));
}

inline qint32 valueOf(const Archive::PointerBase& p)
{
    auto* r = dynamic_cast<const Record*>(p.rawPointer() && p.hasObject() ? p.rawPointer() : nullptr);
    return r ? r->value : -1;
}

inline int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Archive::archive_exception& e) {
        return e.code();
    }
    return -1;
}

// Arrays: 0 "misc" (25), 16 "trigger" (1024), 15 "cuelist" never stored, 2 "fixture" (60000).
inline std::vector<Archive::ArrayDefinition> smallTable()
{
    using namespace Archive;
    return {
        {0, STORAGE_BINARY, QStringLiteral("misc"), 25},
        {16, STORAGE_BINARY, QStringLiteral("trigger"), 1024},
        {15, STORAGE_BINARY | CHUNK_NEVER_STORED, QStringLiteral("cuelist"), 1000},
        {2, STORAGE_BINARY, QStringLiteral("fixture"), 60000},
        {-1, 0, QString(), 0},
    };
}

inline Archive::DatabaseConfig testConfig()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("Orchelin tests");
    c.singleFile = false;
    c.binaryStreams = true;
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = 780;
    return c;
}

class DatabaseFixture : public ::testing::Test {
protected:
    int makeDatabase(int id = -1, const std::vector<Archive::ArrayDefinition>& table = smallTable(),
                     const Archive::DatabaseConfig& config = testConfig())
    {
        const int made = Archive::createDatabase(config, table.data(), id);
        m_made.push_back(made);
        return made;
    }
    // Adds one record in its own transaction and returns its id.
    Archive::ObjectId addRecord(int db, Archive::ArrayId array, qint32 value,
                                Archive::ObjectId wanted = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction t(db);
        Archive::ObjectPtr p = newRecord(value);
        Archive::ObjectId id = wanted;
        Archive::addObject(array, id, p, db);
        t.commit();
        return id;
    }
    void setRecord(int db, Archive::ArrayId array, Archive::ObjectId id, qint32 value)
    {
        Archive::EditTransaction t(db);
        Archive::editObject(array, id, db).as<Record>()->value = value;
        t.commit();
    }
    void TearDown() override
    {
        for (int id : m_made)
            if (Archive::databaseExists(id))
                Archive::deleteDatabase(id);
        Archive::setCurrentDatabase(-1);
    }

private:
    std::vector<int> m_made;
};

} // namespace ArchiveTest
