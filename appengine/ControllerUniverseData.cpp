#include "appengine/ControllerUniverseData.h"

#include "archive/ArchiveAccess.h"
#include "output/Controller.h"

ControllerUniverseData::ControllerUniverseData(UniverseModel* universes, QObject* parent)
    : QObject(parent)
    , m_universes(universes)
{
}

void ControllerUniverseData::selectController(qint32 id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    emit controllerChanged(int(id));
    refresh();
}

qint32 ControllerUniverseData::lowestController() const
{
    qint32 best = NoController;
    qint32 bestNumber = 0;
    for (const auto& [id, number] : m_controllers)
        if (best == NoController || number < bestNumber) {
            best = qint32(id);
            bestNumber = number;
        }
    return best;
}

void ControllerUniverseData::ensureSelection()
{
    if (m_selected == NoController)
        selectController(lowestController());
}

void ControllerUniverseData::setFilter(qint32 controller, quint32 protocol)
{
    m_controllerFilter = controller;
    m_protocolFilter = protocol;
    refresh();
}

void ControllerUniverseData::release()
{
    if (m_holds > 0 && --m_holds == 0)
        refresh();
}

void ControllerUniverseData::refresh()
{
    if (m_holds == 0)
        ++m_refreshes;
}

void ControllerUniverseData::activateProject()
{
    hold();
    m_controllers.clear();
    if (Archive::databaseExists() && Archive::findArray(Controller::ArrayId)) {
        Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId));
        while (it.next())
            m_controllers[it.currentId()] = it.current()->getUserNumber();
    }
    selectController(lowestController());
    release();
}

void ControllerUniverseData::deactivateProject()
{
    hold();
    m_selectedUniverses.clear();
    selectController(NoController);
    m_controllers.clear();
    setFilter(NoController, AllProtocols);
    release();
}

void ControllerUniverseData::onControllerArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto after = Archive::ConstObjectPtr<Controller>(change.newObject());
        if (after)
            m_controllers[change.objectId] = after->getUserNumber();
        else
            m_controllers.erase(change.objectId);
    }
    if (m_selected != NoController && !m_controllers.count(quint32(m_selected)))
        selectController(lowestController());
    refresh();
}
