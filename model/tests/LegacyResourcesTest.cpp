// The media clips and the key table of a project of data version 61 or older, read through the
// real streams and converted by the storage code's conversion of old resources.

#include "model/LegacyStreamedData.h"
#include "model/ObjectFolder.h"

#include "ModelTestSupport.h"
#include "testsupport/QtPrinters.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"

#include <QtCore/QDir>

using ModelTest::Form;
using ModelTest::Stored;

namespace {

class LegacyResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {0, Archive::STORAGE_BINARY, QStringLiteral("misc"), 25},
            {7, Archive::STORAGE_BINARY, QStringLiteral("media_clip"), 256},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(config, table);
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    // Reads an object of a version-40 stream as a load does (context: its id, its array, the
    // load's collector) and stores it under that id.
    template <class T>
    void load(quint32 array, quint32 id, const Stored& stored)
    {
        auto* object = new T(stored.readFields<T>({QVariant(id), QVariant(array), QVariant::fromValue(m_collector)}));
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr p(object);
        Archive::ObjectId wanted = id;
        Archive::addObject(array, wanted, p, m_db);
        t.commit();
    }

    int m_db = -1;
    LegacyStreamedDataPtr m_collector = makeLegacyStreamedData();
    TestSupport::TempDir m_folder;
};

TEST_F(LegacyResources, OldClipsGetTheirResourcesThroughTheKeyTable)
{
    m_folder.write(QStringLiteral("media_clips/intro.mov"), "movie");
    const Stored keys(Form::Binary, 40, [](OutStream& out) {
        out << quint32(2);
        out.openTag(ClassCode::Map, true);
        out << quint32(2) << qint32(44) << QStringLiteral("media_clips/intro.mov") << qint32(45)
            << QStringLiteral("/absent/elsewhere.png");
        out.closeTag(ClassCode::Map);
    });
    auto clip = [](quint32 resource) {
        return Stored(Form::Binary, 40, [=](OutStream& out) {
            out << QStringLiteral("Clip") << quint32(1) << resource << 0.0 << 0.0 << quint32(0) << quint32(0);
        });
    };
    load<ResourceKeys>(0, 12, keys);
    load<MediaClip>(7, 3, clip(44));
    load<MediaClip>(7, 4, clip(45));
    load<MediaClip>(7, 5, clip(0xFFFFFFFF));
    EXPECT_EQ(m_collector->resources.mediaClips, (std::map<Archive::ObjectId, int>{{3, 44}, {4, 45}}));

    Archive::EditTransaction t(m_db);
    convertLegacyResources(m_folder.path(), m_db, 40, m_collector->resources);
    t.commit();

    const Archive::ConstObjectPtr<MediaClip> moved(Archive::getObject(7, 3));
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->resourceUuid().isNull());
    EXPECT_EQ(moved->path(), QStringLiteral("intro.mov"));
    EXPECT_TRUE(QFile::exists(m_folder.filePath(QStringLiteral("resources/%1.mov").arg(moved->resourceUuid().toString(QUuid::WithBraces)))));
    const Archive::ConstObjectPtr<MediaClip> external(Archive::getObject(7, 4));
    EXPECT_EQ(external->path(), QStringLiteral("/absent/elsewhere.png"));
    EXPECT_TRUE(Archive::ConstObjectPtr<MediaClip>(Archive::getObject(7, 5))->resourceUuid().isNull());
    EXPECT_FALSE(Archive::getObject(0, 12)); // the key table is gone
}

} // namespace
