#include "appengine/upload/UploadManager.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "archive/project/ModelInterfaces.h"
#include "common/comms/NodeController.h"
#include "model/ProjectProperties.h"
#include "nimbet_core/ProductCatalogue.h"
#include "nimbet_core/ProgressHandler.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <chrono>

namespace {

ControllerProjectSaver& defaultSaver()
{
    static ControllerProjectSaver saver;
    return saver;
}

bool isTerminal(ProjectUploadStatus status)
{
    return status == ProjectUploadStatus::Failed || status == ProjectUploadStatus::Cancelled
           || status == ProjectUploadStatus::TimedOut || status == ProjectUploadStatus::Complete;
}

ProjectUploadStatus statusForResult(int result)
{
    switch (result) {
    case 0:
        return ProjectUploadStatus::Complete;
    case 1:
        return ProjectUploadStatus::TimedOut;
    case 5:
        return ProjectUploadStatus::Cancelled;
    default:
        return ProjectUploadStatus::Failed;
    }
}

// The number of the newest provenance entry of the open project; 0 when it has none.
qint32 newestProvenanceNumber()
{
    try {
        const Archive::ConstObjectPtr<ProjectProvenance> provenance(
            Archive::getObject(ProjectArrays::Misc, ProjectArrays::ProjectProvenanceObject));
        if (!provenance || provenance->revisions().empty())
            return 0;
        return qint32(provenance->revisions().rbegin()->first);
    } catch (const Archive::archive_exception&) {
        return 0;
    }
}

// Carries the row's key to the progress callback of a save job.
struct ProgressTarget {
    QObject* receiver;
    NodeKey key;
};

void postSaveProgress(uint64_t done, uint64_t total, void* data)
{
    const auto* target = static_cast<const ProgressTarget*>(data);
    QCoreApplication::postEvent(target->receiver,
                                new ProjectUploadSaveProjectProgressEvent(target->key, qint64(done), qint64(total)));
}

} // namespace

QEvent::Type ProjectUploadSaveProjectProgressEvent::type()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

QEvent::Type ProjectUploadSaveProjectCompleteEvent::type()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

void UploadManager::setDefaultProjectSaver(ControllerProjectSaver saver) { defaultSaver() = std::move(saver); }

UploadManager::UploadManager(NodeController* nodeController, ProjectUploadModel::CloudConnected cloudConnected,
                             RemoteSiteUploads* remoteSite, QObject* parent, ControllerProjectSaver saver)
    : QObject(parent)
    , m_nodeController(nodeController)
    , m_state(std::make_unique<ProjectUploadState>())
    , m_model(std::move(cloudConnected))
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
    , m_remoteSite(remoteSite)
    , m_saver(saver ? std::move(saver) : defaultSaver())
{
    buildRows();
    m_model.setUploadState(m_state.get());
    if (m_nodeController) {
        connect(m_nodeController, &NodeController::nodeFound, this, &UploadManager::onNodeChanged);
        connect(m_nodeController, &NodeController::nodeConfigChanged, this, &UploadManager::onNodeChanged);
        connect(m_nodeController, &NodeController::nodeAuthenticated, this, &UploadManager::onNodeChanged);
        connect(m_nodeController, &NodeController::nodeUnauthenticated, this, &UploadManager::onNodeChanged);
        connect(m_nodeController, &NodeController::nodeLost, this, &UploadManager::onNodeLost);
        connect(m_nodeController, &NodeController::nodeUploadProgress, this,
                [this](const NodeKey& key, int progress, int total) { onUploadProgress(key, progress, total); });
        connect(m_nodeController, &NodeController::nodeUploadResult, this, &UploadManager::onUploadResult);
    }
}

UploadManager::~UploadManager()
{
    cancelAll();
    // The jobs may still need the GUI thread (a save asks the controller what it holds), so the
    // wait keeps handling events instead of blocking.
    // Handling events can deliver a job's completion, which moves futures between m_saves and
    // m_finishing and collects finished ones; the wait therefore works on its own copy and goes
    // round again until neither holds a job.
    while (!m_saves.empty() || !m_finishing.empty()) {
        std::vector<std::future<void>> waiting = std::move(m_finishing);
        m_finishing.clear();
        for (auto& [key, future] : m_saves)
            waiting.push_back(std::move(future));
        m_saves.clear();
        for (std::future<void>& future : waiting) {
            while (future.valid() && future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Completion events of the jobs must not reach a destroyed manager.
    QCoreApplication::removePostedEvents(this, ProjectUploadSaveProjectCompleteEvent::type());
    QCoreApplication::removePostedEvents(this, ProjectUploadSaveProjectProgressEvent::type());
    m_model.setUploadState(nullptr);
    m_state.reset();
}

void UploadManager::buildRows()
{
    try {
        if (!Archive::databaseExists())
            return;
        std::vector<std::pair<quint32, QString>> replications;
        {
            Archive::ObjectIterator<ProjectReplication> it(Archive::getArray(ProjectReplication::ArrayId));
            while (it.next())
                replications.emplace_back(it.currentId(), replicationDisplayName(it.currentId()));
        }
        const bool several = replications.size() > 1;
        Archive::ObjectIterator<Controller> controllers(Archive::getArray(Controller::ArrayId));
        while (controllers.next()) {
            const quint32 id = controllers.currentId();
            const Controller& controller = *controllers.current();
            const QString name = controllerDisplayName(id, true);
            for (const auto& [replicationId, replicationName] : replications) {
                ProjectUploadRow row;
                row.kind = ProjectUploadRowKind::Controller;
                row.id = qint32(id);
                row.replicationId = qint32(replicationId);
                row.key = NodeKey::controller(controller.getType(), controller.getSerialNumber(replicationId));
                row.name = several ? name + QStringLiteral(" (") + replicationName + u')' : name;
                row.resourceMask = controller.getResourceTypeMask();
                if (!row.key.text().isEmpty())
                    refreshRow(row);
                m_state->append(row);
            }
        }
    } catch (const Archive::archive_exception&) {
        // A project that cannot be read offers no targets.
    }
}

void UploadManager::refreshRow(ProjectUploadRow& row) const
{
    const NodeState s = m_nodeController ? m_nodeController->getNodeState(row.key) : NodeState();
    const bool reachable = s.hasReachableAddress();
    if (!reachable && s.cloudDeviceId.isNull()) {
        row.address = QNetworkAddressEntry();
        row.status = ProjectUploadStatus::Unavailable;
        row.authenticated = false;
        return;
    }
    row.address = s.address;
    row.authenticated = m_nodeController->isAuthenticated(row.key);
    row.cloudFlag = s.cloudFlag != 0;
    row.siteConnected = s.remoteSiteState == 3;
    row.cloudListed = !s.cloudDeviceId.isNull();
    row.memoryCard = s.status.cardState;
    row.overridesPending = m_nodeController->hasUnappliedOverrides(row.key);
    row.status = ProjectUploadStatus::Ready;
    if (!reachable)
        row.status = ProjectUploadStatus::RemoteSiteOnly;
    else if (s.flags & NodeState::SecurityUninitialised)
        row.status = ProjectUploadStatus::SecurityUninitialised;
    else if (s.flags & NodeState::FirmwareMismatch)
        row.status = ProjectUploadStatus::FirmwareIncompatible;
    else if (s.flags & NodeState::NetworkMismatch)
        row.status = ProjectUploadStatus::NotOnSameNetwork;
    else if (row.memoryCard == 1)
        row.status = ProjectUploadStatus::MemoryCardMissing;
    else if (row.memoryCard == 2)
        row.status = ProjectUploadStatus::MemoryCardReadOnly;
    else if (row.memoryCard == 3)
        row.status = ProjectUploadStatus::MemoryCardCorrupt;
    else if (row.memoryCard == 0 && (s.flags & NodeState::ThirdPartyDevice) && s.deviceDetails
             && !m_nodeController->hasAssociatedController(row.key))
        row.status = ProjectUploadStatus::AssociatedControllerOffline;
}

int UploadManager::uploadToController(const NodeKey& key, bool restoreAfterUpload, bool removeOverrides)
{
    return queueUpload(key, 1, restoreAfterUpload, removeOverrides, NodeSession);
}

int UploadManager::uploadViaRemoteSite(const NodeKey& key, bool hold, bool restoreAfterUpload)
{
    return queueUpload(key, hold ? 1 : 0, restoreAfterUpload, false, RemoteSite);
}

bool UploadManager::canUpload(ProjectUploadStatus status, int32_t route)
{
    switch (status) {
    case ProjectUploadStatus::Ready:
    case ProjectUploadStatus::Failed:
    case ProjectUploadStatus::Cancelled:
    case ProjectUploadStatus::TimedOut:
    case ProjectUploadStatus::Complete:
        return true;
    case ProjectUploadStatus::RemoteSiteOnly:
        return route == RemoteSite;
    default:
        return false;
    }
}

int UploadManager::queueUpload(const NodeKey& key, int32_t hold, bool restoreAfterUpload, bool removeOverrides,
                               int32_t route)
{
    const ProjectUploadRow* row = m_state->find(key);
    if (!row)
        return 0;
    if (!canUpload(row->status, route))
        return 1;
    if (row->status != ProjectUploadStatus::RemoteSiteOnly && route == NodeSession) {
        if (!m_nodeController || !m_nodeController->isAuthenticated(key))
            return 2;
        if (row->overridesPending && !removeOverrides)
            return 3;
    }
    m_state->modify(key, [&](ProjectUploadRow& r) { r.restoreAfterUpload = restoreAfterUpload; });
    setUploadStatus(key, ProjectUploadStatus::Waiting, QString());
    m_queue.push_back(Upload{key, route, hold});
    startNextUpload();
    return 4;
}

void UploadManager::startNextUpload()
{
    while (!m_queue.empty() && int(m_saves.size()) < MaxConcurrentSaves) {
        const Upload upload = m_queue.front();
        m_queue.pop_front();
        const NodeKey::TypeVariant& type = upload.key.type();
        if (type.index() == 0 && isControllerModel(ProductModel(std::get<0>(type)))) {
            startProjectSave(upload);
            continue;
        }
        // Devices of other makers have no configuration save here, and a type that is no
        // controller cannot be saved for: the row ends instead of waiting for ever.
        setUploadStatus(upload.key, ProjectUploadStatus::Failed, QString());
    }
}

void UploadManager::setProgress(const NodeKey& key, const QString& text)
{
    m_state->modify(key, [&](ProjectUploadRow& row) { row.progress = ProgressVariant{0, 0, text}; });
}

void UploadManager::startProjectSave(const Upload& upload)
{
    const ProjectUploadRow* row = m_state->find(upload.key);
    if (!row || row->kind != ProjectUploadRowKind::Controller) {
        setUploadStatus(upload.key, ProjectUploadStatus::Failed, QString());
        return;
    }
    setProgress(upload.key, tr("Saving project for controller"));
    setUploadStatus(upload.key, ProjectUploadStatus::Saving, QString());

    std::optional<ProjectFileHeader> header;
    if (upload.route == RemoteSite) {
        header.emplace(qint8(1), qint8(0));
        header->formatVersion = ProjectFileHeader::CurrentFormatVersion;
        header->identity = Archive::databaseExists() ? Archive::databaseUuid() : QUuid();
        header->origin = ProjectFileHeader::ControllerOrigin;
        header->provenanceNumber = newestProvenanceNumber();
    }
    const quint32 controllerId = quint32(row->id);
    const quint32 replicationId = quint32(row->replicationId);
    const quint32 mask = row->resourceMask;
    QObject* receiver = this;
    QThread* home = thread();
    auto job = [saver = m_saver, upload, controllerId, replicationId, mask, header, receiver, home,
                cancel = m_cancel]() {
        auto* complete = new ProjectUploadSaveProjectCompleteEvent;
        complete->kind = 0;
        complete->id = qint32(controllerId);
        complete->key = upload.key;
        complete->route = upload.route;
        complete->hold = upload.hold;
        // A private file (owner only) that is removed when its last holder lets it go.
        QSharedPointer<QTemporaryFile> file(new QTemporaryFile);
        if (file->open()) {
            ProgressTarget target{receiver, upload.key};
            ProgressHandler progress(&postSaveProgress, nullptr, &target);
            progress.setCancelFlag(cancel);
            bool saved = false;
            if (!cancel->load() && saver) {
                ControllerSaveJob request;
                request.controllerId = controllerId;
                request.replicationId = replicationId;
                request.device = file.data();
                request.header = header ? &*header : nullptr;
                request.node = upload.route == RemoteSite ? NodeKey() : upload.key;
                request.resourceMask = mask;
                request.progress = &progress;
                saved = saver(request);
            }
            if (saved && !cancel->load()) {
                file->moveToThread(home);
                complete->file = file;
            }
        }
        QCoreApplication::postEvent(receiver, complete);
    };
    auto found = m_saves.find(upload.key);
    if (found != m_saves.end()) {
        m_finishing.push_back(std::move(found->second));
        found->second = std::async(std::launch::async, std::move(job));
    } else {
        m_saves.emplace(upload.key, std::async(std::launch::async, std::move(job)));
    }
    emit uploadStarted(upload.key);
}

bool UploadManager::event(QEvent* event)
{
    if (event->type() == ProjectUploadSaveProjectProgressEvent::type()) {
        auto* progress = static_cast<ProjectUploadSaveProjectProgressEvent*>(event);
        onUploadProgress(progress->key, progress->progress, progress->total);
        return true;
    }
    if (event->type() == ProjectUploadSaveProjectCompleteEvent::type()) {
        onSaveComplete(*static_cast<ProjectUploadSaveProjectCompleteEvent*>(event));
        return true;
    }
    return QObject::event(event);
}

void UploadManager::collectFinishedJobs()
{
    std::erase_if(m_finishing, [](std::future<void>& f) {
        return !f.valid() || f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void UploadManager::onSaveComplete(ProjectUploadSaveProjectCompleteEvent& event)
{
    const NodeKey key = event.key;
    auto found = m_saves.find(key);
    if (found != m_saves.end()) {
        // The job posted this as its last act; it is collected once it has returned.
        m_finishing.push_back(std::move(found->second));
        m_saves.erase(found);
    }
    collectFinishedJobs();
    if (m_cancel->load()) {
        setUploadStatus(key, ProjectUploadStatus::Cancelled, QString());
    } else if (event.file && event.kind == 0) {
        if (!m_state->find(key)) {
            setUploadStatus(key, ProjectUploadStatus::Failed, QString());
        } else {
            setProgress(key, tr("Uploading"));
            setUploadStatus(key, ProjectUploadStatus::Uploading, QString());
            event.file->seek(0);
            m_active[key] = Upload{key, event.route, event.hold};
            if (event.route == RemoteSite) {
                QString error;
                const QString name = remoteSiteFileName(quint32(event.id), m_projectBaseName, m_projectExtension);
                if (!m_remoteSite || !m_remoteSite->upload(name, key, event.file, event.hold != 0, error)) {
                    m_active.erase(key);
                    setUploadStatus(key, ProjectUploadStatus::Failed, error);
                }
            } else {
                const ProjectUploadRow* row = m_state->find(key);
                if (!m_nodeController || !m_nodeController->uploadProject(key, event.file, row->restoreAfterUpload ? 1 : 0)) {
                    m_active.erase(key);
                    setUploadStatus(key, ProjectUploadStatus::Failed, QString());
                }
            }
        }
    } else {
        setUploadStatus(key, ProjectUploadStatus::Failed, QString());
    }
    if (!m_cancel->load())
        startNextUpload();
}

QString UploadManager::remoteSiteFileName(quint32 controllerId, const QString& projectBaseName, const QString& extension)
{
    QString token;
    try {
        const Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, controllerId));
        if (controller) {
            token = controller->getSerialNumber(0);
            if (token.isEmpty())
                token = controller->getUserName();
        }
    } catch (const Archive::archive_exception&) {
    }
    static const QRegularExpression notAllowed(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    token.replace(notAllowed, QStringLiteral("_"));
    if (projectBaseName.isEmpty() && token.isEmpty())
        return {};
    return projectBaseName + u'.' + token + QStringLiteral(".upload.") + extension;
}

void UploadManager::onUploadProgress(const NodeKey& key, qint64 progress, qint64 total)
{
    const ProjectUploadRow* row = m_state->find(key);
    if (!row || (row->progress.progress == progress && row->progress.total == total))
        return;
    m_state->modify(key, [&](ProjectUploadRow& r) {
        r.progress.progress = progress;
        r.progress.total = total;
    });
    m_state->notifyRowChanged(key);
}

void UploadManager::onRemoteSiteProgress(const NodeKey& key, qint64 bytes, qint64 total)
{
    onUploadProgress(key, qint32(bytes >> 10), qint32(total >> 10));
}

void UploadManager::onUploadResult(const NodeKey& key, int result)
{
    // A result for a transfer this manager did not start (a firmware reload, another window's
    // upload) leaves the row alone.
    auto found = m_active.find(key);
    if (found == m_active.end())
        return;
    m_active.erase(found);
    setUploadStatus(key, statusForResult(result), QString());
}

void UploadManager::setUploadStatus(const NodeKey& key, ProjectUploadStatus status, const QString& text)
{
    if (!m_state->modify(key, [&](ProjectUploadRow& row) {
            row.status = status;
            row.detail = text;
        }))
        return;
    m_state->notifyRowChanged(key);
    if (isTerminal(status))
        emit uploadFinished(key, status == ProjectUploadStatus::Complete);
}

void UploadManager::onNodeChanged(const NodeKey& key)
{
    const ProjectUploadRow* row = m_state->find(key);
    if (!row)
        return;
    ProjectUploadRow copy = *row;
    refreshRow(copy);
    m_state->modify(key, [&](ProjectUploadRow& r) { r = copy; });
    m_state->notifyRowChanged(key);
}

void UploadManager::onNodeLost(const NodeKey& key)
{
    if (!m_state->modify(key, [](ProjectUploadRow& row) { row.address = QNetworkAddressEntry(); }))
        return;
    setUploadStatus(key, ProjectUploadStatus::Unavailable, QString());
}

void UploadManager::cancelAll()
{
    m_cancel->exchange(true);
    // Queued rows end Cancelled rather than waiting for ever.
    const std::list<Upload> dropped = std::exchange(m_queue, {});
    for (const Upload& upload : dropped)
        setUploadStatus(upload.key, ProjectUploadStatus::Cancelled, QString());
    if (m_remoteSite)
        m_remoteSite->cancelAll();
    for (const auto& [key, upload] : m_active)
        if (upload.route == NodeSession && m_nodeController)
            m_nodeController->cancelUpload(key);
}
