// The project's DMX recordings on a real project database with its resource store: importing a
// file into a DmxRecording, unpacking every recording at activation from its project resource,
// and the engine's recording lookup.

#include "io/DmxRecordings.h"
#include "io/tests/DmxRecordingTestSupport.h"

#include "output/DmxRecording.h"
#include "playback/DmxRecordingFolder.h"
#include "playback/DmxRecordingLookup.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace DmxRecordingTest;

class DmxRecordingsProject : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        work = files.mkdir(QStringLiteral("work"));
        files.mkdir(QStringLiteral("work/resources"));
        Archive::EditTransaction t;
        ensureProjectResourceManager();
        editProjectResourceManager()->activateProject(work, m_db);
        t.commit();
    }
    void TearDown() override
    {
        DmxRecordingLookup::install({});
        setDmxRecordingMetadataReader({});
        clearDmxRecordingsBaseFolder();
        ModelTest::ProjectDatabase::TearDown();
    }

    QUuid storeResource(const QString& path)
    {
        Archive::EditTransaction t;
        const QUuid uuid = editProjectResourceManager()->addFile(path);
        t.commit();
        return uuid;
    }

    TestSupport::TempDir files;
    QString work;
};

TEST_F(DmxRecordingsProject, ImportActivationAndLookup)
{
    const QString path = files.filePath(QStringLiteral("Foyer.loop.vqrec"));
    const Recording made = writeRecordingFile(files, QStringLiteral("src"), path);

    // Import fills the object from the file's metadata.
    setDmxRecordingsBaseFolder(work);
    DmxRecording recording;
    recording.filePath = path;
    ASSERT_TRUE(importDmxRecording(recording));
    EXPECT_EQ(recording.recordingId, made.uuid);
    EXPECT_EQ(recording.description, QStringLiteral("Show"));
    EXPECT_EQ(recording.protocol, 16);
    EXPECT_EQ(recording.duration, 265u);
    EXPECT_EQ(recording.universes, universeSet({0, 2}));
    EXPECT_DOUBLE_EQ(recording.frameRate, 40.0);

    // A file that is not a recording leaves the object alone.
    DmxRecording bad;
    bad.filePath = files.write(QStringLiteral("bad.vqrec"), "not a recording");
    EXPECT_FALSE(importDmxRecording(bad));
    EXPECT_TRUE(bad.recordingId.isNull());

    recording.resourceId = storeResource(path);
    ASSERT_FALSE(recording.resourceId.isNull());
    const quint32 id = add(DmxRecording::ArrayId, recording);

    // Activation unpacks every recording again, through the engine's folder hook.
    ASSERT_TRUE(removeDmxRecordingFolder(recording));
    EXPECT_FALSE(QDir(dmxRecordingFolder(made.uuid)).exists());
    clearDmxRecordingsBaseFolder();
    installDmxRecordings();
    setDmxRecordingFolder(work);
    EXPECT_EQ(dmxRecordingFolder(), work);
    EXPECT_EQ(loadDmxRecording(made.uuid).universeCount(), 2);

    const auto info = DmxRecordingLookup::find(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uuid, made.uuid);
    EXPECT_EQ(info->durationMs, 265);
    EXPECT_EQ(info->name, QStringLiteral("Foyer.loop"));
    EXPECT_EQ(info->universes, (std::vector<quint32>{0, 2}));
    EXPECT_FALSE(DmxRecordingLookup::find(id + 1));
}

} // namespace
