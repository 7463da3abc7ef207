// The DMX recording list on a real project with real recorded files in a temporary folder: the
// file-present icon checked only when a row is made or the resource changes, renames that keep
// their text, drags of one recording only, and ids beyond the flag set.

#include "models/DmxRecordingModel.h"
#include "models/tests/FolderModelsTestSupport.h"

#include "model/DragPayloads.h"
#include "output/DmxRecording.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtGui/QImage>

using namespace ModelsTest;

namespace {


class DmxRecordings : public FolderProject {
protected:
    void SetUp() override
    {
        FolderProject::SetUp();
        dir.write(QStringLiteral("icons/recording.svg"), pngOf(qRgb(0, 255, 0)));
        dir.write(QStringLiteral("icons/media_file_missing.svg"), pngOf(qRgb(255, 0, 0)));
        QDir::setSearchPaths(QStringLiteral("vlmr"), {dir.path()});
        model = std::make_unique<DmxRecordingModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        follow(DmxRecording::ArrayId, [this](const Archive::ArrayChangeSignal& s) { model->onRecordingArrayChanged(s); });
        follow(ObjectFolder::ArrayId, [this](const Archive::ArrayChangeSignal& s) { model->onFolderArrayChanged(s); });
        Archive::EditTransaction t;
        ensureProjectResourceManager();
        t.commit();
    }
    void TearDown() override
    {
        tester.reset();
        model.reset();
        QDir::setSearchPaths(QStringLiteral("vlmr"), {});
        FolderProject::TearDown();
    }

    QUuid resourceFor(const QString& file)
    {
        Archive::EditTransaction t;
        const QUuid id = editProjectResourceManager()->addFile(dir.write(file, "recorded frames"));
        t.commit();
        return id;
    }
    quint32 addRecording(const QString& name, const QUuid& resource, quint32 folder = DmxRecordingModel::RootFolder)
    {
        DmxRecording r;
        r.name = name;
        r.resourceId = resource;
        r.filePath = QStringLiteral("/recordings/%1.dmxr").arg(name.isEmpty() ? QStringLiteral("unnamed") : name);
        return addFiled(DmxRecording::ArrayId, r, folder);
    }
    QModelIndex indexOf(quint32 id) { return model->index(model->rowOf(DmxRecording::ArrayId, id), 0); }
    QRgb iconColour(quint32 id) { return indexOf(id).data(Qt::DecorationRole).value<QPixmap>().toImage().pixel(1, 1); }

    TestSupport::TempDir dir;
    std::unique_ptr<DmxRecordingModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    const QRgb present = qRgb(0, 255, 0);
    const QRgb missing = qRgb(255, 0, 0);
};

} // namespace

TEST_F(DmxRecordings, TheFileIconIsCheckedWhenTheRowIsMadeAndWhenTheResourceChanges)
{
    const QUuid first = resourceFor(QStringLiteral("take1.dmxr"));
    const quint32 take = addRecording(QStringLiteral("Take"), first);
    const quint32 lost = addRecording(QStringLiteral("Lost"), QUuid::createUuid());
    model->reset();
    EXPECT_EQ(iconColour(take), present);
    EXPECT_EQ(iconColour(lost), missing);

    // The file goes: the icon stays until the resource changes.
    const QString path = projectResourceManager()->resourcePath(first);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(iconColour(take), present);
    change<DmxRecording>(DmxRecording::ArrayId, take, [](DmxRecording& r) { r.setUserName(QStringLiteral("Take 2")); });
    EXPECT_EQ(iconColour(take), present) << "a rename does not look at the file";
    const QUuid second = resourceFor(QStringLiteral("take2.dmxr"));
    ASSERT_TRUE(QFile::remove(projectResourceManager()->resourcePath(second)));
    Recorder record(model.get());
    change<DmxRecording>(DmxRecording::ArrayId, take, [second](DmxRecording& r) { r.resourceId = second; });
    EXPECT_EQ(iconColour(take), missing);
    EXPECT_EQ(record.notices.size(), 1u);
    // Nothing that shows changed: no notice.
    record.clear();
    change<DmxRecording>(DmxRecording::ArrayId, take, [](DmxRecording& r) { r.description = QStringLiteral("d"); });
    EXPECT_TRUE(record.notices.empty());
}

TEST_F(DmxRecordings, RenamesKeepTheirLineFeedsAndSameNamesPushNothing)
{
    const quint32 take = addRecording(QStringLiteral("Take"), QUuid());
    const quint32 unnamed = addRecording(QString(), QUuid());
    model->reset();
    EXPECT_EQ(indexOf(unnamed).data().toString(), QStringLiteral("unnamed")) << "the file's base name";
    EXPECT_FALSE(model->setData(indexOf(take), QStringLiteral("Take")));
    EXPECT_EQ(undoCount(), 0);
    ASSERT_TRUE(model->setData(indexOf(take), QStringLiteral("Two\nLines")));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Recording Name"));
    EXPECT_EQ(get<DmxRecording>(DmxRecording::ArrayId, take)->name, QStringLiteral("Two\nLines"));
    EXPECT_EQ(indexOf(take).data().toString(), QStringLiteral("Two\nLines"));
    UndoController::instance().stack().undo();
    EXPECT_EQ(indexOf(take).data().toString(), QStringLiteral("Take"));
}

TEST_F(DmxRecordings, OneRecordingDragsAsAPresetTypeAndNothingElseDrags)
{
    const quint32 folder = addFolder(DmxRecordingModel::RootFolder, QStringLiteral("Shows"));
    const quint32 take = addRecording(QStringLiteral("Take"), QUuid(), folder);
    const quint32 other = addRecording(QStringLiteral("Other"), QUuid());
    model->reset();
    EXPECT_EQ(texts(*model), (QStringList{QStringLiteral("Shows"), QStringLiteral("Take"), QStringLiteral("Other")}));
    EXPECT_EQ(indexOf(take).data(ObjectFolderModel::ParentRole).toUInt(), folder);

    std::unique_ptr<QMimeData> data(model->mimeData({indexOf(take)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{QString::fromLatin1(DragPayloads::PresetType)});
    qint32 array = 0, id = 0;
    ASSERT_TRUE(DragPayloads::readPresetType(data->data(DragPayloads::PresetType), array, id));
    EXPECT_EQ(array, 55);
    EXPECT_EQ(id, qint32(take));
    EXPECT_EQ(model->mimeData({indexOf(take), indexOf(other)}), nullptr);
    EXPECT_EQ(model->mimeData({model->index(model->rowOf(28, folder), 0)}), nullptr);
    // Drops are refused.
    EXPECT_FALSE(model->dropObjects(data.get(), qint32(folder), -1, Qt::MoveAction));
}

TEST_F(DmxRecordings, CreatedAndDeletedRecordingsFollowAndIdsBeyondTheFlagsAreNeverPresent)
{
    model->reset();
    Recorder record(model.get());
    const quint32 take = addRecording(QStringLiteral("Take"), resourceFor(QStringLiteral("t.dmxr")));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data(ObjectFolderModel::ParentRole).toUInt(), DmxRecordingModel::RootFolder);
    EXPECT_TRUE(model->isFilePresent(take));
    erase(DmxRecording::ArrayId, {take});
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(model->isFilePresent(take));
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"insert", 0, 0}, {"remove", 0, 0}}));
    EXPECT_FALSE(model->isFilePresent(1000));
    EXPECT_FALSE(model->isFilePresent(0xFFFFFFFFu));
}
