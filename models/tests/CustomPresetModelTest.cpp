// The custom preset list on a real project: its drag payloads byte by byte, hostile payloads
// refused without a change, paste and move drops through the undo stack, renames, thumbnails
// rendered by real Lua presets in the sandbox, change tracking and damaged folder trees.

#include "models/CustomPresetModel.h"
#include "models/tests/FolderModelsTestSupport.h"

#include "commands/CustomPresetCommands.h"
#include "model/DragPayloads.h"
#include "output/DmxRecording.h"
#include "programming/CustomPreset.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtGui/QImage>

using namespace ModelsTest;

namespace {

const QString Red = QStringLiteral("function pixel(f, x, y) return 255, 0, 0 end");
const QString Blue = QStringLiteral("function pixel(f, x, y) return 0, 0, 255 end");
const QString TreeType = QString::fromLatin1(DragPayloads::CustomPresetFoldersType);
const QString TypeType = QString::fromLatin1(DragPayloads::PresetType);

CustomPreset preset(const QString& name, const QString& source = Red)
{
    CustomPreset p;
    p.setUserName(name);
    p.source = source;
    return p;
}

class CustomPresets : public FolderProject {
protected:
    void SetUp() override
    {
        FolderProject::SetUp();
        follow(CustomPreset::ArrayId, [this](const Archive::ArrayChangeSignal& s) { model.onCustomPresetArrayChanged(s); });
        follow(ObjectFolder::ArrayId, [this](const Archive::ArrayChangeSignal& s) { model.onFolderArrayChanged(s); });
    }

    // Root 1: folder A (B inside it, C inside B), presets Glow (root), Wave (A), Deep (C) and a
    // recording reference in A.
    void fillTree()
    {
        a = addFolder(1, QStringLiteral("A"));
        b = addFolder(a, QStringLiteral("B"));
        c = addFolder(b, QStringLiteral("C"));
        glow = addFiled(CustomPreset::ArrayId, preset(QStringLiteral("Glow")), 1);
        wave = addFiled(CustomPreset::ArrayId, preset(QStringLiteral("Wave"), Blue), a);
        deep = addFiled(CustomPreset::ArrayId, preset(QStringLiteral("Deep")), c);
        DmxRecording recording;
        recording.name = QStringLiteral("Take");
        addFiled(DmxRecording::ArrayId, recording, a);
        model.reset();
    }

    QModelIndex at(quint32 array, quint32 id) { return model.index(model.rowOf(array, id), 0); }
    QModelIndex presetIndex(quint32 id) { return at(CustomPreset::ArrayId, id); }
    QModelIndex folderIndex(quint32 id) { return at(ObjectFolder::ArrayId, id); }
    std::unique_ptr<QMimeData> drag(const QModelIndexList& indexes) { return std::unique_ptr<QMimeData>(model.mimeData(indexes)); }
    QString name(quint32 id) { return get<CustomPreset>(CustomPreset::ArrayId, id)->getUserName(); }
    quint32 presetCount() { return Archive::objectCount(CustomPreset::ArrayId); }

    CustomPresetModel model{nullptr};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    quint32 a = 0, b = 0, c = 0, glow = 0, wave = 0, deep = 0;
};

QByteArray treeBytes(qint16 version, const std::function<void(QDataStream&)>& body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << version << QUuid::createUuid();
    body(out);
    return bytes;
}

} // namespace

TEST_F(CustomPresets, OnePresetDragsItsTreeItsScriptAndItsPresetType)
{
    fillTree();
    const auto data = drag({presetIndex(glow)});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), (QStringList{TreeType, QStringLiteral("text/plain"), TypeType}));
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), Red.toUtf8());

    QDataStream type(data->data(TypeType));
    qint32 array = 0, id = 0;
    type >> array >> id;
    EXPECT_EQ(array, 10);
    EXPECT_EQ(id, qint32(glow));
    EXPECT_TRUE(type.atEnd());

    // The tree, field by field.
    QDataStream in(data->data(TreeType));
    qint16 version = 0;
    QUuid instance;
    QString rootName, presetName, source;
    qint32 rootId = -1, folders = -1, presets = -1, presetId = -1;
    in >> version >> instance >> rootName >> rootId >> folders >> presets >> presetName >> source >> presetId;
    EXPECT_EQ(version, 5);
    EXPECT_TRUE(instance.isNull()); // no clipboard service here
    EXPECT_TRUE(rootName.isEmpty());
    EXPECT_EQ(rootId, 0);
    EXPECT_EQ(folders, 0);
    EXPECT_EQ(presets, 1);
    EXPECT_EQ(presetName, QStringLiteral("Glow"));
    EXPECT_EQ(source, Red);
    EXPECT_EQ(presetId, qint32(glow));
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
}

TEST_F(CustomPresets, SeveralPresetsOrAFolderDragTheTreeOnlyWithEveryLevelAndPresetsOnly)
{
    fillTree();
    for (const QModelIndexList& selection : {QModelIndexList{presetIndex(glow), presetIndex(wave)},
                                             QModelIndexList{presetIndex(glow), folderIndex(a)},
                                             QModelIndexList{folderIndex(a)}}) {
        const auto data = drag(selection);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->formats(), QStringList{TreeType});
    }

    ObjectFolderTree root;
    ASSERT_TRUE(DragPayloads::readFolderTree(drag({folderIndex(a)})->data(TreeType), root));
    ASSERT_EQ(root.folders.size(), 1u);
    EXPECT_TRUE(root.items.empty());
    const ObjectFolderTree& fa = root.folders[0];
    EXPECT_EQ(fa.name, QStringLiteral("A"));
    EXPECT_EQ(fa.folderId, qint32(a));
    // The recording filed in A is left out.
    EXPECT_EQ(fa.items, (std::vector<ObjectFolderTree::Item>{{QStringLiteral("Wave"), Blue, wave}}));
    ASSERT_EQ(fa.folders.size(), 1u);
    ASSERT_EQ(fa.folders[0].folders.size(), 1u);
    const ObjectFolderTree& fc = fa.folders[0].folders[0];
    EXPECT_EQ(fc.name, QStringLiteral("C"));
    EXPECT_EQ(fc.items, (std::vector<ObjectFolderTree::Item>{{QStringLiteral("Deep"), Red, deep}}));
    EXPECT_EQ(root.folderCount(), 3u);
    EXPECT_EQ(root.itemCount(), 2u);

    // Nothing that is a preset or a folder: no drag data.
    EXPECT_FALSE(drag({}));
}

TEST_F(CustomPresets, HostilePayloadsAreRefusedAndChangeNothing)
{
    fillTree();
    const quint32 before = presetCount();
    const auto valid = [](QDataStream& out) {
        out << QString() << qint32(0) << qint32(0) << qint32(1) << QStringLiteral("X") << QStringLiteral("") << qint32(5);
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray deep = treeBytes(5, [](QDataStream& out) {
        for (int i = 0; i < 100; ++i)
            out << QString() << qint32(i) << qint32(1);
        out << QString() << qint32(0) << qint32(0) << qint32(0);
        for (int i = 0; i < 100; ++i)
            out << qint32(0);
    });
    const QByteArray good = treeBytes(5, valid);
    const std::vector<Case> cases = {
        {"version 4", treeBytes(4, valid)},
        {"version 6", treeBytes(6, valid)},
        {"negative folder count", treeBytes(5, [](QDataStream& out) { out << QString() << qint32(0) << qint32(-1); })},
        {"count beyond the bytes", treeBytes(5, [](QDataStream& out) {
             out << QString() << qint32(0) << qint32(0) << qint32(1000000) << QStringLiteral("X");
         })},
        {"truncated record", good.left(good.size() - 2)},
        {"string longer than the payload", treeBytes(5, [](QDataStream& out) { out << quint32(0x7ffffff0); })},
        {"nested too deep", deep},
        {"empty", QByteArray()},
    };
    ObjectFolderTree root;
    ASSERT_TRUE(DragPayloads::readFolderTree(good, root));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DragPayloads::readFolderTree(c.bytes, root));
        EXPECT_TRUE(root.isEmpty());
        QMimeData data;
        data.setData(TreeType, c.bytes);
        for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction})
            EXPECT_FALSE(model.dropObjects(&data, qint32(a), -1, action));
    }
    // Without the tree type, or with another action, nothing happens either.
    QMimeData plain;
    plain.setText(Red);
    EXPECT_FALSE(model.dropObjects(&plain, qint32(a), -1, Qt::CopyAction));
    QMimeData link;
    link.setData(TreeType, good);
    EXPECT_FALSE(model.dropObjects(&link, qint32(a), -1, Qt::LinkAction));
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(presetCount(), before);
}

TEST_F(CustomPresets, CopiesPasteUnderUniqueNamesAndMovesLeaveTheirSourceFolder)
{
    fillTree();
    const int rows = model.rowCount();

    // A copy of Glow into A: "Glow (2)", appended as the last row, filed in A.
    auto data = drag({presetIndex(glow)});
    ASSERT_TRUE(model.dropObjects(data.get(), qint32(a), -1, Qt::CopyAction));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Paste Custom Preset"));
    ASSERT_EQ(model.rowCount(), rows + 1);
    const QModelIndex pasted = model.index(rows, 0);
    EXPECT_EQ(pasted.data().toString(), QStringLiteral("Glow (2)"));
    EXPECT_EQ(pasted.data(ObjectFolderModel::ParentRole).toUInt(), a);
    const quint32 copy = pasted.data(ObjectFolderModel::ObjectIdRole).toUInt();
    EXPECT_EQ(get<CustomPreset>(CustomPreset::ArrayId, copy)->source, Red);
    EXPECT_EQ(UsageTracker::customPresetFolder(copy), qint32(a));
    // A second copy counts on.
    ASSERT_TRUE(model.dropObjects(data.get(), qint32(a), -1, Qt::CopyAction));
    EXPECT_EQ(model.index(rows + 1, 0).data().toString(), QStringLiteral("Glow (3)"));
    UndoController::instance().stack().undo();
    UndoController::instance().stack().undo();
    EXPECT_EQ(model.rowCount(), rows);

    // A move onto the folder the preset sits in does nothing.
    data = drag({presetIndex(wave)});
    EXPECT_FALSE(model.dropObjects(data.get(), qint32(a), -1, Qt::MoveAction));
    EXPECT_EQ(undoCount(), 2);
    // Elsewhere it moves, and undo brings it back.
    ASSERT_TRUE(model.dropObjects(data.get(), 1, -1, Qt::MoveAction));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Move Custom Preset"));
    EXPECT_EQ(presetIndex(wave).data(ObjectFolderModel::ParentRole).toUInt(), 1u);
    EXPECT_EQ(UsageTracker::customPresetFolder(wave), 1);
    UndoController::instance().stack().undo();
    EXPECT_EQ(presetIndex(wave).data(ObjectFolderModel::ParentRole).toUInt(), a);
    EXPECT_EQ(UsageTracker::customPresetFolder(wave), qint32(a));

    // A folder dropped into its own sub-folder is refused.
    data = drag({folderIndex(a)});
    EXPECT_FALSE(model.dropObjects(data.get(), qint32(c), -1, Qt::MoveAction));
    // A folder copy pastes the whole tree, levels and presets.
    const quint32 folders = Archive::objectCount(ObjectFolder::ArrayId);
    ASSERT_TRUE(model.dropObjects(data.get(), 1, 0, Qt::CopyAction));
    EXPECT_EQ(Archive::objectCount(ObjectFolder::ArrayId), folders + 3);
    EXPECT_EQ(presetCount(), 5u);
    // The top level goes in at the row.
    const quint32 first = get<ObjectFolder>(ObjectFolder::ArrayId, 1)->subfolderIds().front();
    EXPECT_NE(first, a);
    EXPECT_EQ(get<ObjectFolder>(ObjectFolder::ArrayId, first)->getUserName(), QStringLiteral("A"));
}

TEST_F(CustomPresets, DropsThroughTheFolderFilterGoIntoTheFolderDroppedOn)
{
    fillTree();
    ObjectFolderFilterModel proxy;
    proxy.setSourceModel(&model);
    proxy.setCurrentFolder(1);
    // Folders first, then presets, each in natural order.
    EXPECT_EQ(texts(proxy), (QStringList{QStringLiteral("A"), QStringLiteral("Glow")}));
    const auto data = drag({presetIndex(glow)});
    const QModelIndex onA = proxy.index(0, 0);
    EXPECT_FALSE(proxy.dropMimeData(data.get(), Qt::CopyAction, -1, 1, onA));
    EXPECT_FALSE(proxy.dropMimeData(data.get(), Qt::IgnoreAction, -1, 0, onA));
    ASSERT_TRUE(proxy.dropMimeData(data.get(), Qt::CopyAction, -1, 0, onA));
    proxy.setCurrentFolder(qint32(a));
    EXPECT_EQ(texts(proxy), (QStringList{QStringLiteral("B"), QStringLiteral("Glow (2)"), QStringLiteral("Wave")}));
    // The recursive mode lists everything below the folder, folders last.
    proxy.setRecursive(true);
    EXPECT_EQ(texts(proxy), (QStringList{QStringLiteral("Deep"), QStringLiteral("Glow (2)"), QStringLiteral("Wave"),
                                         QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(CustomPresets, RenamesGoThroughTheUndoStackAndSameNamesPushNothing)
{
    fillTree();
    EXPECT_FALSE(model.setData(presetIndex(glow), QStringLiteral("Glow")));
    EXPECT_EQ(undoCount(), 0);
    Recorder record(&model);
    ASSERT_TRUE(model.setData(presetIndex(glow), QStringLiteral("Warm\nGlow")));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Custom Preset Name"));
    EXPECT_EQ(name(glow), QStringLiteral("Warm Glow"));
    EXPECT_EQ(presetIndex(glow).data().toString(), QStringLiteral("Warm Glow"));
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"changed", model.rowOf(10, glow), model.rowOf(10, glow)}}));
    UndoController::instance().stack().undo();
    EXPECT_EQ(presetIndex(glow).data().toString(), QStringLiteral("Glow"));
    // Folder rows rename the folder.
    ASSERT_TRUE(model.setData(folderIndex(a), QStringLiteral("Effects")));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Folder Name"));
    EXPECT_EQ(folderIndex(a).data().toString(), QStringLiteral("Effects"));
    // Only the edit role renames; the root renames nothing.
    EXPECT_FALSE(model.setData(presetIndex(deep), QStringLiteral("X"), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(QModelIndex(), QStringLiteral("X")));
    EXPECT_EQ(undoCount(), 1) << "the folder rename replaced the undone preset rename";
}

TEST_F(CustomPresets, ThumbnailsRenderFrameZeroOnceAndASourceChangeDropsThem)
{
    fillTree();
    const QPixmap red = presetIndex(glow).data(Qt::DecorationRole).value<QPixmap>();
    ASSERT_EQ(red.size(), QSize(32, 32));
    EXPECT_EQ(red.toImage().pixel(5, 7), qRgb(255, 0, 0));
    EXPECT_TRUE(model.hasCachedThumbnail(glow));

    Recorder record(&model);
    change<CustomPreset>(CustomPreset::ArrayId, glow, [](CustomPreset& p) { p.properties.clear(); });
    EXPECT_TRUE(record.notices.empty()) << "neither name nor source changed";
    EXPECT_TRUE(model.hasCachedThumbnail(glow));
    change<CustomPreset>(CustomPreset::ArrayId, glow, [](CustomPreset& p) { p.source = Blue; });
    EXPECT_EQ(record.notices.size(), 1u);
    EXPECT_FALSE(model.hasCachedThumbnail(glow));
    EXPECT_EQ(presetIndex(glow).data(Qt::DecorationRole).value<QPixmap>().toImage().pixel(0, 0), qRgb(0, 0, 255));
    // A rename keeps it.
    change<CustomPreset>(CustomPreset::ArrayId, glow, [](CustomPreset& p) { p.setUserName(QStringLiteral("G")); });
    EXPECT_TRUE(model.hasCachedThumbnail(glow));
    // Closing the project empties the cache.
    model.clear();
    EXPECT_FALSE(model.hasCachedThumbnail(glow));
}

TEST_F(CustomPresets, BrokenAndEndlessScriptsGiveBlackAndMissingPresetsNothing)
{
    const std::vector<QString> sources = {
        QString(),
        QStringLiteral("this is not lua"),
        QStringLiteral("x = 1"), // no pixel function
        QStringLiteral("while true do end function pixel() return 255, 255, 255 end"),
        QStringLiteral("function pixel(f, x, y) while true do end end"),
        QStringLiteral("function pixel(f, x, y) if x > 10 then error('bad') end return 255, 255, 255 end"),
    };
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const quint32 id = put(CustomPreset::ArrayId, preset(QStringLiteral("P"), source));
        const QImage image = CustomPresetModel::renderThumbnail(id).toImage();
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(31, 31), qRgb(0, 0, 0));
    }
    EXPECT_TRUE(CustomPresetModel::renderThumbnail(200).isNull());
}

TEST_F(CustomPresets, CreatedPresetsAppendAndDeletedOnesLeave)
{
    fillTree();
    Recorder record(&model);
    const quint32 added = addFiled(CustomPreset::ArrayId, preset(QString()), b);
    const int last = model.rowCount() - 1;
    EXPECT_EQ(model.rowOf(10, added), last);
    EXPECT_EQ(model.index(last, 0).data().toString(), QStringLiteral("Unnamed preset"));
    EXPECT_EQ(model.index(last, 0).data(ObjectFolderModel::ParentRole).toUInt(), b);
    erase(CustomPreset::ArrayId, {wave});
    EXPECT_EQ(model.rowOf(10, wave), -1);
    EXPECT_EQ(record.notices.front(), (Notice{"insert", last, last}));
    EXPECT_EQ(record.notices.back().kind, "remove");
}

TEST_F(CustomPresets, AFolderCycleInADamagedProjectIsListedOnce)
{
    const quint32 x = addFolder(1, QStringLiteral("X"));
    const quint32 y = addFolder(x, QStringLiteral("Y"));
    change<ObjectFolder>(ObjectFolder::ArrayId, y, [x](ObjectFolder& f) { f.insertSubfolder(x, 0); });
    addFiled(CustomPreset::ArrayId, preset(QStringLiteral("P")), y);
    model.reset();
    EXPECT_EQ(texts(model), (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("P")}));
    const auto data = drag({folderIndex(x)});
    ObjectFolderTree root;
    ASSERT_TRUE(DragPayloads::readFolderTree(data->data(TreeType), root));
    EXPECT_EQ(root.folderCount(), 2u);
}

TEST(CustomPresetNames, PastedNamesCountOnFromTheLargestInUse)
{
    const std::vector<QString> existing = {QStringLiteral("Glow"), QStringLiteral("Glow (4)"), QStringLiteral("Wave (2)"),
                                           QStringLiteral("Rain")};
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Glow"), QStringLiteral("Glow (5)")},
        {QStringLiteral("Glow (4)"), QStringLiteral("Glow (5)")},
        {QStringLiteral("Rain"), QStringLiteral("Rain (2)")},
        {QStringLiteral("Wave (2)"), QStringLiteral("Wave (2)")}, // no "Wave" to clash with
        {QStringLiteral("Snow"), QStringLiteral("Snow")},
        {QString(), QString()},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(PasteCustomPresetCommand::uniqueName(name, existing), expected) << name.toStdString();
}
