#pragma once
// The engine's controller and universe selection: the project's controllers (array 19) by user
// number, the selected one (the lowest user number after activation, -1 with none), and the
// two filter values of the universe list (controller, protocol type). A hold count postpones
// the refresh while several changes are made; releasing the last hold refreshes.

#include "archive/Transponders.h"

#include <QtCore/QObject>

#include <boost/dynamic_bitset.hpp>

#include <map>

class UniverseModel;

class ControllerUniverseData : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 NoController = -1;
    static constexpr quint32 AllProtocols = 0xFFFF;

    explicit ControllerUniverseData(UniverseModel* universes, QObject* parent = nullptr);

    UniverseModel* universeModel() const { return m_universes; }
    // Controller id -> user number.
    const std::map<quint32, qint32>& controllers() const { return m_controllers; }
    qint32 selectedController() const { return m_selected; }
    void selectController(qint32 id);
    // Selects the controller with the lowest user number when none is selected.
    void ensureSelection();

    qint32 controllerFilter() const { return m_controllerFilter; }
    quint32 protocolFilter() const { return m_protocolFilter; }
    void setFilter(qint32 controller, quint32 protocol);
    const boost::dynamic_bitset<>& selectedUniverses() const { return m_selectedUniverses; }

    void hold() { ++m_holds; }
    void release();
    int refreshCount() const { return m_refreshes; }

    void activateProject();
    void deactivateProject();
    void onControllerArrayChanged(const Archive::ArrayChangeSignal& signal);

signals:
    void controllerChanged(int controller);

private:
    void refresh();
    qint32 lowestController() const;

    UniverseModel* m_universes;
    std::map<quint32, qint32> m_controllers;
    boost::dynamic_bitset<> m_selectedUniverses;
    qint32 m_selected = NoController;
    qint32 m_controllerFilter = NoController;
    quint32 m_protocolFilter = AllProtocols;
    int m_holds = 0;
    int m_refreshes = 0;
};
