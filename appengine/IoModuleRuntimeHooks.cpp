#include "appengine/IoModuleRuntimeHooks.h"

#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "util/names/NameLookups.h"

#include "archive/Transponders.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;
std::unique_ptr<Archive::ArrayTransponder> g_modules;
std::unique_ptr<Archive::ArrayTransponder> g_instances;

void forward(const Archive::ArrayChangeSignal& signal)
{
    IoM::onArrayChanged(signal);
    IoM::applyChanges();
}

} // namespace

SimulationController::IoModuleRuntime ioModuleSimulationNotices()
{
    SimulationController::IoModuleRuntime notices;
    notices.simulationStarted = [] { IoM::initialiseRuntime(); };
    notices.simulationResumed = [](bool flag) { IoM::networkUp(flag); };
    notices.simulationPaused = [](bool flag) { IoM::networkDown(flag); };
    notices.simulationStopped = [] { IoM::cleanupRuntime(); };
    return notices;
}

bool startIoModuleRuntime(const QString& workingFolder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const QString certificate = IoM::tlsCertificateFile(workingFolder);
    // The same file holds the certificate and its key.
    if (!IoM::initialise(workingFolder + QStringLiteral("/io_modules"), certificate, certificate))
        return false;
    g_modules = std::make_unique<Archive::ArrayTransponder>(IoModule::ArrayId);
    g_modules->callback = &forward;
    g_instances = std::make_unique<Archive::ArrayTransponder>(IoMInstance::ArrayId);
    g_instances->callback = &forward;
    // The trigger tree's descriptions of IO-module rows come from the runtime.
    NameLookups::setIoModuleDescription(&IoM::postTriggerConditionActionDescription);
    return true;
}

void stopIoModuleRuntime()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_modules.reset();
        g_instances.reset();
    }
    NameLookups::setIoModuleDescription({});
    IoM::shutdown();
}
