#include "models/DaliModels.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "model/DragPayloads.h"
#include "model/ObjectLookup.h"
#include "model/dali/DaliInterface.h"
#include "model/dali/DaliScene.h"
#include "util/names/DaliDisplayNames.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QIcon>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <cmath>

namespace {

bool hasArray(quint32 array) { return Archive::databaseExists() && Archive::findArray(array); }

QString interfaceName(quint32 id) { return daliInterfaceDisplayName(id); }
QString sceneName(quint32 id) { return daliSceneDisplayName(id, nullptr); }

QString objectModelText(const char* text) { return QCoreApplication::translate("ArchiveObjectModel", text); }

} // namespace

// ---- DALI interfaces

DaliInterfaceModel* DaliInterfaceModel::instance()
{
    static DaliInterfaceModel* model = new DaliInterfaceModel();
    return model;
}

void DaliInterfaceModel::activateProject()
{
    beginResetModel();
    clearRows();
    appendRow({NoObject, objectModelText("None"), {}});
    if (hasArray(ArrayId))
        for (Archive::ObjectIterator<DaliInterface> it(Archive::getArray(ArrayId)); it.next();)
            appendRow({it.currentId(), interfaceName(it.currentId()), Archive::getObject(ArrayId, it.currentId())});
    endResetModel();
}

void DaliInterfaceModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void DaliInterfaceModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    handleArrayChange(signal, interfaceName);
}

DaliInterfaceSortFilterModel::DaliInterfaceSortFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
    setSourceModel(DaliInterfaceModel::instance());
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void DaliInterfaceSortFilterModel::setFilterFlag(quint32 flag, bool on)
{
    m_flags = on ? (m_flags | flag) : (m_flags & ~flag);
    invalidateFilter();
}

void DaliInterfaceSortFilterModel::setOwner(qint32 ownerArray, qint32 ownerObject, qint32 port)
{
    if (ownerArray == m_ownerArray && ownerObject == m_ownerObject)
        return;
    m_ownerArray = ownerArray;
    m_ownerObject = ownerObject;
    m_ownerPort = port;
    invalidateFilter();
}

bool DaliInterfaceSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const quint32 id = sourceModel()->index(sourceRow, 0, sourceParent).data(ArchiveObjectModel::ObjectIdRole).toUInt();
    if (id == ArchiveObjectModel::NoObject)
        return (m_flags & AcceptNone) != 0;
    if (m_ownerArray == -1)
        return true;
    if (m_ownerObject == -1)
        return false;
    const DaliInterfaceOwner owner = UsageTracker::daliInterfaceOwner(qint32(id));
    if (owner.arrayId == -1 || owner.objectId == -1 || owner.port == -1)
        return true;
    return owner.arrayId == m_ownerArray && owner.objectId == m_ownerObject && owner.port == m_ownerPort;
}

// ---- DALI presets

DaliPresetModel* DaliPresetModel::instance()
{
    static DaliPresetModel* model = new DaliPresetModel();
    return model;
}

DaliPresetModel::DaliPresetModel()
    : m_level(QIcon(QStringLiteral("vlmr:/icons/preset_intensity.png")).pixmap(32, 32))
    , m_xy(QIcon(QStringLiteral("vlmr:/icons/preset_fixed_colour.png")).pixmap(32, 32))
    , m_temperature(colourTemperatureSwatch())
    , m_scene(QIcon(QStringLiteral("vlmr:/icons/tab_dali.svg")).pixmap(32, 32))
{
}

QPixmap DaliPresetModel::colourTemperatureSwatch()
{
    QPixmap swatch(32, 32);
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, QColor(255, 128, 0));
    gradient.setColorAt(0.5, Qt::white);
    gradient.setColorAt(1.0, QColor(0, 128, 255));
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), gradient);
    return swatch;
}

QVariant DaliPresetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const quint32 id = rowAt(index.row()).id;
    if (role == Qt::DecorationRole) {
        switch (id) {
        case SetLevel:
            return m_level;
        case SetXyColour:
            return m_xy;
        case SetColourTemperature:
            return m_temperature;
        default:
            return m_scene;
        }
    }
    if (role == SortRole) {
        switch (id) {
        case SetLevel:
            return 0;
        case SetXyColour:
            return 1;
        case SetColourTemperature:
            return 2;
        default: {
            const auto directory = Model::findObjectOf<DaliSceneDirectory>(DaliSceneDirectoryArray, DaliSceneDirectoryObject);
            const std::optional<double> number = directory ? directory->numberOf(id) : std::nullopt;
            if (!number || !std::isfinite(*number) || std::abs(*number) > 1e9)
                return {};
            return 3 + int(std::trunc(*number));
        }
        }
    }
    return ArchiveObjectModel::data(index, role);
}

Qt::ItemFlags DaliPresetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QStringList DaliPresetModel::mimeTypes() const { return {QString::fromLatin1(DragPayloads::PresetType)}; }

QMimeData* DaliPresetModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.size() != 1 || !indexes.front().isValid())
        return nullptr;
    const quint32 id = indexes.front().data(ObjectIdRole).toUInt();
    switch (id) {
    case SetLevel:
        return DragPayloads::presetTypeMimeData(-1, 300);
    case SetXyColour:
        return DragPayloads::presetTypeMimeData(-2, 302);
    case SetColourTemperature:
        return DragPayloads::presetTypeMimeData(-3, 303);
    default:
        return DragPayloads::presetTypeMimeData(qint32(ArrayId), qint32(id));
    }
}

void DaliPresetModel::activateProject()
{
    beginResetModel();
    clearRows();
    appendRow({SetLevel, objectModelText("Set Level"), {}});
    appendRow({SetXyColour, objectModelText("Set XY Colour"), {}});
    appendRow({SetColourTemperature, objectModelText("Set Colour Temp"), {}});
    if (hasArray(ArrayId))
        for (Archive::ObjectIterator<DaliScene> it(Archive::getArray(ArrayId)); it.next();)
            appendRow({it.currentId(), sceneName(it.currentId()), Archive::getObject(ArrayId, it.currentId())});
    endResetModel();
}

void DaliPresetModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void DaliPresetModel::onArrayChanged(const Archive::ArrayChangeSignal& signal) { handleArrayChange(signal, sceneName); }

DaliPresetSortFilterModel::DaliPresetSortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(DaliPresetModel::instance());
    setSortRole(DaliPresetModel::SortRole);
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

bool DaliPresetSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.data(DaliPresetModel::SortRole).toInt() < right.data(DaliPresetModel::SortRole).toInt();
}
