#pragma once
// A project database of the real archive in a temporary folder, opened the way the program's
// open road does it (one edit transaction around the required objects, the new-project defaults
// and the fix-ups), and a message sink that records the critical messages.

#include "appengine/fixups/LoadFixups.h"
#include "appengine/fixups/ProjectObjects.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/LegacyStreamedData.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace FixupTest {

// Records (title, text) of every critical message.
class RecordingSink : public MessageHandler {
public:
    void handleStringMessage(const QString& text) override { messages.emplace_back(QString(), text); }
    void handleCaptionedMessage(const QString& caption, const QString& text) override
    {
        messages.emplace_back(caption, text);
    }
    std::vector<std::pair<QString, QString>> messages;
};

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest request;
        request.path = databasePath();
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = false;
        Archive::loadDatabase(request, m_db);
        Archive::setDatabaseUuid(QUuid::createUuid(), m_db);
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        if (Archive::isEditing(m_db))
            Archive::abortEdit(m_db);
        if (Archive::databaseExists(m_db))
            Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    QString databasePath() const { return m_dir.filePath(QStringLiteral("archive.molt")); }

    template <class T>
    quint32 add(quint32 arrayId, T* object, quint32 wanted = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p(object);
        Archive::ObjectId id = wanted;
        Archive::addObject(arrayId, id, p, m_db);
        t.commit();
        return id;
    }

    template <class T>
    Archive::ConstObjectPtr<T> get(quint32 arrayId, quint32 id) const
    {
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, id, m_db));
    }

    // The open's transaction: required objects, the new-project defaults when given, the pass
    // for a version other than 0, the timeline repair; committed only when all succeed.
    LoadRepairLog open(quint16 version, const std::shared_ptr<LegacyStreamedData>& legacy = nullptr,
                       const ArchiveProjectInitialiser* initialiser = nullptr)
    {
        LoadRepairLog log;
        Archive::EditTransaction t(m_db);
        ProjectObjects::ensureProjectObjects(m_db);
        if (initialiser)
            ProjectObjects::applyNewProjectDefaults(m_db, *initialiser);
        if (version != 0)
            applyLoadFixups(m_db, version, legacy, m_dir.path(), log, libraries, sink);
        repairTimelinesAfterLoad(m_db, log);
        t.commit();
        return log;
    }

    // How many objects a second open would put into the edit (it is rolled back).
    std::size_t editedObjectsOfAnotherOpen(quint16 version)
    {
        LoadRepairLog log;
        Archive::EditTransaction t(m_db);
        ProjectObjects::ensureProjectObjects(m_db);
        applyLoadFixups(m_db, version, nullptr, m_dir.path(), log, libraries, sink);
        repairTimelinesAfterLoad(m_db, log);
        const Archive::EditSnapshot snapshot = Archive::captureEditSnapshot(m_db);
        std::size_t count = 0;
        if (snapshot)
            for (const auto& [array, objects] : *snapshot)
                count += objects.size();
        return count;
    }

    TestSupport::TempDir m_dir;
    int m_db = -1;
    LoadFixupLibraries libraries;
    RecordingSink sink;
};

} // namespace FixupTest
