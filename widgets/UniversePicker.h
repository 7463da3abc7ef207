#pragma once
// Chooses one universe by controller, then protocol, then universe. The protocols offered are
// those of the controller's universes (through the usage index), narrowed by a protocol filter
// and an excluded mask; the first remaining protocol and its first universe are taken when the
// current ones disappear.

#include "archive/ObjectBase.h"

#include <QtWidgets/QWidget>

class ControllerSortFilterModel;
class QAbstractItemModel;
class QComboBox;
class UniverseSortFilterModel;

class UniversePicker : public QWidget {
    Q_OBJECT
public:
    // The universe model is not owned.
    explicit UniversePicker(QAbstractItemModel* universes, QWidget* parent = nullptr);

    // Chooses the universe with its controller and protocol; an unknown id clears the choice.
    void setUniverse(Archive::ObjectId universeId);
    void clear();
    void selectFirstController();
    void refresh();
    // Protocols offered (0 = all) and never offered; each refreshes when it changes.
    void setProtocolFilter(quint32 mask);
    void setExcludedProtocols(quint32 mask);

    Archive::ObjectId universeId() const { return m_universe; }
    qint32 controllerId() const { return m_controller; }
    quint32 protocol() const { return m_protocol; }

    QComboBox* controllerBox() const { return m_controllers; }
    QComboBox* protocolBox() const { return m_protocols; }
    QComboBox* universeBox() const { return m_universes; }

signals:
    void universeChanged(Archive::ObjectId universeId);
    void universeActivated(Archive::ObjectId universeId);

private:
    void controllerChosen(int index);
    void protocolChosen(int index);
    void universeChosen(int index);
    void refillProtocols();
    void refillUniverses();
    void reportIfChanged(Archive::ObjectId previous);

    qint32 m_controller = -1;
    quint32 m_protocol = 0;
    Archive::ObjectId m_universe = Archive::ObjectId(-1);
    quint32 m_protocolFilter = 0;
    quint32 m_excluded = 0;
    ControllerSortFilterModel* m_controllerModel;
    UniverseSortFilterModel* m_universeModel;
    QComboBox* m_controllers;
    QComboBox* m_protocols;
    QComboBox* m_universes;
};
