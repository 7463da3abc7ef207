// The timeline view's time entry follows the current timeline, and the flag export writes CSV
// that a standard CSV reader (Python's csv module) reads back field for field.

#include "widgets/TimelineTimeEntry.h"

#include "programming/Timeline.h"

#include "../../../model/fixtures/tests/ProjectTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Rows = std::vector<QStringList>;

// The rows as Python's csv module reads the file.
Rows readWithPython(const QString& path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import csv,json,sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f))))\n"),
                           path});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    Rows rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        rows.push_back(fields);
    }
    return rows;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<MillisecondsTextConversion*> raw(const MillisecondsTextConversions& list)
{
    std::vector<MillisecondsTextConversion*> out;
    for (const auto& c : list)
        out.push_back(c.get());
    return out;
}

} // namespace

TEST(TimelineTimeConversions, FollowTheCurrentTimeline)
{
    TimelineTimeConversions entry;
    const auto& p = entry.positionSet();
    const auto& l = entry.lengthSet();
    EXPECT_TRUE(entry.positionValidator()->conversions().empty());
    EXPECT_FALSE(p.beat->isZeroBased());
    EXPECT_TRUE(l.beat->isZeroBased());

    Timeline music;
    music.options().flags |= TimelineOptions::MusicEnabled;
    music.options().tempo = 90;
    music.options().beatsPerBar = 6;
    music.options().beatUnit = 8;
    music.options().timeSource = 101;
    music.setTimecodeFormat(1);
    entry.setTimeline(&music);
    EXPECT_EQ(raw(entry.positionValidator()->conversions()),
              (std::vector<MillisecondsTextConversion*>{p.beat.get(), p.timecode.get(), p.hourMinuteSecond.get()}));
    EXPECT_EQ(raw(entry.lengthValidator()->conversions()),
              (std::vector<MillisecondsTextConversion*>{l.beat.get(), l.timecode.get(), l.hourMinuteSecond.get()}));
    EXPECT_EQ(p.timecode->frameRate(), 25u);
    EXPECT_EQ(l.timecode->frameRate(), 25u);
    EXPECT_EQ(l.beat->tempo(), 90);
    EXPECT_EQ(p.beat->timeSignature().beatUnit, 8);
    EXPECT_FALSE(p.timecode->acceptsAmPm());

    // A plain timeline on the time of day: no beats, AM/PM on positions only, no frame rate.
    Timeline plain;
    plain.options().timeSource = 1;
    QSignalSpy primary(entry.positionValidator(), &MillisecondsInputValidator::primaryConversionChanged);
    entry.setTimeline(&plain);
    EXPECT_EQ(raw(entry.positionValidator()->conversions()),
              (std::vector<MillisecondsTextConversion*>{p.timecode.get(), p.hourMinuteSecond.get()}));
    EXPECT_EQ(raw(entry.lengthValidator()->conversions()),
              (std::vector<MillisecondsTextConversion*>{l.timecode.get(), l.hourMinuteSecond.get()}));
    EXPECT_EQ(p.timecode->frameRate(), std::nullopt);
    EXPECT_TRUE(p.timecode->acceptsAmPm());
    EXPECT_FALSE(l.timecode->acceptsAmPm());

    // The same settings again change nothing that the inputs would rewrite.
    primary.clear();
    entry.setTimeline(&plain);
    EXPECT_EQ(primary.count(), 0);

    entry.setTimeline(nullptr);
    EXPECT_TRUE(entry.positionValidator()->conversions().empty());
    EXPECT_TRUE(entry.lengthValidator()->conversions().empty());
}

class FlagExport : public ModelTest::ProjectDatabase {
protected:
    quint32 addTimeline()
    {
        Timeline timeline;
        timeline.setLength(600000);
        timeline.options().tempo = 120;
        ChangeKeys keys;
        const std::tuple<int, quint32, const char*> flags[] = {
            {62500, 3, "Chorus, loud"}, {1000, 1, "Intro"}, {30000, 7, " edge "}, {45000, 9, "say \"hi\" %1"}};
        for (const auto& [time, number, name] : flags) {
            const quint32 id = timeline.addFlag(time, 0xFFFFFFFFu, keys, number);
            timeline.setFlagName(id, QString::fromUtf8(name));
        }
        return add(Timeline::ArrayId, timeline);
    }
    QTemporaryDir m_dir;
};

TEST_F(FlagExport, PlainAndReaperFormsReadBackWithACsvReader)
{
    const quint32 timeline = addTimeline();
    const QString plain = m_dir.filePath(QStringLiteral("flags.csv"));
    ASSERT_TRUE(exportTimelineFlags(plain, timeline, FlagTimeFormat::Timecode, false).ok);
    const Rows rows = readWithPython(plain);
    if (rows.empty())
        GTEST_SKIP() << "python3 is not installed";
    const Rows expected = {{"#", "Name", "Start"},
                           {"1", "Intro", "1.000"},
                           {"7", " edge ", "30.000"},
                           {"9", "say \"hi\" %1", "45.000"},
                           {"3", "Chorus, loud", "1:02.500"}};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
    EXPECT_TRUE(contents(plain).contains("7,\" edge \",30.000\n"));

    const QString reaper = m_dir.filePath(QStringLiteral("markers.csv"));
    ASSERT_TRUE(exportTimelineFlags(reaper, timeline, FlagTimeFormat::BarsAndBeats, true).ok);
    const Rows markers = readWithPython(reaper);
    ASSERT_EQ(markers.size(), 5u);
    EXPECT_EQ(markers[0], (QStringList{"#", "Name", "Start", "End", "Length"}));
    EXPECT_EQ(markers[1], (QStringList{"M1", "Intro", "1.3.00", "", ""}));
    EXPECT_EQ(markers[4], (QStringList{"M3", "Chorus, loud", "32.2.00", "", ""}));
    EXPECT_TRUE(contents(reaper).contains("\nM3,\"Chorus, loud\",32.2.00,,\n"));
}

TEST_F(FlagExport, FailuresWriteNothingAndSaySo)
{
    const quint32 timeline = addTimeline();
    const QString path = m_dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
    }
    // No such timeline: the old file stays as it was.
    FlagExportResult result = exportTimelineFlags(path, timeline + 100, FlagTimeFormat::Timecode, false);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(contents(path), QByteArray("old contents\n"));

    // A folder that does not exist cannot take the file.
    result = exportTimelineFlags(m_dir.filePath(QStringLiteral("missing/flags.csv")), timeline, FlagTimeFormat::Timecode, false);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("flags.csv")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("missing/flags.csv"))));

    // No project at all.
    Archive::setCurrentDatabase(-1);
    result = exportTimelineFlags(path, timeline, FlagTimeFormat::Timecode, false);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(contents(path), QByteArray("old contents\n"));
    Archive::setCurrentDatabase(m_db);

    // A timeline without flags gives the header only.
    Timeline empty;
    const quint32 emptyId = add(Timeline::ArrayId, empty);
    ASSERT_TRUE(exportTimelineFlags(path, emptyId, FlagTimeFormat::Timecode, true).ok);
    EXPECT_EQ(contents(path), QByteArray("#,Name,Start,End,Length\n"));
}
