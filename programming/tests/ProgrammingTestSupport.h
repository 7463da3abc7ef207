#pragma once
// Shared by the programming tests: a scratch archive database with the arrays the programming
// objects live in, and the model's helper that writes old stream versions.

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace ProgrammingTest {

using ModelTest::Form;
using ModelTest::Stored;

class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {0, Archive::STORAGE_BINARY, QStringLiteral("misc"), 25},
            {2, Archive::STORAGE_BINARY, QStringLiteral("fixture"), 60000},
            {3, Archive::STORAGE_BINARY, QStringLiteral("fixture_element"), 60000},
            {31, Archive::STORAGE_BINARY, QStringLiteral("dimmercurve"), 32},
            {32, Archive::STORAGE_BINARY, QStringLiteral("crossfadepath"), 16},
            {33, Archive::STORAGE_BINARY, QStringLiteral("fxtable"), 32},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.singleFile = false;
        config.binaryStreams = true;
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(config, table);
    }
    void TearDown() override
    {
        if (Archive::databaseExists(m_db))
            Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    int db() const { return m_db; }

private:
    int m_db = -1;
};

} // namespace ProgrammingTest
