#include "orchelin/HeadlessConsole.h"

#include "archive/project/ArchiveProject.h"
#include "orchelin/BrevixApp.h"
#include "orchelin/BrevixGUI.h"
#include "orchelin/BrevixWindow.h"
#include "playback/DmxRecordingFolder.h"
#include "programming/presets/TimelineBuilder.h"
#include "widgets/BrevixViewTabBar.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSocketNotifier>

#include <unistd.h>

HeadlessConsole::HeadlessConsole(BrevixApp* app)
    : QObject(app)
    , m_app(app)
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readInput(); });
    NimbetApp::log(QStringLiteral("Reading File commands from standard input"));
}

void HeadlessConsole::readInput()
{
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        // The end of the input (or an error): no more commands.
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, got);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty() && !run(line))
            NimbetApp::log(QStringLiteral("Command %1: unknown").arg(line));
    }
}

bool HeadlessConsole::run(const QString& line)
{
    const qsizetype space = line.indexOf(u' ');
    const QString name = space < 0 ? line : line.left(space);
    // Relative paths are taken from the folder the program was started in.
    const QString argument =
        space < 0 ? QString() : QDir(m_app->startFolder()).absoluteFilePath(line.mid(space + 1).trimmed());
    auto report = [&](bool ok) {
        NimbetApp::log(QStringLiteral("Command %1: %2").arg(name, ok ? QStringLiteral("ok") : QStringLiteral("failed")));
    };
    if (name == QLatin1String("new")) {
        report(m_app->newProject());
    } else if (name == QLatin1String("open")) {
        report(m_app->openProjectFile(argument));
    } else if (name == QLatin1String("save")) {
        if (!argument.isEmpty())
            m_app->queueFileDialogAnswer(argument);
        report(m_app->saveProject());
    } else if (name == QLatin1String("saveas")) {
        m_app->queueFileDialogAnswer(argument);
        const QString before = m_app->projectFilePath();
        m_app->saveProjectAsNew();
        report(m_app->projectFilePath() != before || before == argument);
    } else if (name == QLatin1String("archive")) {
        m_app->queueFileDialogAnswer(argument);
        m_app->archiveProject();
        report(QFileInfo::exists(argument));
    } else if (name == QLatin1String("close")) {
        report(m_app->requestCloseProject());
    } else if (name == QLatin1String("quit")) {
        m_app->quitWithStatus(0);
    } else if (name == QLatin1String("name")) {
        NimbetApp::log(QStringLiteral("Display name: %1").arg(m_app->projectDisplayName()));
    } else if (name == QLatin1String("state")) {
        NimbetApp::log(QStringLiteral("State: project %1, modified %2, version %3, open %4")
                           .arg(m_app->projectFilePath().isEmpty() ? QStringLiteral("-") : m_app->projectFilePath())
                           .arg(int(m_app->isProjectModified()))
                           .arg(m_app->projectVersion().toString())
                           .arg(int(m_app->isProjectOpen())));
    } else if (name == QLatin1String("folders")) {
        // Where the services keep the open project's files: all inside its working folder.
        NimbetApp::log(QStringLiteral("Folders: project %1, frame arrays %2, recordings %3")
                           .arg(m_app->projectFolderPath(), TimelineBuilder::frameArrayFolder(), dmxRecordingFolder()));
    } else if (name == QLatin1String("windows")) {
        logWindows();
    } else {
        return false;
    }
    return true;
}

void HeadlessConsole::logWindows()
{
    BrevixGUI* gui = BrevixGUI::instance();
    if (!gui) {
        NimbetApp::log(QStringLiteral("Windows: none"));
        return;
    }
    for (const BrevixGUI::WindowRecord* r : gui->records()) {
        QStringList visible;
        for (int mode = 0; mode < BrevixViewTabBar::ModeCount; ++mode)
            if (r->tabBar->isTabVisible(mode))
                visible << BrevixViewTabBar::modeName(mode);
        NimbetApp::log(QStringLiteral("Window %1: \"%2\", mode %3, tabs %4, %5x%6")
                           .arg(r->name, r->window->windowTitle().remove(QStringLiteral("[*]")))
                           .arg(r->mode)
                           .arg(visible.join(u','))
                           .arg(r->window->width())
                           .arg(r->window->height()));
    }
}
