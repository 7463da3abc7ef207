// The application's save of the open project for one controller, used by the upload and by the
// export for upload.

#include "orchelin/BrevixApp.h"

#include "appengine/BrevixAppEngine.h"
#include "appengine/BrevixOrchelinProject.h"
#include "appengine/ControllerProjectSave.h"
#include "appengine/upload/PresentResources.h"
#include "appengine/upload/UploadManager.h"

bool BrevixApp::saveProjectForController(quint32 controllerId, quint32 controllerValue, QIODevice* device,
                                         const ProjectFileHeader* header, const NodeKey& node, quint32 resourceTypes,
                                         quint64& bytesWritten, ProgressHandler* progress)
{
    bytesWritten = 0;
    auto* target = dynamic_cast<BrevixOrchelinProject*>(project());
    if (!target || !device)
        return false;
    ControllerSaveOptions options;
    options.controllerId = qint32(controllerId);
    options.controllerValue = controllerValue;
    options.resourceTypes = resourceTypes;
    options.includedResources = ControllerProjectSave::mediaResourcesOfController(controllerId);
    if (!node.isNull())
        options.presentResources = presentResourcesOf(m_appEngine ? m_appEngine->nodeController() : nullptr, node);
    return ControllerProjectSave::write(*target, options, device, header, bytesWritten, progress,
                                        m_appEngine ? m_appEngine->fixtureResourceLibrary() : nullptr);
}

bool BrevixApp::prepareProjectForUpload(MessageHandler& handler)
{
    auto* target = dynamic_cast<BrevixOrchelinProject*>(project());
    return target && ControllerProjectSave::prepareCommit(*target, 0, QString(), false, handler);
}

void BrevixApp::installControllerSave()
{
    UploadManager::setDefaultProjectSaver([](const ControllerSaveJob& job) {
        BrevixApp* app = BrevixApp::instance();
        quint64 written = 0;
        return app && app->saveProjectForController(job.controllerId, job.replicationId, job.device, job.header, job.node,
                                                    job.resourceMask, written, job.progress);
    });
}
