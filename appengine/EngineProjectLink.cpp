#include "appengine/EngineProjectLink.h"

#include "appengine/KinetPowerSupplyModel.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "playback/PlaybackAPI.h"

namespace {

constexpr unsigned KinetSupplyArray = 21;
constexpr unsigned UniverseArray = 30;

} // namespace

const std::vector<unsigned>& EngineProjectLink::engineArrays()
{
    // The reloaded arrays, then those whose changes only hold the engine until the edit ends.
    static const std::vector<unsigned> arrays = {19, 30, 15, 3, 14, 5, 6, 2, 32, 31, 33, 9, 38, 36, 23, 8, 43, 54,
                                                 0,  4,  45, 46, 47, 48, 52, 53};
    return arrays;
}

EngineProjectLink::EngineProjectLink(KinetPowerSupplyModel* kinetList)
    : m_kinetList(kinetList)
{
}

EngineProjectLink::~EngineProjectLink()
{
    if (m_active)
        deactivateProject();
}

void EngineProjectLink::activateProject(const QString& projectFolder, bool start)
{
    if (m_active)
        deactivateProject();
    PlaybackAPI::activate(projectFolder, -1, false);
    if (m_kinetList)
        m_kinetList->activateProject();

    for (unsigned array : engineArrays()) {
        if (!Archive::findArray(array) || m_arraysElsewhere.count(array))
            continue;
        auto listener = std::make_unique<Archive::ArrayTransponder>(array);
        KinetPowerSupplyModel* list = array == UniverseArray ? m_kinetList : nullptr;
        listener->callback = [list](const Archive::ArrayChangeSignal& signal) {
            PlaybackAPI::onArrayChanged(signal);
            if (list)
                list->onUniverseArrayChanged(signal);
        };
        m_arrays.push_back(std::move(listener));
    }
    if (m_kinetList && Archive::findArray(KinetSupplyArray) && !m_arraysElsewhere.count(KinetSupplyArray)) {
        auto listener = std::make_unique<Archive::ArrayTransponder>(KinetSupplyArray);
        KinetPowerSupplyModel* list = m_kinetList;
        listener->callback = [list](const Archive::ArrayChangeSignal& signal) { list->onKinetPowerSupplyArrayChanged(signal); };
        m_arrays.push_back(std::move(listener));
    }
    // The controller usage record, the project properties and the text slot values.
    for (auto [array, object] : {std::pair<unsigned, unsigned>{37, 1}, {0, 0}, {0, 11}}) {
        if (!Archive::findArray(array) || m_objectsElsewhere.count({array, object}))
            continue;
        auto listener = std::make_unique<Archive::ObjectTransponder>(array, object);
        listener->callback = [](const Archive::ObjectChangeSignal& signal) { PlaybackAPI::onObjectChanged(signal); };
        m_objects.push_back(std::move(listener));
    }
    m_active = true;
    if (start)
        PlaybackAPI::start();
}

void EngineProjectLink::setListenedElsewhere(std::set<unsigned> arrays, std::set<std::pair<unsigned, unsigned>> objects)
{
    m_arraysElsewhere = std::move(arrays);
    m_objectsElsewhere = std::move(objects);
}

void EngineProjectLink::deactivateProject()
{
    m_arrays.clear();
    m_objects.clear();
    PlaybackAPI::stop();
    PlaybackAPI::deactivate();
    if (m_kinetList)
        m_kinetList->deactivateProject();
    m_active = false;
}

void EngineProjectLink::onArchiveEdit()
{
    PlaybackAPI::releaseChanges();
}
