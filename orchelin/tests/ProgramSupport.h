#pragma once
// Runs the built program Orchelin offscreen as a child process, with its settings, data and
// documents in a private temporary home, and collects its log (standard error).

#include "nimbet_core/SoftwareVersion.h"
#include "testsupport/TempDir.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStringList>

#include <memory>

namespace ProgramTest {

// Long enough for a sanitised build on a busy machine; the tests wait on the process's own
// events, never on the clock.
constexpr int Patience = 180000;

class Home {
public:
    Home();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }
    QString write(const QString& relative, const QByteArray& contents) const { return m_dir.write(relative, contents); }
    // The settings file of the program (native format: an ini file under the config folder).
    QString settingsFile() const;
    // Writes a key of the running version's group.
    void setSetting(const QString& key, const QVariant& value) const;
    QProcessEnvironment environment() const;
    // The root of the working folders.
    QString projectsFolder() const;

private:
    TestSupport::TempDir m_dir;
};

struct Result {
    int exitCode = -1;
    bool crashed = false;
    QString log;
    bool finished = false;
    // Index of the first line containing the text, -1 when none.
    int lineOf(const QString& text) const;
    bool contains(const QString& text) const { return log.contains(text); }
};

// A running program.
class Program {
public:
    Program(const Home& home, const QStringList& arguments, const QString& workingFolder = QString());
    ~Program();
    // Waits until the log holds the text; false when the program ended first.
    bool waitFor(const QString& text);
    void send(const QString& line);
    void closeInput();
    void terminate(int signal);
    Result finish();
    const QString& log() const { return m_log; }

private:
    void collect();
    std::unique_ptr<QProcess> m_process;
    QString m_log;
};

// Runs the program to its end, with the lines given on its standard input (then closed).
Result run(const Home& home, const QStringList& arguments, const QStringList& input = {},
           const QString& workingFolder = QString());

// The program's own version group in its settings.
QString versionGroup();

// Writes a project file (the sample writer of the program) and fails the test when it cannot.
void writeProject(const QString& path, quint16 streamVersion = 0, int timelines = 1);
// The same with fixtures and DMX universes on the controller of the given id.
void writeProjectWithUniverses(const QString& path, int fixtures, int dmxUniverses, quint32 controllerId);

} // namespace ProgramTest
