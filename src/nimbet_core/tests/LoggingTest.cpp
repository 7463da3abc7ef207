#include "nimbet_core/Assert.h"
#include "nimbet_core/LogFile.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/MessageHandler.h"

#include "StderrCapture.h"
#include "testsupport/Environment.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Received {
    unsigned int priority;
    long time;
    std::string text;
};

// Collects every message it is given; installed for the lifetime of the object.
class Collector {
public:
    Collector() { Logging::installLogCallback(&Collector::callback, this); }
    ~Collector() { Logging::removeLogCallback(&Collector::callback, this); }

    static void callback(unsigned int priority, long time, const char* text, void* self)
    {
        static_cast<Collector*>(self)->messages.push_back({priority, time, text});
    }

    std::vector<Received> messages;
};

TEST(Logging, NewlineAndLengthRules)
{
    struct Case {
        std::string message;
        bool viaNoNewline;
        std::string expected;
    };
    const std::string text510(510, 'a');
    const std::string text511(511, 'b');
    const std::string text600(600, 'c');
    const std::string text509nl = std::string(509, 'd') + "\n";
    const Case cases[] = {
        {"hello", false, "hello\n"},
        {"hello\n", false, "hello\n"},
        {"hello", true, "hello"},
        {text510, false, text510 + "\n"},
        {text511, false, text511},
        {text600, false, text600.substr(0, 511)},
        {text509nl, false, text509nl},
    };
    for (const Case& c : cases) {
        Collector collector;
        if (c.viaNoNewline)
            Logging::_gLogNoNewline(Logging::Info, "%s", c.message.c_str());
        else
            Logging::_gLog(Logging::Info, "%s", c.message.c_str());
        ASSERT_EQ(collector.messages.size(), 1u) << c.message.size();
        EXPECT_EQ(collector.messages[0].text, c.expected) << "message of " << c.message.size() << " bytes";
        EXPECT_EQ(collector.messages[0].priority, unsigned(Logging::Info));
    }
}

TEST(Logging, EmptyMessageIsDropped)
{
    Collector collector;
    Logging::_gLog(Logging::Info, "%s", "");
    Logging::_gLog(Logging::Info, QString());
    EXPECT_TRUE(collector.messages.empty());
}

TEST(Logging, QStringIsDeliveredVerbatimAsUtf8)
{
    Collector collector;
    Logging::_gLog(3, QStringLiteral("100%d done, caf\u00e9 %s"));
    ASSERT_EQ(collector.messages.size(), 1u);
    EXPECT_EQ(collector.messages[0].text, "100%d done, caf\xc3\xa9 %s\n");
    EXPECT_EQ(collector.messages[0].priority, 3u);
}

TEST(Logging, TraceIsPassedOnExactlyAtItsPriority)
{
    Collector collector;
    _gDebugTrace(2, "step %d", 7);
    _gDebugTrace(0, "line\n");
    ASSERT_EQ(collector.messages.size(), 2u);
    EXPECT_EQ(collector.messages[0].priority, 106u);
    EXPECT_EQ(collector.messages[0].text, "step 7");
    EXPECT_EQ(collector.messages[1].priority, 104u);
    EXPECT_EQ(collector.messages[1].text, "line\n");
}

TEST(Logging, TimeIsTheMomentOfLogging)
{
    Collector collector;
    const long before = static_cast<long>(::time(nullptr));
    Logging::_gLog(Logging::Info, "x");
    const long after = static_cast<long>(::time(nullptr));
    ASSERT_EQ(collector.messages.size(), 1u);
    EXPECT_GE(collector.messages[0].time, before);
    EXPECT_LE(collector.messages[0].time, after);
}

TEST(Logging, CallbackPairsAreASet)
{
    std::vector<int> calls;
    auto record = [](unsigned int, long, const char*, void* data) {
        auto* pair = static_cast<std::pair<std::vector<int>*, int>*>(data);
        pair->first->push_back(pair->second);
    };
    Logging::LogCallback callback = record;
    std::pair<std::vector<int>*, int> pairs[2] = {{&calls, 0}, {&calls, 1}};

    // Installed in reverse: calls follow the user data's order all the same.
    Logging::installLogCallback(callback, &pairs[1]);
    Logging::installLogCallback(callback, &pairs[0]);
    Logging::installLogCallback(callback, &pairs[0]);
    Logging::_gLog(Logging::Info, "one");
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));

    calls.clear();
    Logging::removeLogCallback(callback, &pairs[0]);
    Logging::removeLogCallback(callback, &pairs[0]);  // absent: no change
    Logging::_gLog(Logging::Info, "two");
    EXPECT_EQ(calls, (std::vector<int>{1}));

    calls.clear();
    Logging::removeLogCallback(callback, &pairs[1]);
    Logging::_gLog(Logging::Info, "three");
    EXPECT_TRUE(calls.empty());
}

TEST(Logging, CallbackThatLogsDoesNotHang)
{
    struct Reentrant {
        static void callback(unsigned int, long, const char* text, void* data)
        {
            ++*static_cast<int*>(data);
            Logging::_gLog(Logging::Info, "nested %s", text);
            Logging::removeLogCallback(&Reentrant::callback, data);
        }
    };
    int calls = 0;
    StderrCapture capture;
    Logging::installLogCallback(&Reentrant::callback, &calls);
    Logging::_gLog(Logging::Info, "outer");
    EXPECT_EQ(calls, 1);
    Logging::removeLogCallback(&Reentrant::callback, &calls);
    Logging::_gLog(Logging::Info, "after");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.text().contains("Log callback removed from inside a log callback"));
}

TEST(Logging, ConsoleSinkTexts)
{
    struct Case {
        unsigned int priority;
        const char* expected;
    };
    const Case cases[] = {
        {104, "TRACE msg\n"},
        {105, "msg\n"},
        {111, "msg\n"},
        {114, "Log[critical] msg\n"},
        {3, "Log[error] msg\n"},
        {7, "Log[debug] msg\n"},
        {150, "Log[info] msg\n"},
    };
    for (const Case& c : cases) {
        StderrCapture capture;
        Logging::consoleLogCallback(c.priority, 0, "msg\n", nullptr);
        EXPECT_EQ(capture.text(), QByteArray(c.expected)) << c.priority;
    }
}

TEST(Logging, SeverityNames)
{
    const char* names[] = {"emergency", "alert", "critical", "error", "warning", "notice", "info", "debug"};
    for (unsigned int i = 0; i < 8; ++i) {
        EXPECT_STREQ(Logging::severityName(i), names[i]);
        EXPECT_STREQ(Logging::severityName(i + 8 * 14), names[i]);
    }
}

TEST(Logging, DebugPrintIsCutAndEndsItsEntry)
{
    {
        StderrCapture capture;
        _gDebugPrint("%s", std::string(700, 'x').c_str());
        EXPECT_EQ(capture.text(), QByteArray(511, 'x') + "\n");
    }
    {
        StderrCapture capture;
        _gDebugPrint("%d%%", 50);
        EXPECT_EQ(capture.text(), QByteArray("50%\n"));
    }
}

TEST(Logging, InternalErrorPrintsOneLineAndReturns)
{
    StderrCapture capture;
    _gInternalError("Logic error: 'oTheme' is FALSE", 7, "src/ui/Theme.cpp");
    EXPECT_EQ(capture.text(), QByteArray("Error Logic error: 'oTheme' is FALSE at line 7 in file src/ui/Theme.cpp\n"));
}

TEST(Logging, InternalErrorDoesNotReachLogCallbacks)
{
    Collector collector;
    StderrCapture capture;
    _gInternalError("x", 1, "f");
    _gDebugPrint("y");
    capture.text();
    EXPECT_TRUE(collector.messages.empty());
}

TEST(Logging, CheckMacrosReportTheExpression)
{
    StderrCapture capture;
    const QString path;
    bool reached = false;
    if (NIMBET_CHECK(!path.isNull()))
        reached = true;
    const QString workingFolderPath;
    if (NIMBET_CHECK_NOT(workingFolderPath.isEmpty()))
        reached = true;
    EXPECT_TRUE(NIMBET_CHECK(1 + 1 == 2));
    EXPECT_TRUE(NIMBET_CHECK_NOT(1 + 1 == 3));
    EXPECT_FALSE(reached);
    const QByteArray text = capture.text();
    EXPECT_TRUE(text.contains("Error Logic error: '!path.isNull()' is FALSE at line ")) << text.constData();
    EXPECT_TRUE(text.contains("Error Logic error: 'workingFolderPath.isEmpty()' is TRUE at line ")) << text.constData();
    EXPECT_TRUE(text.contains("LoggingTest.cpp\n"));
    EXPECT_EQ(text.count('\n'), 2);
}

TEST(LoggingDeathTest, FatalChecksAbortWithTheirText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const void* instance = nullptr;
    EXPECT_DEATH(NIMBET_ASSERT(instance), "Error Assert: 'instance' is FALSE at line [0-9]+ in file .*LoggingTest.cpp");
    EXPECT_DEATH(NIMBET_TRAP(true), "Error Trap: 'true' is TRUE at line");
    EXPECT_DEATH(NIMBET_FATAL("Unexpected sender to queryAddressed()"),
                 "Error Unexpected sender to queryAddressed\\(\\) at line");
}

TEST(Logging, LogFileWritesTimeStampedLines)
{
    TestSupport::TempDir dir;
    const QString path = dir.filePath("app.log");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
    }
    {
        LogFile file(path, false);
        ASSERT_TRUE(file.isOpen());
        Logging::_gLog(114, "autosave failed");
        _gDebugTrace(0, "trace %d\n", 1);
        // Flushed after every line: readable while the log is still open.
        QFile reader(path);
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = reader.readAll().split('\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].endsWith(" - autosave failed")) << lines[0].constData();
        EXPECT_TRUE(lines[1].endsWith(" - trace 1"));
        EXPECT_TRUE(lines[2].isEmpty());
    }
    Logging::_gLog(Logging::Info, "after close");
    {
        LogFile file(path, true);
        Logging::_gLog(Logging::Info, "appended");
    }
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QByteArray all = reader.readAll();
    EXPECT_FALSE(all.contains("old contents"));
    EXPECT_FALSE(all.contains("after close"));
    EXPECT_TRUE(all.contains(" - autosave failed\n"));
    EXPECT_TRUE(all.endsWith(" - appended\n"));
}

TEST(Logging, LogFileStampIsLocaleDateAndTime)
{
    TestSupport::ScopedTimeZone zone("UTC");
    // 2026-03-04 05:06:07 UTC in the C locale's "%x %X".
    EXPECT_EQ(LogFile::timeStamp(1772600767L), QByteArray("03/04/26 05:06:07"));
}

TEST(Logging, LogFileStampDoesNotOverflowInLongLocales)
{
    const char* const locales[] = {"de_DE.UTF-8", "ja_JP.UTF-8", "C.UTF-8"};
    for (const char* name : locales) {
        const std::string previous = std::setlocale(LC_TIME, nullptr);
        if (std::setlocale(LC_TIME, name) == nullptr)
            continue;
        const QByteArray stamp = LogFile::timeStamp(1772600767L);
        std::setlocale(LC_TIME, previous.c_str());
        EXPECT_FALSE(stamp.isEmpty()) << name;
        EXPECT_TRUE(stamp.contains("06:07")) << name;
    }
}

TEST(Logging, TwoLogFilesBothReceiveEveryMessage)
{
    TestSupport::TempDir dir;
    {
        LogFile a(dir.filePath("a.log"), false);
        LogFile b(dir.filePath("b.log"), false);
        Logging::_gLog(Logging::Notice, "shared %d", 1);
        Logging::_gLog(Logging::Notice, QStringLiteral("caf\u00e9 \u2192 ok"));
    }
    for (const char* name : {"a.log", "b.log"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        ASSERT_EQ(lines.size(), 3) << name;
        EXPECT_TRUE(lines[0].endsWith(" - shared 1")) << name;
        // UTF-8 text reaches the file unchanged.
        EXPECT_TRUE(lines[1].endsWith(" - caf\xc3\xa9 \xe2\x86\x92 ok")) << name << lines[1].constData();
    }
}

TEST(Logging, UnopenableLogFileIsInert)
{
    TestSupport::TempDir dir;
    LogFile file(dir.filePath("missing/folder/app.log"), false);
    EXPECT_FALSE(file.isOpen());
    Logging::_gLog(Logging::Info, "nobody listens");
}

TEST(Logging, LoggingMessageHandlerTexts)
{
    Collector collector;
    LoggingMessageHandler handler(13);
    MessageHandler& sink = handler;
    sink.handleStringMessage(QStringLiteral("50% done"));
    sink.handleCaptionedMessage(QStringLiteral("Upload"), QStringLiteral("finished"));
    ASSERT_EQ(collector.messages.size(), 2u);
    EXPECT_EQ(collector.messages[0].text, "50% done\n");
    EXPECT_EQ(collector.messages[1].text, "[Upload] finished\n");
    EXPECT_EQ(collector.messages[0].priority, 13u);
    EXPECT_EQ(collector.messages[1].priority, 13u);
}

TEST(Logging, MessageHandlerDefaultCaptionedFormDropsTheCaption)
{
    struct Plain : MessageHandler {
        void handleStringMessage(const QString& text) override { received = text; }
        QString received;
    } plain;
    plain.handleCaptionedMessage(QStringLiteral("Caption"), QStringLiteral("Body"));
    EXPECT_EQ(plain.received, QStringLiteral("Body"));
}

// Messages from several threads never interleave inside a sink, and sinks come and go
// from other threads meanwhile.
TEST(Logging, ConcurrentLoggingAndInstalling)
{
    struct Checker {
        static void callback(unsigned int, long, const char* text, void* data)
        {
            auto* self = static_cast<Checker*>(data);
            // A non-atomic counter: the logging mutex must serialise the sinks.
            self->count = self->count + 1;
            const std::string s(text);
            if (s.size() != 41 || s.back() != '\n' || s.find_first_not_of(s[0]) != 40)
                self->bad.store(true);
        }
        long count = 0;
        std::atomic<bool> bad{false};
    };
    Checker steady;
    Logging::installLogCallback(&Checker::callback, &steady);

    constexpr int loggers = 4;
    constexpr int perLogger = 2000;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < loggers; ++t) {
        threads.emplace_back([t] {
            const std::string line(40, char('a' + t));
            for (int i = 0; i < perLogger; ++i)
                Logging::_gLog(Logging::Info, "%s", line.c_str());
        });
    }
    std::thread churn([&stop] {
        Checker transient[8];
        while (!stop.load()) {
            for (Checker& c : transient)
                Logging::installLogCallback(&Checker::callback, &c);
            for (Checker& c : transient)
                Logging::removeLogCallback(&Checker::callback, &c);
        }
        for (Checker& c : transient)
            EXPECT_FALSE(c.bad.load());
    });
    for (std::thread& t : threads)
        t.join();
    stop.store(true);
    churn.join();
    Logging::removeLogCallback(&Checker::callback, &steady);
    EXPECT_EQ(steady.count, long(loggers) * perLogger);
    EXPECT_FALSE(steady.bad.load());
}

} // namespace
