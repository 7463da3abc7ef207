// The media clip list and its project strategy on a real project, with real image files in a
// temporary folder decoded by the media decoder: renames, folder renames, the "Media N" text,
// moves, file drops (local regular files only, the question when some cannot be read), pastes
// of the list's own drags and hostile drag data.

#include "models/MediaClipModel.h"
#include "models/tests/FolderModelsTestSupport.h"

#include "model/DragPayloads.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QImage>

using namespace ModelsTest;

namespace {


// The project strategy, counting the folder renames it is offered.
class CountingStrategy : public MediaClipModelBrevixProjectStrategy {
public:
    using MediaClipModelBrevixProjectStrategy::MediaClipModelBrevixProjectStrategy;
    bool renameFolder(quint32, const QString&) override
    {
        ++renames;
        return false;
    }
    int renames = 0;
};

class MediaClips : public FolderProject {
protected:
    void SetUp() override
    {
        FolderProject::SetUp();
        follow(MediaClipModel::ArrayId, [this](const Archive::ArrayChangeSignal& s) { model.onMediaClipArrayChanged(s); });
        follow(ObjectFolder::ArrayId, [this](const Archive::ArrayChangeSignal& s) { model.onFolderArrayChanged(s); });
        Archive::EditTransaction t;
        ensureProjectResourceManager();
        t.commit();
    }
    quint32 addClip(const QString& name, qint32 number, quint32 folder = MediaClipModel::RootFolder)
    {
        MediaClip c;
        c.setUserName(name);
        c.setUserNumber(number);
        return addFiled(MediaClipModel::ArrayId, c, folder);
    }
    QModelIndex clipIndex(quint32 id) { return model.index(model.rowOf(MediaClipModel::ArrayId, id), 0); }
    std::unique_ptr<QMimeData> uris(const QStringList& entries)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("text/uri-list"), entries.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        return data;
    }
    quint32 clipCount() { return Archive::objectCount(MediaClipModel::ArrayId); }

    TestSupport::TempDir dir;
    CountingStrategy* strategy = new CountingStrategy(nullptr);
    MediaClipModel model{strategy};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(MediaClips, RenamesGoThroughTheStrategyAndFoldersThroughTheBase)
{
    const quint32 folder = addFolder(MediaClipModel::RootFolder, QStringLiteral("Loops"));
    const quint32 unnamed = addClip(QString(), 3, folder);
    const quint32 named = addClip(QStringLiteral("Intro"), 4);
    model.reset();
    EXPECT_EQ(clipIndex(unnamed).data().toString(), QStringLiteral("Media 3"));
    EXPECT_TRUE(model.isFileMissing(unnamed));
    EXPECT_FALSE(clipIndex(named).data(Qt::DecorationRole).isNull());

    EXPECT_FALSE(model.setData(clipIndex(named), QStringLiteral("Intro")));
    EXPECT_EQ(undoCount(), 0);
    ASSERT_TRUE(model.setData(clipIndex(named), QStringLiteral("Outro")));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Media Clip Name"));
    EXPECT_EQ(clipIndex(named).data().toString(), QStringLiteral("Outro"));

    ASSERT_TRUE(model.setData(model.index(model.rowOf(28, folder), 0), QStringLiteral("Beds")));
    EXPECT_EQ(strategy->renames, 0) << "the strategy does not rename folders";
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Folder Name"));
    EXPECT_EQ(model.index(model.rowOf(28, folder), 0).data().toString(), QStringLiteral("Beds"));
}

TEST_F(MediaClips, MovesLeaveTheirFolderAndPastesCopyTheClips)
{
    const quint32 folder = addFolder(MediaClipModel::RootFolder, QStringLiteral("Loops"));
    const quint32 clip = addClip(QStringLiteral("Rain"), 1, folder);
    model.reset();
    std::unique_ptr<QMimeData> data(model.mimeData({clipIndex(clip)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{QString::fromLatin1(MediaClipModel::FoldersType)});
    EXPECT_FALSE(model.dropObjects(data.get(), qint32(folder), -1, Qt::MoveAction)) << "already there";
    EXPECT_EQ(undoCount(), 0);
    ASSERT_TRUE(model.dropObjects(data.get(), MediaClipModel::RootFolder, -1, Qt::MoveAction));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Move Media Clip"));
    EXPECT_EQ(clipIndex(clip).data(ObjectFolderModel::ParentRole).toUInt(), MediaClipModel::RootFolder);
    EXPECT_EQ(UsageTracker::mediaClipFolder(clip), 0);

    ASSERT_TRUE(model.dropObjects(data.get(), qint32(folder), -1, Qt::CopyAction));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Paste Media Clip"));
    EXPECT_EQ(clipCount(), 2u);
    const QModelIndex copy = model.index(model.rowCount() - 1, 0);
    EXPECT_EQ(copy.data().toString(), QStringLiteral("Rain"));
    EXPECT_EQ(copy.data(ObjectFolderModel::ParentRole).toUInt(), folder);

    // Damaged drag data changes nothing.
    QMimeData bad;
    bad.setData(QString::fromLatin1(MediaClipModel::FoldersType), QByteArray("\x00\x05garbage", 9));
    EXPECT_FALSE(model.dropObjects(&bad, qint32(folder), -1, Qt::CopyAction));
    EXPECT_EQ(clipCount(), 2u);
}

TEST_F(MediaClips, DroppedFilesImportOnlyLocalReadableFilesAndAskWhenSomeAreNot)
{
    model.reset();
    const QString good1 = dir.write(QStringLiteral("a.png"), pngOf(qRgb(255, 0, 0), 8));
    const QString good2 = dir.write(QStringLiteral("b.png"), pngOf(qRgb(255, 0, 0), 8));
    const QString broken = dir.write(QStringLiteral("c.png"), QByteArray());
    const QString folder = dir.mkdir(QStringLiteral("folder"));

    // Only local regular files count.
    EXPECT_EQ(MediaClipModel::localFiles(uris({QStringLiteral("http://example.invalid/a.png"),
                                               QUrl::fromLocalFile(folder).toString(),
                                               QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png"))).toString(),
                                               QStringLiteral("# a comment"), QUrl::fromLocalFile(good1).toString()})
                                              ->data(QStringLiteral("text/uri-list"))),
              QStringList{good1});
    EXPECT_FALSE(model.dropObjects(uris({QStringLiteral("http://example.invalid/a.png")}).get(), 0, -1, Qt::CopyAction));

    // Nothing readable: refused with a message.
    EXPECT_FALSE(model.dropObjects(uris({QUrl::fromLocalFile(broken).toString()}).get(), 0, -1, Qt::CopyAction));
    ASSERT_EQ(prompts.texts.size(), 1);
    EXPECT_EQ(prompts.texts.back(), QStringLiteral("The media clips were not able to be imported."));

    // Some readable: the user is asked; No changes nothing, Yes imports the others.
    const auto three = uris({QUrl::fromLocalFile(good1).toString(), QUrl::fromLocalFile(broken).toString(),
                             QUrl::fromLocalFile(good2).toString()});
    prompts.answers = {false, true};
    EXPECT_FALSE(model.dropObjects(three.get(), 0, -1, Qt::CopyAction));
    EXPECT_TRUE(prompts.texts.back().startsWith(QStringLiteral("Some clips were not able to be imported.")));
    EXPECT_EQ(clipCount(), 0u);
    EXPECT_EQ(undoCount(), 0);
    ASSERT_TRUE(model.dropObjects(three.get(), 0, -1, Qt::CopyAction));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Import Media Clip"));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("a.png"));
    EXPECT_FALSE(model.isFileMissing(model.index(0, 0).data(ObjectFolderModel::ObjectIdRole).toUInt()));
    EXPECT_EQ(get<ObjectFolder>(28, 0)->objects().size(), 2);
    UndoController::instance().stack().undo();
    EXPECT_EQ(model.rowCount(), 0);
}
