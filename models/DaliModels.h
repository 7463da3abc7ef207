#pragma once
// The DALI pickers: the project's DALI interfaces (array 12) after a "None" row, with the proxy
// that offers one controller or remote-device port the interfaces it may use; and the DALI
// presets a timeline takes (the three built-in effects and the project's DALI scenes, array 13)
// with the proxy that orders them. The DALI ports are the engine's DaliPortModel.

#include "object_models/ArchiveObjectModel.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QPixmap>

class DaliInterfaceModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 12;

    static DaliInterfaceModel* instance();
    void activateProject();
    void deactivateProject();
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    using ArchiveObjectModel::ArchiveObjectModel;
};

class DaliInterfaceSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    // Filter flag: the "None" row is offered.
    static constexpr quint32 AcceptNone = 1;

    // Over DaliInterfaceModel::instance, sorted by its text.
    explicit DaliInterfaceSortFilterModel(QObject* parent = nullptr);

    void setFilterFlag(quint32 flag, bool on);
    // The port whose picker this is: (19, controller, 0) or (20, device, bus); owner array -1
    // offers every interface, an owner object -1 none. A call that changes only the port is
    // ignored.
    void setOwner(qint32 ownerArray, qint32 ownerObject, qint32 port);
    qint32 ownerPort() const { return m_ownerPort; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    quint32 m_flags = 0;
    qint32 m_ownerArray = -1;
    qint32 m_ownerObject = -1;
    qint32 m_ownerPort = -1;
};

class DaliPresetModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 13;
    static constexpr int SortRole = Qt::UserRole + 2; // 258
    // The built-in rows' ids (-1, -2, -3) and the element types their drags carry.
    static constexpr quint32 SetLevel = 0xFFFFFFFFu;
    static constexpr quint32 SetXyColour = 0xFFFFFFFEu;
    static constexpr quint32 SetColourTemperature = 0xFFFFFFFDu;

    static DaliPresetModel* instance();
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // Exactly one row: its preset type, (-1, 300), (-2, 302), (-3, 303) or (13, scene id).
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    void activateProject();
    void deactivateProject();
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

    // The colour-temperature swatch: orange through white to blue.
    static QPixmap colourTemperatureSwatch();

private:
    DaliPresetModel();

    QPixmap m_level;
    QPixmap m_xy;
    QPixmap m_temperature;
    QPixmap m_scene;
};

class DaliPresetSortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Over DaliPresetModel::instance in the order of role 258.
    explicit DaliPresetSortFilterModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
