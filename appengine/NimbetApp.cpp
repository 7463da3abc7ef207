#include "appengine/NimbetApp.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/RecentFiles.h"
#include "nimbet_core/VersionedSettings.h"
#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"
#include "archive/project/ArchiveProject.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_widgets/RememberedFileDialog.h"
#include "nimbet_widgets/ToolTips.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QFileOpenEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <array>
#include <utility>

namespace {

QString trObject(const char* text) { return QCoreApplication::translate("QObject", text); }

enum ActionIndex { New, Open, SaveA, SaveAsNewA, ArchiveA, Close, Quit, Preferences, About, Help, ActionCount };
std::array<QAction*, ActionCount> gActions{};

const QString& emptyText()
{
    static const QString empty;
    return empty;
}

QString buttonName(QMessageBox::StandardButton button, const QString& acceptText)
{
    switch (button) {
    case QMessageBox::Save: return QStringLiteral("Save");
    case QMessageBox::Discard: return QStringLiteral("Discard");
    case QMessageBox::Cancel: return QStringLiteral("Cancel");
    case QMessageBox::Ignore: return QStringLiteral("Ignore");
    case QMessageBox::Yes: return acceptText.isEmpty() ? QStringLiteral("Yes") : acceptText;
    case QMessageBox::No: return QStringLiteral("No");
    case QMessageBox::Ok: return QStringLiteral("OK");
    default: return QString::number(int(button));
    }
}

// Ends a stage of a progress handler on every way out.
class StageGuard {
public:
    explicit StageGuard(ProgressHandler& progress) : m_progress(progress) {}
    ~StageGuard()
    {
        if (m_open)
            m_progress.endStage();
    }
    void end()
    {
        if (m_open)
            m_progress.endStage();
        m_open = false;
    }

private:
    ProgressHandler& m_progress;
    bool m_open = true;
};

} // namespace

// ---- Events

QEvent::Type FileOpenedEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

QEvent::Type RunOnMainEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

void RunOnMainEvent::run()
{
    try {
        if (m_callable)
            m_callable();
        if (m_promise)
            m_promise->set_value();
    } catch (...) {
        if (m_promise)
            m_promise->set_exception(std::current_exception());
    }
}

void AppMessageHandler::handleStringMessage(const QString& detail)
{
    if (NimbetApp::isInteractive())
        MessageBoxMessageHandler::handleStringMessage(detail);
    else if (NimbetApp* app = NimbetApp::instance())
        app->tell(title(), text(), detail);
}

// ---- Construction

NimbetApp::NimbetApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    QDir::setSearchPaths(QStringLiteral("nimbet"), {QStringLiteral(":/")});

    ArchiveCommand::editCommittedHandler() = [this] { markModified(true); };
    ArchiveCommand::archiveErrorHandler() = [this](const QString& description, const Archive::archive_exception& e) {
        showArchiveError(tr("Edit error"), tr("An internal error occurred when editing via %1").arg(description), e);
    };
    ArchiveCommand::unknownErrorHandler() = [this](const QString& description) {
        const QString title = trObject("Edit error");
        const QString text = trObject("An unknown error occurred when editing via:");
        tell(title, text, description);
    };

    // The database calls this on whatever thread edited it.
    m_databaseCallbacks.committed = [this](int) {
        if (!m_holdsProject.load())
            return;
        if (QThread::currentThread() == thread())
            onArchiveEdit();
        else
            QMetaObject::invokeMethod(this, "onArchiveEdit", Qt::QueuedConnection);
    };

    auto make = [this](ActionIndex index, QKeySequence::StandardKey key, bool enabled) {
        auto* action = new QAction(this);
        if (key != QKeySequence::UnknownKey)
            action->setShortcut(key);
        action->setEnabled(enabled);
        gActions[index] = action;
        return action;
    };
    make(New, QKeySequence::New, true)->setShortcutContext(Qt::WindowShortcut);
    make(Open, QKeySequence::Open, true);
    make(SaveA, QKeySequence::Save, false);
    make(SaveAsNewA, QKeySequence::SaveAs, false);
    make(ArchiveA, QKeySequence::UnknownKey, false);
    make(Close, QKeySequence::Close, false);
    make(Quit, QKeySequence::Quit, true)->setMenuRole(QAction::QuitRole);
    make(Preferences, QKeySequence::Preferences, true)->setMenuRole(QAction::PreferencesRole);
    make(About, QKeySequence::UnknownKey, true)->setMenuRole(QAction::AboutRole);
    make(Help, QKeySequence::HelpContents, true);
    connect(gActions[New], &QAction::triggered, this, [this] { newProject(); });
    connect(gActions[Open], &QAction::triggered, this, [this] { openProjectDialog(); });
    connect(gActions[SaveA], &QAction::triggered, this, [this] { saveProject(); });
    connect(gActions[SaveAsNewA], &QAction::triggered, this, [this] { saveProjectAsNew(); });
    connect(gActions[ArchiveA], &QAction::triggered, this, [this] { archiveProject(); });
    connect(gActions[Close], &QAction::triggered, this, [this] { requestCloseProject(); });
    connect(gActions[Quit], &QAction::triggered, this, [this] { quit(); });
    retranslateActions();
}

NimbetApp::~NimbetApp()
{
    ArchiveCommand::editCommittedHandler() = nullptr;
    ArchiveCommand::archiveErrorHandler() = nullptr;
    ArchiveCommand::unknownErrorHandler() = nullptr;
    while (m_busyLock.isScopeLocked())
        m_busyLock.unlock();
    clearTransponders();
    if (m_project) {
        const int id = m_project->databaseId();
        m_holdsProject.store(false);
        m_project.reset();
        if (id != -1 && Archive::databaseExists(id)) {
            Archive::deleteDatabase(id);
            Archive::setCurrentDatabase(-1);
        }
    }
    gActions.fill(nullptr);
}

QAction* NimbetApp::newAction() { return gActions[New]; }
QAction* NimbetApp::openAction() { return gActions[Open]; }
QAction* NimbetApp::saveAction() { return gActions[SaveA]; }
QAction* NimbetApp::saveAsNewAction() { return gActions[SaveAsNewA]; }
QAction* NimbetApp::archiveAction() { return gActions[ArchiveA]; }
QAction* NimbetApp::closeAction() { return gActions[Close]; }
QAction* NimbetApp::quitAction() { return gActions[Quit]; }
QAction* NimbetApp::preferencesAction() { return gActions[Preferences]; }
QAction* NimbetApp::aboutAction() { return gActions[About]; }
QAction* NimbetApp::helpAction() { return gActions[Help]; }

void NimbetApp::setActionText(QAction* action, const QString& text)
{
    action->setText(text);
    action->setToolTip(QString());
    setToolTipWithShortcut(action, QKeySequence(), QString());
}

void NimbetApp::retranslateActions()
{
    for (int i = New; i <= Close; ++i)
        setActionText(gActions[i], projectText(i));
    setActionText(gActions[Quit], tr("Exit"));
    setActionText(gActions[Preferences], tr("Preferences..."));
    setActionText(gActions[Help], tr("Help"));
    gActions[About]->setText(projectText(28));
}

void NimbetApp::initialise(ProgressHandler& progress)
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    m_recentFiles = new PersistentRecentFiles(QStringLiteral("File/RecentFile"), 5, this);
    m_recentFiles->load();
    connect(m_recentFiles, &RecentFiles::triggered, this, [this](const QString& path) { openProjectFile(path); });
    initialiseApplication(progress);
    m_initialised = true;
}

// ---- Texts

QString NimbetApp::projectText(int id) const
{
    switch (id) {
    case 0: return tr("New Project...");
    case 1: return tr("Open Project...");
    case 2: return tr("Save Project");
    case 3: return tr("Save Project As New...");
    case 4: return tr("Archive Project");
    case 5: return tr("Close Project");
    case 6: return tr("Choose a project to open");
    case 7: return applicationName() + QStringLiteral(" projects");
    case 8: return tr("New project");
    case 9: return tr("Open project");
    case 10: return tr("Failed to create the project");
    case 11: return tr("Failed to open the project");
    case 12: return tr("Cannot open the project");
    case 13: return tr("The project %2 was saved in a newer version of %1.").arg(applicationName(), QStringLiteral("%2"));
    case 14: return tr("There was an error detected while validating the project.");
    case 15: return tr("An error occurred while opening the project.");
    case 16: return tr("Closing previous project...");
    case 17: return tr("Choose a location for the project");
    case 18: return tr("Failed to save project");
    case 19: return tr("There was an error when saving the project.");
    case 20: return tr("Choose a location for the archive");
    case 21: return tr("Project archives");
    case 22: return tr("Project is modified");
    case 23: return tr("The project is modified. Do you want to save changes?");
    case 24: return tr("Revert project");
    case 25: return tr("The project, %1, is already open. Do you want to lose any changes and revert to the saved version?");
    case 26: return tr("The project %1 was last saved in an old software version (%2).");
    case 27: return tr("Saving project data...");
    case 28: return tr("About");
    default: return QStringLiteral("???");
    }
}

// ---- Accessors

bool NimbetApp::isProjectOpen() const { return m_project && m_project->databaseId() != -1; }

const QString& NimbetApp::projectFilePath() const { return m_project ? m_project->filePath() : emptyText(); }

QString NimbetApp::projectFolderPath() const { return m_project ? m_project->folderPath() : QString(); }

SoftwareVersion NimbetApp::projectVersion() const { return m_project ? m_projectVersion : SoftwareVersion(); }

bool NimbetApp::isProjectModified() const { return m_project && m_project->isModified(); }

RecentFiles* NimbetApp::recentFiles() const { return m_recentFiles; }

QString NimbetApp::resourcePath(const QString& name)
{
    const QString app = QCoreApplication::applicationDirPath();
    const QString bundled = app + QStringLiteral("/../Resources/") + name;
    if (QFileInfo::exists(bundled))
        return bundled;
    const QString development = app + QStringLiteral("/../../../../") + name;
    if (QFileInfo::exists(development))
        return development;
    return QString();
}

// ---- Questions and messages

bool NimbetApp::isInteractive()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void NimbetApp::log(const QString& text) { Logging::_gLog(130, text); }

QMessageBox::StandardButton NimbetApp::ask(const QString& title, const QString& text, const QString& informative,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton safeAnswer, const QString& acceptText)
{
    if (!isInteractive()) {
        log(QStringLiteral("Question \"%1\": %2 %3 -> %4 (no display)")
                .arg(title, text, informative, buttonName(safeAnswer, acceptText)));
        return safeAnswer;
    }
    QMessageBox box(QMessageBox::Question, title, text, buttons, activeWindow());
    box.setInformativeText(informative);
    QPushButton* accept = nullptr;
    if (!acceptText.isEmpty())
        accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    const int result = box.exec();
    if (accept && box.clickedButton() == accept)
        return QMessageBox::Yes;
    return QMessageBox::StandardButton(result);
}

void NimbetApp::tell(const QString& title, const QString& text, const QString& informative)
{
    if (!isInteractive()) {
        log(QStringLiteral("Message \"%1\": %2%3").arg(title, text, informative.isEmpty() ? QString() : QStringLiteral(" ") + informative));
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, activeWindow());
    box.setInformativeText(informative);
    box.exec();
}

void NimbetApp::showArchiveError(const QString& title, const QString& text, const Archive::archive_exception& e)
{
    auto id = [](quint32 value) { return value == 0xFFFFFFFFu ? tr("INVALID") : QString::number(value); };
    const QString informative = Archive::errorText(e.code()) + u'\n' +
                                tr("Database %1 Array %2 Object %3")
                                    .arg(id(quint32(e.databaseId())), id(e.arrayId()), id(e.objectId()));
    tell(title, text, informative);
}

QString NimbetApp::chooseSaveFile(const QString& caption, const QString& filterName, const QString& extension,
                                  const QString& proposedName, const QString& memoryKey, int* status)
{
    auto answer = [&](QString path, int code) {
        if (status)
            *status = code;
        return path;
    };
    QString path;
    if (!isInteractive()) {
        if (m_fileAnswers.isEmpty()) {
            log(QStringLiteral("File dialog \"%1\": cancelled (no display)").arg(caption));
            return answer(QString(), 2);
        }
        path = m_fileAnswers.takeFirst();
        log(QStringLiteral("File dialog \"%1\": %2").arg(caption, path));
    } else {
        const FileDialogMemory memory{memoryKey, QStandardPaths::DocumentsLocation, QString()};
        int code = SaveFileCancelled;
        path = getSaveFileNameRemembered(activeWindow(), caption, filterName, extension, proposedName, memory,
                                         SaveAskOverwrite | SaveReplaceExisting, &code);
        return answer(path, code);
    }
    path = QFileInfo(path).absoluteFilePath();
    if (!extension.isEmpty() && !path.endsWith(QStringLiteral(".") + extension, Qt::CaseInsensitive)) {
        path += QStringLiteral(".") + extension;
        if (QFileInfo::exists(path) &&
            ask(tr("Overwrite"), tr("%1 already exists.").arg(QDir::toNativeSeparators(path)), QString(),
                QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Save)
            return answer(QString(), 1);
    }
    if (!memoryKey.isEmpty())
        VersionedSettings::instance()->setValue(memoryKey, QFileInfo(path).absolutePath());
    return answer(path, 0);
}

QString NimbetApp::chooseOpenFile(const QString& caption, const QString& filter, const QString& memoryKey)
{
    if (!isInteractive()) {
        if (m_fileAnswers.isEmpty()) {
            log(QStringLiteral("File dialog \"%1\": cancelled (no display)").arg(caption));
            return QString();
        }
        const QString path = QFileInfo(m_fileAnswers.takeFirst()).absoluteFilePath();
        log(QStringLiteral("File dialog \"%1\": %2").arg(caption, path));
        return path;
    }
    const FileDialogMemory memory{memoryKey, QStandardPaths::DocumentsLocation, QString()};
    return getOpenFileNameRemembered(activeWindow(), memory, QString(), caption, filter);
}

// ---- Default hooks

std::unique_ptr<ProgressHandler> NimbetApp::createProgressHandler()
{
    return std::make_unique<ProgressHandler>(nullptr, nullptr, nullptr);
}

QString NimbetApp::archiveSuffix() const { return QStringLiteral("archive"); }
void NimbetApp::initialiseApplication(ProgressHandler&) {}

std::unique_ptr<ArchiveProjectInitialiser> NimbetApp::createProjectInitialiser()
{
    return std::make_unique<ArchiveProjectInitialiser>();
}

bool NimbetApp::reportOpenFailure(const Archive::DatabaseLoadRequest&, const Archive::archive_exception&, MessageHandler&)
{
    return false;
}

unsigned NimbetApp::numBackupsToKeep() const { return 0; }

QString NimbetApp::chooseProjectToOpen()
{
    return chooseOpenFile(projectText(6), QStringLiteral("%1 (*.%2)").arg(projectText(7), projectFileExtension()),
                          QStringLiteral("File/LastProject"));
}

QString NimbetApp::defaultSaveAsPath() const { return projectFilePath(); }
void NimbetApp::attachDatabaseToFolder(const QString&, const QUuid&, int) {}
int NimbetApp::createArchiveDatabase(const QString&, const QUuid&, MessageHandler&) { return -1; }
void NimbetApp::prepareDatabase(int) {}
void NimbetApp::initialiseNewProject(int, ArchiveProjectInitialiser&) {}
int NimbetApp::fixUpLoadedProject(ArchiveProject&, quint16, ProgressHandler&, MessageHandler&) { return 0; }
void NimbetApp::aboutToSaveAs(ProgressHandler&) {}
void NimbetApp::saveAsFinished(bool) {}
void NimbetApp::aboutToArchive(ProgressHandler&) {}
void NimbetApp::archiveFinished(bool) {}
void NimbetApp::aboutToReplaceProject() {}
void NimbetApp::projectReplaced() {}
bool NimbetApp::commitProject(CommitType, const QString&, ArchiveProject&, MessageHandler&) const { return true; }
void NimbetApp::projectSwitched(const QString&, const QUuid&) {}
bool NimbetApp::initialiseProject(int, ProgressHandler&) { return false; }
void NimbetApp::closeProject(int, ProgressHandler&) {}
void NimbetApp::databaseChanged(int) {}
void NimbetApp::setProjectModified(bool) {}
QString NimbetApp::relaunchArguments() const { return QString(); }
void NimbetApp::onArchiveEdit() {}

// ---- Small operations

void NimbetApp::markModified(bool modified)
{
    if (m_project)
        m_project->setModified(modified);
    saveAction()->setEnabled(modified);
    setProjectModified(modified);
    emit projectModifiedChanged(modified);
}

void NimbetApp::setModified(bool modified) { markModified(modified); }

void NimbetApp::setProjectVersion(const SoftwareVersion& version)
{
    if (!m_project || version == m_projectVersion)
        return;
    m_projectVersion = version;
    emit projectVersionChanged(version);
}

void NimbetApp::announceProjectPath(const QString& path)
{
    if (m_recentFiles)
        m_recentFiles->add(path);
    emit projectPathChanged(path);
}

void NimbetApp::setProjectActionsEnabled(int databaseId)
{
    const bool open = databaseId != -1;
    saveAsNewAction()->setEnabled(open);
    archiveAction()->setEnabled(open);
    closeAction()->setEnabled(open);
    databaseChanged(databaseId);
}

void NimbetApp::clearTransponders()
{
    m_arrayTransponders.clear();
    m_objectTransponders.clear();
}

bool NimbetApp::commitForSave(CommitType type, const QString& path, ArchiveProject& project, MessageHandler& handler)
{
    if (!commitProject(type, path, project, handler))
        return false;
    Archive::saveDatabase(project.databaseId(), 0);
    return true;
}

void NimbetApp::runCloseHooks()
{
    if (m_project)
        closeProject(m_project->databaseId(), *createProgressHandler());
    projectSwitched(QString(), QUuid());
}

void NimbetApp::connectTransponders()
{
    for (const TransponderRegistration& r : transponderRegistrations()) {
        if (r.objectId == -1) {
            auto transponder = std::make_unique<Archive::ArrayTransponder>(r.arrayId, 0);
            if (r.slot)
                connect(transponder.get(), SIGNAL(arrayChanged(const Archive::ArrayChangeSignal&)), this, r.slot);
            else if (r.arrayHandler)
                transponder->callback = r.arrayHandler;
            m_arrayTransponders[r.arrayId] = std::move(transponder);
        } else {
            auto transponder = std::make_unique<Archive::ObjectTransponder>(r.arrayId, quint32(r.objectId), 0);
            if (r.slot)
                connect(transponder.get(), SIGNAL(objectChanged(const Archive::ObjectChangeSignal&)), this, r.slot);
            else if (r.objectHandler)
                transponder->callback = r.objectHandler;
            m_objectTransponders[{0u, r.arrayId, quint32(r.objectId)}] = std::move(transponder);
        }
    }
}

// ---- Events

bool NimbetApp::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent*>(e)->file();
        if (!m_initialised)
            postEvent(this, new FileOpenedEvent(path), Qt::NormalEventPriority);
        else if (isProjectOpen())
            startSecondInstance(path);
        else
            openProjectFile(path);
        return true;
    }
    if (e->type() == RunOnMainEvent::type()) {
        // The waiting sender is released whatever the callable does.
        static_cast<RunOnMainEvent*>(e)->run();
        return true;
    }
    if (e->type() == FileOpenedEvent::type()) {
        const QString path = static_cast<FileOpenedEvent*>(e)->path();
        if (!path.isEmpty()) {
            const bool opened = openProject(path, nullptr, *createProgressHandler());
            if (!opened && !isProjectOpen())
                setProjectActionsEnabled(-1);
        }
        return true;
    }
    return QApplication::event(e);
}

void NimbetApp::startSecondInstance(const QString& path)
{
    // A second instance of this program for the file; the open project stays as it is.
    QStringList arguments = relaunchArguments().split(u' ');
    if (relaunchArguments().isEmpty())
        arguments.clear();
    arguments << QStringLiteral("--") << path;
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

// ---- File commands

bool NimbetApp::maybeSaveChanges()
{
    if (!m_project || m_project->databaseId() == -1 || !m_project->isModified())
        return true;
    // Without a display nobody can answer; discarding leaves the saved file as it is.
    switch (ask(projectText(22), projectText(23), QString(), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                QMessageBox::Discard)) {
    case QMessageBox::Save: return saveProject();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

bool NimbetApp::newProject()
{
    if (m_busyLock.isScopeLocked())
        return false;
    ScopeLock busy(m_busyLock);
    if (!maybeSaveChanges())
        return false;
    std::unique_ptr<ArchiveProjectInitialiser> initialiser = createProjectInitialiser();
    if (!initialiser)
        return false;
    const bool opened = openProject(QString(), initialiser.get(), *createProgressHandler());
    if (opened)
        markModified(true);
    return opened;
}

bool NimbetApp::openProjectDialog()
{
    if (m_busyLock.isScopeLocked())
        return false;
    ScopeLock busy(m_busyLock);
    if (!maybeSaveChanges())
        return false;
    const QString path = chooseProjectToOpen();
    if (path.isEmpty() || checkReopen(path, true) == ReopenCancelled)
        return false;
    return openProject(path, nullptr, *createProgressHandler());
}

bool NimbetApp::openProjectFile(const QString& path)
{
    if (m_busyLock.isScopeLocked())
        return false;
    ScopeLock busy(m_busyLock);
    if (checkReopen(path, false) == ReopenCancelled || !maybeSaveChanges())
        return false;
    return openProject(path, nullptr, *createProgressHandler());
}

int NimbetApp::checkReopen(const QString& path, bool fromDialog)
{
    if (!isProjectOpen() || m_project->filePath() != path)
        return ReopenOtherFile;
    if (!fromDialog &&
        ask(projectText(24), projectText(25).arg(path), QString(), QMessageBox::Cancel, QMessageBox::Cancel,
            trObject("Lose Changes")) != QMessageBox::Yes)
        return ReopenCancelled;
    closeCurrentProject(*createProgressHandler());
    setProjectActionsEnabled(-1);
    return ReopenClosed;
}

void NimbetApp::openDeferredFiles()
{
    const QStringList paths = std::exchange(m_deferredOpens, {});
    for (const QString& path : paths)
        postEvent(this, new FileOpenedEvent(path), Qt::NormalEventPriority);
}

bool NimbetApp::openProject(const QString& givenPath, ArchiveProjectInitialiser* initialiser, ProgressHandler& progress)
{
    if (m_opening) {
        // Asked from a nested event loop of this open (a question box): opened afterwards.
        if (!givenPath.isEmpty())
            m_deferredOpens.append(givenPath);
        return false;
    }
    m_opening = true;
    struct Reset {
        NimbetApp* app;
        ~Reset()
        {
            app->m_opening = false;
            if (!app->m_deferredOpens.isEmpty())
                app->openDeferredFiles();
        }
    } reset{this};

    const bool isNew = initialiser != nullptr;
    const QString path = isNew || givenPath.isEmpty() ? givenPath : QFileInfo(givenPath).absoluteFilePath();
    const QString title = isNew ? projectText(8) : projectText(9);
    if (isNew)
        progress.beginStage(std::vector<uint64_t>{2, 4, 1, 1}, 1000);
    else
        progress.beginStage(std::vector<uint64_t>{1, 2, 4, 1, 1}, 1000);
    StageGuard stage(progress);
    progress.setTitle(title);
    progress.setDetail(QString());

    std::unique_ptr<ArchiveProject> project = createProject(!isNew);
    if (isNew) {
        if (!project->createFolder(initialiser->uuid, QString(), &progress)) {
            tell(title, projectText(10), project->errorString());
            return false;
        }
    } else {
        progress.setDetail(tr("Expanding file..."));
        const int expanded = project->expand(path, &progress);
        if (expanded == WorkingFolder::ExpandFailed) {
            tell(title, projectText(11), project->errorString());
            return false;
        }
        if (expanded == WorkingFolder::LockDeclined) {
            log(QStringLiteral("Open of %1 abandoned: its working folder is locked by another instance").arg(path));
            return false;
        }
        progress.advance(1);
    }

    AppMessageHandler handler(title, QString());
    Archive::DatabaseLoadRequest request = databaseDescriptor(project->folderPath(), !isNew);
    project->prepareLoad(request, isNew);
    request.callbacks = &m_databaseCallbacks;
    request.progress = &progress;
    const int previousCurrent = Archive::currentDatabaseId();
    const int previousProject = m_project ? m_project->databaseId() : -1;

    int newId = -1;
    auto discard = [&] {
        if (newId != -1 && Archive::databaseExists(newId))
            Archive::deleteDatabase(newId);
        newId = -1;
        if (previousCurrent == -1)
            Archive::setCurrentDatabase(-1);
    };

    try {
        progress.setDetail(tr("Opening database..."));
        newId = createProjectDatabase();
        project->setDatabaseId(newId);
        project->setModified(false);
        Archive::loadDatabase(request, newId);
    } catch (const Archive::archive_exception& e) {
        if (isNew) {
            showArchiveError(title, projectText(10), e);
        } else {
            const QString text = projectText(11) + QStringLiteral(": ") + path;
            AppMessageHandler failure(title, text);
            if (!reportOpenFailure(request, e, failure))
                showArchiveError(title, text, e);
            if (m_recentFiles)
                m_recentFiles->remove(path);
        }
        discard();
        return false;
    } catch (const version_exception&) {
        tell(projectText(12), projectText(13).arg(path),
             tr("You must use version %1 or later to open it.").arg(projectVersionFromHeader(request).toString()));
        if (m_recentFiles)
            m_recentFiles->remove(path);
        discard();
        return false;
    } catch (const std::exception& e) {
        // Anything else a damaged file can cause: the same report as an archive error.
        tell(title, isNew ? projectText(10) : projectText(11) + QStringLiteral(": ") + path,
             QString::fromLocal8Bit(e.what()));
        discard();
        return false;
    }

    bool upgraded = false;
    // The stored format of an empty database (no array stored) is no older format.
    const quint16 stored = request.versionFound == 0 ? archiveFormatVersion() : request.versionFound;
    try {
        if (isNew) {
            Archive::setDatabaseUuid(initialiser->uuid, newId);
            project->setUuid(initialiser->uuid);
        } else {
            project->setUuid(Archive::databaseUuid(newId));
        }
    } catch (const Archive::archive_exception& e) {
        showArchiveError(title, isNew ? projectText(10) : projectText(11), e);
        discard();
        return false;
    }
    const SoftwareVersion fileVersion = isNew ? SoftwareVersion::currentVersion() : projectVersionFromHeader(request);
    if (!isNew && stored != archiveFormatVersion()) {
        upgraded = true;
        if (!offerBackupBeforeUpgrade(path, fileVersion)) {
            discard();
            return false;
        }
    }

    progress.advance(1);
    handler = AppMessageHandler(title, projectText(14));
    const int prepared = prepareLoadedProject(*project, stored, progress, handler, initialiser);
    if (prepared != 0) {
        if (!isNew && prepared == 1 && m_recentFiles)
            m_recentFiles->remove(path);
        discard();
        return false;
    }

    progress.advance(1);
    if (m_project) {
        progress.setTitle(projectText(16));
        progress.setDetail(QString());
        progress.setMessagesSuspended(true);
        closeCurrentProject(progress);
        progress.setMessagesSuspended(false);
    }

    m_project = std::move(project);
    m_holdsProject.store(true);
    m_projectVersion = fileVersion;
    if (!path.isEmpty() && m_recentFiles)
        m_recentFiles->add(path);
    emit projectPathChanged(path);
    emit projectVersionChanged(m_projectVersion);
    progress.advance(1);

    bool modified = false;
    const int activated = activateOpenedProject(newId, progress);
    if (activated == 2) {
        modified = true;
    } else if (activated == 1) {
        modified = upgraded;
    } else {
        // What the failed activation brought up goes before its database.
        clearTransponders();
        try {
            closeProject(newId, progress);
        } catch (const std::exception&) {
        }
        discard();
        m_holdsProject.store(false);
        m_project.reset();
    }

    stage.end();
    const int nowId = m_project ? m_project->databaseId() : -1;
    if (nowId != previousProject)
        setProjectActionsEnabled(nowId);
    markModified(modified && m_project);
    return m_project != nullptr;
}

int NimbetApp::prepareLoadedProject(ArchiveProject& project, quint16 storedFormatVersion, ProgressHandler& progress,
                                    MessageHandler& handler, ArchiveProjectInitialiser* initialiser)
{
    try {
        Archive::EditTransaction transaction(project.databaseId());
        prepareDatabase(project.databaseId());
        if (initialiser)
            initialiseNewProject(project.databaseId(), *initialiser);
        const int r = fixUpLoadedProject(project, storedFormatVersion, progress, handler);
        if (r == 0)
            transaction.commit();
        return r;
    } catch (const std::exception& e) {
        // The load transaction rolled back: the project is not opened.
        handler.handleStringMessage(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

int NimbetApp::activateOpenedProject(int databaseId, ProgressHandler& progress)
{
    try {
        Archive::setCurrentDatabase(databaseId);
        projectSwitched(m_project->folderPath(), Archive::databaseUuid(0));
        const bool changed = initialiseProject(m_project->databaseId(), progress);
        connectTransponders();
        return changed ? 2 : 1;
    } catch (const Archive::archive_exception& e) {
        showArchiveError(tr("Error"), projectText(15), e);
        return 0;
    } catch (const std::exception& e) {
        // Never through the event loop: the activation failed and no project stays open.
        tell(tr("Error"), projectText(15), QString::fromLocal8Bit(e.what()));
        return 0;
    }
}

void NimbetApp::closeCurrentProject(ProgressHandler& progress)
{
    clearTransponders();
    if (!m_project)
        return;
    const int id = m_project->databaseId();
    closeProject(id, progress);
    projectSwitched(QString(), QUuid());
    if (id != -1 && Archive::databaseExists(id))
        Archive::deleteDatabase(id);
    Archive::setCurrentDatabase(-1);
    m_holdsProject.store(false);
    m_project.reset();
    m_projectVersion = SoftwareVersion();
    saveAction()->setEnabled(false);
    setProjectModified(false);
    emit projectModifiedChanged(false);
}

bool NimbetApp::requestCloseProject()
{
    if (isProjectOpen()) {
        if (!maybeSaveChanges())
            return false;
        std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->setTitle(projectText(5));
        progress->beginStage(1, 1000);
        closeCurrentProject(*progress);
        progress->endStage();
        setProjectActionsEnabled(-1);
    }
    return true;
}

bool NimbetApp::quit()
{
    const bool closed = requestCloseProject();
    if (closed)
        QCoreApplication::exit(0);
    return closed;
}

bool NimbetApp::saveProject()
{
    if (!m_project || m_project->databaseId() == -1)
        return true;
    QString path = m_project->filePath();
    if (path.isEmpty()) {
        path = chooseSaveFile(projectText(17), projectText(7), projectFileExtension(), QString(),
                              QStringLiteral("File/LastProject"));
        if (path.isEmpty())
            return false;
    } else {
        const unsigned keep = numBackupsToKeep();
        pruneBackups(path, keep);
        if (keep != 0)
            backUpProjectFile();
    }
    try {
        AppMessageHandler handler(projectText(2), projectText(19));
        if (!commitProject(CommitType::Save, path, *m_project, handler))
            return false;
        Archive::saveDatabase(m_project->databaseId(), 0);
        std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(1, 1000);
        const bool written = m_project->save(path, progress.get());
        progress->endStage();
        if (!written) {
            if (!m_project->errorString().isEmpty())
                handler.handleStringMessage(m_project->errorString());
            log(QStringLiteral("Save of %1 failed").arg(path));
            return false;
        }
        m_project->setFilePath(path);
        if (m_recentFiles)
            m_recentFiles->add(path);
        emit projectPathChanged(path);
        setProjectVersion(SoftwareVersion::currentVersion());
        markModified(false);
        emit saveOperationCompleted();
        log(QStringLiteral("Saved %1").arg(path));
        return true;
    } catch (const Archive::archive_exception& e) {
        showArchiveError(projectText(2), projectText(18), e);
        return false;
    }
}

void NimbetApp::saveProjectAsNew()
{
    if (!isProjectOpen())
        return;
    const QString path = chooseSaveFile(projectText(17), projectText(7), projectFileExtension(),
                                        QFileInfo(defaultSaveAsPath()).fileName(), QStringLiteral("File/LastProject"));
    if (path.isEmpty())
        return;
    try {
        std::unique_ptr<ArchiveProject> newProject = createProject(true);
        AppMessageHandler handler(projectText(3), projectText(19));
        std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(std::vector<uint64_t>{1, 4}, 1000);
        StageGuard stage(*progress);
        aboutToSaveAs(*progress);
        progress->advance(1);
        const bool ok = copyProjectTo(*newProject, path, false, *progress, handler);
        if (ok) {
            aboutToReplaceProject();
            m_project = std::move(newProject);
            projectReplaced();
        }
        saveAsFinished(ok);
        stage.end();
        if (!ok)
            return;
        if (m_recentFiles)
            m_recentFiles->add(path);
        emit projectPathChanged(path);
        setProjectVersion(SoftwareVersion::currentVersion());
        projectSwitched(m_project->folderPath(), m_project->uuid());
        markModified(false);
        emit saveOperationCompleted();
        log(QStringLiteral("Saved as %1").arg(path));
    } catch (const Archive::archive_exception& e) {
        showArchiveError(projectText(3), projectText(18), e);
    }
}

void NimbetApp::archiveProject()
{
    if (!isProjectOpen())
        return;
    const QString suffix = archiveSuffix();
    QString proposed;
    if (!m_project->filePath().isEmpty()) {
        proposed = QFileInfo(m_project->filePath()).completeBaseName();
        if (!proposed.endsWith(QStringLiteral(".") + suffix))
            proposed += QStringLiteral(".") + suffix;
    }
    proposed += QStringLiteral(".") + projectFileExtension();
    const QString path = chooseSaveFile(projectText(20), QString(), suffix + QStringLiteral(".") + projectFileExtension(), proposed,
                                        QStringLiteral("File/LastProject"));
    if (path.isEmpty())
        return;
    try {
        std::unique_ptr<ArchiveProject> newProject = createProject(false);
        AppMessageHandler handler(projectText(4), projectText(19));
        std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(std::vector<uint64_t>{1, 4}, 1000);
        StageGuard stage(*progress);
        aboutToArchive(*progress);
        progress->advance(1);
        const bool ok = copyProjectTo(*newProject, path, true, *progress, handler);
        archiveFinished(ok);
        log(ok ? QStringLiteral("Archived to %1").arg(path) : QStringLiteral("Archive to %1 failed").arg(path));
    } catch (const Archive::archive_exception& e) {
        showArchiveError(projectText(4), projectText(18), e);
    }
}

bool NimbetApp::copyProjectTo(ArchiveProject& newProject, const QString& path, bool archive, ProgressHandler& progress,
                              MessageHandler& handler)
{
    progress.setTitle(projectText(27));
    progress.beginStage(4, 1000);
    StageGuard stage(progress);
    const QUuid uuid = QUuid::createUuid();
    newProject.setUuid(uuid);
    if (!newProject.createFolder(uuid, path, &progress)) {
        if (!newProject.errorString().isEmpty())
            handler.handleStringMessage(newProject.errorString());
        return false;
    }
    progress.advance(1);
    if (!archive) {
        newProject.setDatabaseId(m_project->databaseId());
        newProject.setModified(false);
        attachDatabaseToFolder(newProject.folderPath(), uuid, m_project->databaseId());
    } else {
        const int id = createArchiveDatabase(newProject.folderPath(), uuid, handler);
        if (id == -1)
            return false;
        newProject.setDatabaseId(id);
    }
    progress.advance(1);
    newProject.setModified(true);
    bool ok = false;
    try {
        ok = commitProject(archive ? CommitType::Archive : CommitType::SaveAsNew, path, newProject, handler);
        if (ok)
            Archive::saveDatabase(newProject.databaseId(), 0);
    } catch (...) {
        if (archive) {
            Archive::deleteDatabase(newProject.databaseId());
            newProject.setDatabaseId(-1);
        }
        throw;
    }
    if (archive) {
        Archive::deleteDatabase(newProject.databaseId());
        newProject.setDatabaseId(-1);
    }
    if (!ok)
        return false;
    progress.advance(1);
    if (newProject.save(path, &progress)) {
        newProject.setFilePath(path);
        return true;
    }
    if (!newProject.errorString().isEmpty())
        handler.handleStringMessage(newProject.errorString());
    return false;
}

// ---- Backups

QString NimbetApp::backupFileName(const QString& path, const QDateTime& when)
{
    const QFileInfo info(path);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral("_bak_") +
           when.toString(QStringLiteral("yyyy-MM-dd")) + u'_' + when.toString(QStringLiteral("hh-mm-ss")) + u'.' +
           info.suffix();
}

bool NimbetApp::offerBackupBeforeUpgrade(const QString& path, const SoftwareVersion& storedVersion)
{
    const QString version = storedVersion.toString();
    const QFileInfo info(path);
    const QString proposed =
        info.completeBaseName() + QStringLiteral(".bck_") + version + u'.' + projectFileExtension();
    const QString title = tr("Save a backup");
    const QString informative = tr("Do you want to save a backup of the current file before making any changes?");
    if (!isInteractive()) {
        // Nobody can choose a place: the copy goes beside the file, never over an existing one.
        const QString target = info.absolutePath() + u'/' + proposed;
        const bool copied = QFileInfo::exists(target) || QFile::copy(path, target);
        log(QStringLiteral("Question \"%1\": %2 %3 -> %4 (no display)")
                .arg(title, projectText(26).arg(path, version), informative,
                     copied ? QStringLiteral("Save %1").arg(target) : QStringLiteral("Cancel (the copy failed)")));
        return copied;
    }
    QMessageBox box(QMessageBox::Question, title, projectText(26).arg(path, version),
                    QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel, activeWindow());
    box.setInformativeText(informative);
    const int answer = box.exec();
    if (answer == QMessageBox::Ignore)
        return true;
    if (answer != QMessageBox::Save)
        return false;
    while (true) {
        int status = 0;
        const QString target = chooseSaveFile(projectText(17), projectText(7), projectFileExtension(), proposed,
                                              QStringLiteral("File/LastProject"), &status);
        if (status == 2)
            return false;
        if (status == 0) {
            if (QFileInfo::exists(target) && QFileInfo(target).canonicalFilePath() != info.canonicalFilePath())
                QFile::remove(target);
            if (QFile::copy(path, target))
                return true;
        }
    }
}

void NimbetApp::pruneBackups(const QString& path, unsigned keep)
{
    if (!m_project)
        return;
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    const QDir folder = info.absoluteDir();
    // The suffix is matched literally: a dot or other pattern characters in it match only themselves.
    const QRegularExpression name(QStringLiteral("(.*)_bak(.*)\\.") + QRegularExpression::escape(suffix) +
                                  QStringLiteral("$"));
    static const QRegularExpression stamp(
        QStringLiteral("_([0-9]{4})-([0-9]{2})-([0-9]{2})_([0-9]{2})-([0-9]{2})-([0-9]{2})"));
    std::map<QDateTime, QString> recorded;
    unsigned count = 0;
    for (const QString& file : folder.entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Unsorted)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch() || m.captured(1) != base)
            continue;
        const QRegularExpressionMatch s = stamp.match(m.captured(2));
        if (!s.hasMatch())
            continue;
        const QDateTime when(QDate(s.captured(1).toInt(), s.captured(2).toInt(), s.captured(3).toInt()),
                             QTime(s.captured(4).toInt(), s.captured(5).toInt(), s.captured(6).toInt()));
        recorded[when] = file;
        ++count;
    }
    for (auto it = recorded.begin(); count >= keep && it != recorded.end(); ++it) {
        QFile::remove(folder.filePath(it->second));
        log(QStringLiteral("Removed backup %1").arg(folder.filePath(it->second)));
        --count;
        if (count < keep)
            break;
    }
}

void NimbetApp::backUpProjectFile()
{
    if (!m_project || m_project->filePath().isEmpty() || !QFileInfo::exists(m_project->filePath()))
        return;
    // A copy, not a move: when writing the new file fails, the previous file is still in place.
    const QString target = backupFileName(m_project->filePath(), QDateTime::currentDateTime());
    if (QFile::copy(m_project->filePath(), target))
        log(QStringLiteral("Backed up %1 as %2").arg(m_project->filePath(), target));
    else
        log(QStringLiteral("Backup of %1 as %2 failed").arg(m_project->filePath(), target));
}
