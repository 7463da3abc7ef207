#pragma once
// Carries out the uploads started in the upload dialog: each row is first saved for its
// controller and replication into a private temporary file on a thread of its own (at most four
// saves at a time), then handed to the node controller or to the remote-site queue, which report
// progress and a result. The manager owns the rows and their table model, keeps each row's status
// current as nodes change, and can cancel everything.
//
// The GUI thread never blocks on a save job: a save may itself wait for a step on the GUI thread
// (the list of resources the controller already holds), so finished jobs are collected when
// their completion event arrives and the destructor waits while it keeps handling events.

#include "appengine/upload/ProjectUploadModel.h"
#include "appengine/upload/ProjectUploadState.h"
#include "archive/project/ProjectFileHeader.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QTemporaryFile>

#include <atomic>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <vector>

class NodeController;
class ProgressHandler;
class QIODevice;

// What a save for one controller needs; the application's controller save answers it.
struct ControllerSaveJob {
    quint32 controllerId = 0;
    quint32 replicationId = 0;
    QIODevice* device = nullptr;
    const ProjectFileHeader* header = nullptr; // the remote-site route's file header
    NodeKey node;                              // null key: the controller is not asked anything
    quint32 resourceMask = 0;
    ProgressHandler* progress = nullptr;
};
using ControllerProjectSaver = std::function<bool(const ControllerSaveJob&)>;

// The remote-site upload queue (the cloud side). Results come back through the manager's
// onRemoteSite* slots.
class RemoteSiteUploads {
public:
    virtual ~RemoteSiteUploads() = default;
    virtual bool upload(const QString& name, const NodeKey& key, const QSharedPointer<QTemporaryFile>& file, bool hold,
                        QString& error) = 0;
    virtual void cancelAll() = 0;
};

class ProjectUploadSaveProjectProgressEvent : public QEvent {
public:
    ProjectUploadSaveProjectProgressEvent(const NodeKey& key, qint64 progress, qint64 total)
        : QEvent(type()), key(key), progress(progress), total(total)
    {
    }
    static QEvent::Type type();
    NodeKey key;
    qint64 progress;
    qint64 total;
};

class ProjectUploadSaveProjectCompleteEvent : public QEvent {
public:
    ProjectUploadSaveProjectCompleteEvent() : QEvent(type()) {}
    static QEvent::Type type();
    int32_t kind = 0; // 0 project save, 1 configuration save
    int32_t id = -1;
    NodeKey key;
    int32_t route = 0;
    int32_t hold = 1;
    QSharedPointer<QTemporaryFile> file; // the saved project; null when the save failed or was cancelled
};

class UploadManager : public QObject {
    Q_OBJECT

public:
    enum UploadTo : int32_t { NodeSession = 0, RemoteSite = 1 };
    struct Upload {
        NodeKey key;
        int32_t route = NodeSession;
        int32_t hold = 1;
    };
    static constexpr int MaxConcurrentSaves = 4;

    // The controller save used when a manager is given none (installed by the application).
    static void setDefaultProjectSaver(ControllerProjectSaver saver);

    UploadManager(NodeController* nodeController, ProjectUploadModel::CloudConnected cloudConnected = {},
                  RemoteSiteUploads* remoteSite = nullptr, QObject* parent = nullptr, ControllerProjectSaver saver = {});
    ~UploadManager() override;

    ProjectUploadModel* model() { return &m_model; }
    const ProjectUploadState& state() const { return *m_state; }

    int uploadToController(const NodeKey& key, bool restoreAfterUpload, bool removeOverrides);
    int uploadViaRemoteSite(const NodeKey& key, bool hold, bool restoreAfterUpload);
    int queueUpload(const NodeKey& key, int32_t hold, bool restoreAfterUpload, bool removeOverrides, int32_t route);
    static bool canUpload(ProjectUploadStatus status, int32_t route);
    bool isBusy() const { return !m_queue.empty() || !m_saves.empty() || !m_active.empty(); }
    int runningSaves() const { return int(m_saves.size()); }
    void cancelAll();

    // The names of files sent to the remote site: the project's base name and file extension.
    void setProjectFileNaming(const QString& baseName, const QString& extension)
    {
        m_projectBaseName = baseName;
        m_projectExtension = extension;
    }

    void refreshRow(ProjectUploadRow& row) const;
    static QString remoteSiteFileName(quint32 controllerId, const QString& projectBaseName, const QString& extension);

    bool event(QEvent* event) override;

public slots:
    void onNodeChanged(const NodeKey& key);
    void onNodeLost(const NodeKey& key);
    void onUploadProgress(const NodeKey& key, qint64 progress, qint64 total);
    void onUploadResult(const NodeKey& key, int result);
    // The remote-site queue's reports (bytes, shown in kibibytes).
    void onRemoteSiteProgress(const NodeKey& key, qint64 bytes, qint64 total);
    void onRemoteSiteSucceeded(const NodeKey& key) { onUploadResult(key, 0); }
    void onRemoteSiteFailed(const NodeKey& key, int result) { onUploadResult(key, result); }

signals:
    void uploadStarted(const NodeKey& key);
    void uploadFinished(const NodeKey& key, bool success);

private:
    void buildRows();
    void startNextUpload();
    void startProjectSave(const Upload& upload);
    void setUploadStatus(const NodeKey& key, ProjectUploadStatus status, const QString& text);
    void setProgress(const NodeKey& key, const QString& text);
    void onSaveComplete(ProjectUploadSaveProjectCompleteEvent& event);
    void collectFinishedJobs();

    NodeController* m_nodeController;
    std::unique_ptr<ProjectUploadState> m_state;
    ProjectUploadModel m_model;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    RemoteSiteUploads* m_remoteSite;
    ControllerProjectSaver m_saver;
    std::list<Upload> m_queue;
    std::map<NodeKey, std::future<void>, NodeKeyLess> m_saves;
    std::map<NodeKey, Upload, NodeKeyLess> m_active;
    // Jobs whose entry was replaced or whose completion was handled; kept until they have ended.
    std::vector<std::future<void>> m_finishing;
    QString m_projectBaseName;
    QString m_projectExtension;
};
