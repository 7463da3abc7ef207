// The media clips' metadata on a real project database with its resource store: clips written by
// the test with FFmpeg's encoder (a video, a WAV, a PNG) are read in the background when the
// project opens and when the clip array changes; files outside the project give nothing; a
// waiting caller gets the answer of a read in progress; a close forgets everything.

#include "media/library/MediaMetaDataProvider.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "media/tests/ClipWriter.h"
#include "model/ObjectFolder.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

constexpr quint32 ClipArray = 7;

class MediaMetaDataProviderTest : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        ASSERT_TRUE(dir.isValid());
        project = dir.path() + QStringLiteral("/project");
        ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/resources")));
        Archive::EditTransaction edit;
        ensureProjectResourceManager();
        editProjectResourceManager()->activateProject(project, 0);
        edit.commit();
    }

    QString resource(const QString& name) const { return project + QStringLiteral("/resources/") + name; }

    // A media clip of the project for the file.
    quint32 addClip(const QString& file)
    {
        Archive::EditTransaction edit;
        const QUuid key = editProjectResourceManager()->addProjectFile(file);
        auto* clip = new MediaClip();
        clip->setResourceUuid(key);
        clip->setUserName(QFileInfo(file).fileName());
        quint32 id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr p(clip);
        Archive::addObject(ClipArray, id, p);
        edit.commit();
        return id;
    }
    void removeClip(quint32 id)
    {
        Archive::EditTransaction edit;
        Archive::removeObject(ClipArray, Archive::getObject(ClipArray, id));
        edit.commit();
    }

    QTemporaryDir dir;
    QString project;
};

} // namespace

TEST_F(MediaMetaDataProviderTest, TheProjectsClipsAreReadWhenItOpens)
{
    ASSERT_TRUE(cliptest::writeClip(resource(QStringLiteral("clip.mkv")), 8, 4, 12, 25));
    const quint32 video = addClip(resource(QStringLiteral("clip.mkv")));
    const quint32 audio = addClip(cliptest::writeWav(resource(QStringLiteral("tone.wav")), 8000, 1000));
    QImage picture(6, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(resource(QStringLiteral("still.png"))));
    const quint32 still = addClip(resource(QStringLiteral("still.png")));
    QFile::remove(resource(QStringLiteral("gone.mkv")));
    ASSERT_TRUE(cliptest::writeClip(resource(QStringLiteral("gone.mkv")), 8, 4, 2, 25));
    const quint32 gone = addClip(resource(QStringLiteral("gone.mkv")));
    ASSERT_TRUE(QFile::remove(resource(QStringLiteral("gone.mkv"))));

    MediaMetaDataProvider provider;
    QSignalSpy changed(&provider, &MediaMetaDataProvider::metaDataChanged);
    provider.setProjectFolder(project);
    EXPECT_EQ(provider.projectFolder(), project);
    provider.waitForIdle();
    QTRY_COMPARE(changed.count(), 4);

    const auto v = provider.clipInfo(qint32(video));
    ASSERT_TRUE(v.has_value());
    EXPECT_DOUBLE_EQ(v->frameRate, 25.0);
    EXPECT_EQ(v->width, 8);
    EXPECT_EQ(v->height, 4);
    EXPECT_NEAR(v->durationMs, 480, 40);
    EXPECT_TRUE(v->hasVideo());
    EXPECT_FALSE(v->hasAudio());
    EXPECT_FALSE(v->isStill());
    EXPECT_TRUE(v->format.contains(QStringLiteral("matroska"))) << v->format.toStdString();

    const auto a = provider.clipInfo(qint32(audio));
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->hasAudio());
    EXPECT_FALSE(a->hasVideo());
    EXPECT_NEAR(a->durationMs, 1000, 5);
    EXPECT_NEAR(a->bitrate, 8000.0 * 4 * 8 / 1000.0, 1.0);
    EXPECT_FALSE(a->isStill());

    const auto s = provider.clipInfo(qint32(still));
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->hasVideo());
    EXPECT_EQ(s->width, 6);
    EXPECT_TRUE(s->isStill());

    // A missing file, an unknown clip and no clip have no information.
    EXPECT_FALSE(provider.clipInfo(qint32(gone)).has_value());
    EXPECT_FALSE(provider.clipInfo(999).has_value());
    EXPECT_FALSE(provider.clipInfo(-1).has_value());

    // The close waits for the readers and forgets the project.
    provider.deactivateProject();
    EXPECT_TRUE(provider.projectFolder().isEmpty());
    EXPECT_FALSE(provider.clipInfo(qint32(video)).has_value());
}

TEST_F(MediaMetaDataProviderTest, ClipArrayChangesReadAddedClipsAndForgetRemovedOnes)
{
    MediaMetaDataProvider provider;
    provider.setProjectFolder(project);
    Archive::ArrayTransponder clips(ClipArray);
    clips.callback = [&](const Archive::ArrayChangeSignal& s) { provider.onMediaClipArrayChanged(s); };
    QSignalSpy changed(&provider, &MediaMetaDataProvider::metaDataChanged);

    ASSERT_TRUE(cliptest::writeClip(resource(QStringLiteral("new.mkv")), 16, 8, 5, 30));
    const quint32 id = addClip(resource(QStringLiteral("new.mkv")));
    // A caller that waits gets the answer of the read in progress.
    const auto info = provider.clipInfo(qint32(id), true);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, 16);
    EXPECT_DOUBLE_EQ(info->frameRate, 30.0);
    QTRY_COMPARE(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toUInt(), id);

    // A rename keeps the answer and reads nothing.
    {
        Archive::EditTransaction edit;
        Archive::editObject(ClipArray, id).as<MediaClip>()->setUserName(QStringLiteral("renamed"));
        edit.commit();
    }
    EXPECT_FALSE(provider.isReading(id));

    removeClip(id);
    EXPECT_FALSE(provider.clipInfo(qint32(id)).has_value());
    QTRY_COMPARE(changed.count(), 2);
}

TEST_F(MediaMetaDataProviderTest, AFileOutsideTheProjectIsNeverOpened)
{
    // The resource store keeps its copies in the project: a reference to a file elsewhere is
    // only opened once the user chose it, which this project never did.
    const QString outside = dir.path() + QStringLiteral("/elsewhere.mkv");
    ASSERT_TRUE(cliptest::writeClip(outside, 8, 4, 3, 25));
    quint32 id = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit;
        auto* clip = new MediaClip();
        clip->setResourceUuid(QUuid::createUuid());
        clip->setPath(outside);
        Archive::ObjectPtr p(clip);
        Archive::addObject(ClipArray, id, p);
        edit.commit();
    }
    MediaMetaDataProvider provider;
    provider.setProjectFolder(project);
    EXPECT_FALSE(provider.clipInfo(qint32(id), true).has_value());
    EXPECT_FALSE(provider.isReading(id));
}
