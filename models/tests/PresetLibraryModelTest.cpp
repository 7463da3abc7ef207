// The user presets of the preset library over real files in a temporary folder: what is listed
// and in which order, which files are skipped, the file names new presets get, and a preset whose
// file cannot be written.

#include "models/PresetLibraryModel.h"

#include "archive/BinaryStream.h"
#include "programming/StaticPresetRecords.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

ElementPreset preset(const QString& name, qint32 type, QUuid id = QUuid::createUuid())
{
    ElementPreset p;
    p.name = name;
    p.id = id;
    p.parameters.setType(type);
    return p;
}

TEST(PresetLibraryModel, UserPresetsAreListedByFileNameAndBadFilesSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QUuid shared = QUuid::createUuid();
    preset(QStringLiteral("Bee"), 4, shared).save(dir.filePath(QStringLiteral("b.preset")));
    preset(QStringLiteral("Ay"), 11, shared).save(dir.filePath(QStringLiteral("A.preset")));
    preset(QStringLiteral("Sea"), 219).save(dir.filePath(QStringLiteral("c.preset")));
    preset(QStringLiteral("Other"), 4).save(dir.filePath(QStringLiteral("d.txt")));
    {
        // A stream file whose record does not open with the preset magic.
        BinaryOutStream out;
        out.open(dir.filePath(QStringLiteral("e.preset")));
        out << quint32(0x12345678);
        out.close();
        QFile junk(dir.filePath(QStringLiteral("f.preset")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a preset");
    }

    PresetLibraryModel model(dir.path(), nullptr);
    QAbstractItemModelTester tester(&model);
    ASSERT_EQ(model.rowCount(), 2);
    // A.preset before b.preset (case ignored); b.preset carries A's id and is dropped.
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("Ay"));
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("Sea"));
    EXPECT_EQ(model.data(model.index(1), PresetLibraryModel::TypeRole).toUInt(), 219u);
    EXPECT_EQ(model.data(model.index(1), PresetLibraryModel::SourceRole).value<PresetLibraryModel::PresetSource>(),
              PresetLibraryModel::User);
    EXPECT_EQ(model.data(model.index(0), PresetLibraryModel::ParametersRole).value<TimelineElParameters>().type(), 11);
    EXPECT_TRUE(model.hasUserPresets());
    EXPECT_FALSE(model.data(model.index(5), Qt::DisplayRole).isValid());
}

TEST(PresetLibraryModel, AddedPresetsAreNamedAfterTheirTypeAndStored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("missing/Timeline Presets"));
    PresetLibraryModel model(folder, nullptr);
    EXPECT_FALSE(model.hasUserPresets());

    TimelineElParameters p;
    p.setType(11);
    p.record<ColourParameters>()->colour = RGBData(1, 2, 3);
    model.addUserPreset(p);
    model.addUserPreset(p);
    ASSERT_EQ(model.rowCount(), 2);
    const QString name = timelineElementTypeName(11);
    QString base = name;
    base.replace(QRegularExpression(QStringLiteral("[^0-9a-zA-Z._-]+")), QStringLiteral("_"));
    EXPECT_EQ(model.entries()[0].preset.name, name);
    EXPECT_EQ(model.entries()[0].filePath, folder + u'/' + base + QStringLiteral(".preset"));
    EXPECT_EQ(model.entries()[1].filePath, folder + u'/' + base + QStringLiteral("(1).preset"));
    EXPECT_NE(model.entries()[0].preset.id, model.entries()[1].preset.id);
    const ElementPreset loaded = ElementPreset::load(model.entries()[0].filePath);
    EXPECT_EQ(loaded.parameters, p);
    EXPECT_EQ(loaded.id, model.entries()[0].preset.id);
    EXPECT_EQ(PresetLibraryModel(folder, nullptr).rowCount(), 2);
}

TEST(PresetLibraryModel, APresetWhoseFileCannotBeWrittenIsNotListed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder's place is taken by a file.
    QFile blocker(dir.filePath(QStringLiteral("presets")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PresetLibraryModel model(blocker.fileName(), nullptr);
    TimelineElParameters p;
    p.setType(4);
    model.addUserPreset(p);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasUserPresets());
}

} // namespace
