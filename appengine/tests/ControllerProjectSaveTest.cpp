// The project file written for one controller and the commit preparation, on a real project
// database in a real working folder.

#include "appengine/BrevixOrchelinProject.h"
#include "appengine/ControllerProjectSave.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ModelInterfaces.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/ProjectProperties.h"
#include "nimbet_core/MessageHandler.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/io/FileArchive.h"
#include "output/ProjectReplication.h"
#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace {

class RecordingHandler : public MessageHandler {
public:
    void handleStringMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

class ControllerSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        const QUuid uuid = QUuid::createUuid();
        ASSERT_TRUE(project.createFolder(uuid, m_data.path() + QStringLiteral("/Show.vq2"), nullptr))
            << qPrintable(project.errorString());
        db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), Archive::projectArrayTable(), -1);
        Archive::setCurrentDatabase(db);
        project.setDatabaseId(db);
        {
            Archive::EditTransaction t(db);
            add(ProjectArrays::Misc, ProjectArrays::ProjectPropertiesObject, new ProjectProperties);
            add(ProjectArrays::Misc, ProjectArrays::ProjectProvenanceObject, new ProjectProvenance);
            t.commit();
        }
        Archive::saveDatabaseAs(project.folderPath() + QStringLiteral("/archive.molt"), CurrentStreamVersion, 1, 2,
                                &uuid, db);
    }
    void TearDown() override
    {
        if (Archive::databaseExists(db))
            Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
        if (m_previousData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previousData);
    }

    void add(quint32 array, quint32 wanted, Archive::ObjectBase* object)
    {
        Archive::ObjectPtr p(object);
        Archive::ObjectId id = wanted;
        Archive::addObject(array, id, p, db);
    }

    void addCue(quint32 controllerId, const QString& name)
    {
        Archive::EditTransaction t(db);
        auto* marker = new ProjectReplication;
        marker->setUserName(name);
        add(100 + controllerId, Archive::INVALID_OBJECT, marker);
        t.commit();
    }

    quint32 mask() const
    {
        const Archive::ConstObjectPtr<ProjectProperties> p(
            Archive::getObject(ProjectArrays::Misc, ProjectArrays::ProjectPropertiesObject, db));
        return p->getResourceTypeMask();
    }
    size_t provenanceCount() const
    {
        const Archive::ConstObjectPtr<ProjectProvenance> p(
            Archive::getObject(ProjectArrays::Misc, ProjectArrays::ProjectProvenanceObject, db));
        return p->revisions().size();
    }

    // Entries of an archive written into the buffer, and the data of one of them.
    static QStringList entries(QBuffer& buffer)
    {
        buffer.seek(0);
        FileArchive reader;
        EXPECT_TRUE(reader.open(FileArchive::Read, &buffer, FileArchive::TarGzip));
        QStringList names;
        reader.listEntries(names);
        return names;
    }
    QByteArray entryData(QBuffer& buffer, const QString& name)
    {
        buffer.seek(0);
        FileArchive reader;
        EXPECT_TRUE(reader.open(FileArchive::Read, &buffer, FileArchive::TarGzip));
        EXPECT_TRUE(reader.extractFile(name, m_extract.path()));
        QFile file(m_extract.path() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        return file.readAll();
    }

    TestSupport::TempDir m_data;
    TestSupport::TempDir m_extract;
    QByteArray m_previousData;
    BrevixOrchelinProject project{true};
    int db = -1;
};

QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

TEST_F(ControllerSave, HoldsTheControllersOwnCuelistAndTheFourManifestFields)
{
    addCue(2, QStringLiteral("cue of two"));
    addCue(3, QStringLiteral("cue of three"));
    Archive::saveDatabase(db, Archive::SAVE_FORCE);
    const QString archiveFolder = project.folderPath() + QStringLiteral("/archive.molt");
    QFile own(archiveFolder + QStringLiteral("/cuelist.molt"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the project's own cuelist");
    own.close();
    const QStringList before = QDir(archiveFolder).entryList(QDir::Files | QDir::Hidden);

    ControllerSaveOptions options;
    options.controllerId = 2;
    options.controllerValue = 0x4D;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ProjectFileHeader header(1, 0);
    header.formatVersion = ProjectFileHeader::CurrentFormatVersion;
    quint64 written = 0;
    ASSERT_TRUE(ControllerProjectSave::write(project, options, &buffer, nullptr, written, nullptr));
    EXPECT_GT(written, 0u);

    const QStringList names = entries(buffer);
    EXPECT_TRUE(names.contains(QStringLiteral("archive.molt/cuelist.molt"))) << qPrintable(names.join(u' '));
    EXPECT_EQ(names.count(QStringLiteral("archive.molt/cuelist.molt")), 1);
    EXPECT_TRUE(names.contains(QStringLiteral(".migration")));
    const QByteArray cuelist = entryData(buffer, QStringLiteral("archive.molt/cuelist.molt"));
    EXPECT_TRUE(cuelist.contains(utf16(QStringLiteral("cue of two"))));
    EXPECT_FALSE(cuelist.contains(utf16(QStringLiteral("cue of three"))));
    EXPECT_FALSE(cuelist.contains("the project's own cuelist"));
    EXPECT_EQ(entryData(buffer, QStringLiteral(".migration")),
              TestSupport::hexBytes("54 65 72 6E 00 01 00 00 00 02 00 00 00 4D"));
    EXPECT_EQ(QDir(archiveFolder).entryList(QDir::Files | QDir::Hidden), before)
        << "the cuelist never passes through the working folder";

    // Another reader of tar files sees the same entries.
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (!bsdtar.isEmpty()) {
        QFile file(m_extract.path() + QStringLiteral("/controller.tgz"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(buffer.data());
        file.close();
        QProcess tar;
        tar.start(bsdtar, {QStringLiteral("-tzf"), file.fileName()});
        ASSERT_TRUE(tar.waitForFinished());
        EXPECT_EQ(tar.exitCode(), 0);
        const QStringList listed = QString::fromUtf8(tar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(names.begin(), names.end()));
    }

    // With a header the file starts with it; a whole-project write has no manifest.
    QBuffer whole;
    whole.open(QIODevice::ReadWrite);
    ASSERT_TRUE(ControllerProjectSave::write(project, ControllerSaveOptions(), &whole, &header, written, nullptr));
    EXPECT_EQ(whole.data().left(4), QByteArray("Molt"));
}

TEST_F(ControllerSave, ACancelledSaveFails)
{
    addCue(1, QStringLiteral("cue"));
    ControllerSaveOptions options;
    options.controllerId = 1;
    ProgressHandler progress([](uint64_t, uint64_t, void*) {}, nullptr, nullptr);
    progress.setCancelFlag(std::make_shared<std::atomic<bool>>(true));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    quint64 written = 0;
    EXPECT_FALSE(ControllerProjectSave::write(project, options, &buffer, nullptr, written, &progress));
    EXPECT_EQ(progress.depth(), 0);
}

TEST_F(ControllerSave, CommitPreparationWidensTheMaskOfAnArchiveCopyAndRecordsProvenanceOnlyWhenModified)
{
    {
        Archive::EditTransaction t(db);
        const Archive::ObjectPtr p = Archive::editObject(ProjectArrays::Misc, ProjectArrays::ProjectPropertiesObject, db);
        p.as<ProjectProperties>()->setResourceTypeMask(0x0003);
        t.commit();
    }
    const quint32 narrow = mask();
    RecordingHandler handler;
    project.setModified(false);
    ASSERT_TRUE(ControllerProjectSave::prepareCommit(project, 0, QString(), false, handler));
    EXPECT_EQ(provenanceCount(), 0u) << "an unmodified save adds no provenance";
    ASSERT_TRUE(ControllerProjectSave::prepareCommit(project, 1, m_data.path() + QStringLiteral("/Copy.vq2"), true, handler));
    EXPECT_EQ(mask(), narrow) << "a new file keeps the mask";
    ASSERT_TRUE(ControllerProjectSave::prepareCommit(project, 2, m_data.path() + QStringLiteral("/Copy.vq2"), false, handler));
    EXPECT_EQ(mask(), 0xFFFFu) << "an archive copy holds every resource type";

    project.setModified(true);
    ASSERT_TRUE(ControllerProjectSave::prepareCommit(project, 0, QString(), false, handler));
    EXPECT_EQ(provenanceCount(), 1u);
    EXPECT_FALSE(project.isModified());
    EXPECT_EQ(project.header().provenanceNumber, 1);
    EXPECT_TRUE(handler.messages.isEmpty());
}

} // namespace
