#include "appengine/ProjectListModels.h"

#include "appengine/ColourTagIcon.h"
#include "model/RGBData.h"

#include "archive/ArchiveAccess.h"
#include "model/ColourTag.h"
#include "model/ProjectInputs.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>

#include <algorithm>

namespace {

constexpr quint32 ProjectObjectsArray = 0;
constexpr quint32 DirectConnectObject = 13;

bool hasArray(quint32 array) { return Archive::databaseExists() && Archive::findArray(array); }

template <class T, class F>
void forEachObject(quint32 array, F&& f)
{
    if (!hasArray(array))
        return;
    Archive::ObjectIterator<T> it(Archive::getArray(array));
    while (it.next()) {
        const auto object = it.current();
        f(it.currentId(), *object.get());
    }
}

QString tagName(quint32 id)
{
    const auto tag = Archive::ConstObjectPtr<ColourTag>(Archive::getObject(ColourTagModel::ArrayId, id));
    return tag ? tag->toHexString() : QString();
}

QString universeName(quint32 id)
{
    const auto u = Archive::ConstObjectPtr<Universe>(Archive::getObject(Universe::ArrayId, id));
    return u ? QString::number(u->getUserNumber()) : QString();
}

bool touches(const Archive::ArrayChangeSignal& signal) { return signal.changes && !signal.changes->empty(); }

} // namespace

// ---- Colour tags

ColourTagModel::ColourTagModel(QObject* parent)
    : ArchiveObjectModel(parent)
{
}

QVariant ColourTagModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    const auto* tag = row.id == NoTag ? nullptr : dynamic_cast<const ColourTag*>(row.object.get());
    switch (role) {
    case Qt::DecorationRole:
        return tag ? QVariant(colourTagIcon(*tag)) : QVariant();
    case RgbDataRole: {
        if (!tag)
            return {};
        const quint32 colour = tag->getColour();
        return QVariant::fromValue(RGBData(quint8(colour >> 16), quint8(colour >> 8), quint8(colour), quint8(colour >> 24),
                                           RGBData::CompleteColour));
    }
    case ColourRole:
        return tag ? QVariant::fromValue(uint(tag->getColour())) : QVariant();
    default:
        return ArchiveObjectModel::data(index, role);
    }
}

void ColourTagModel::activateProject()
{
    beginResetModel();
    clearRows();
    appendRow({NoTag, QCoreApplication::translate("ColourTagModel", "None"), {}});
    forEachObject<ColourTag>(ArrayId, [this](quint32 id, const ColourTag&) {
        appendRow({id, tagName(id), Archive::getObject(ArrayId, id)});
    });
    endResetModel();
}

void ColourTagModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void ColourTagModel::onArrayChanged(const Archive::ArrayChangeSignal& signal) { handleArrayChange(signal, tagName); }

// ---- Output protocols in use

OutputDriverTypeModel::OutputDriverTypeModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int OutputDriverTypeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_protocols.size());
}

QVariant OutputDriverTypeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_protocols.size()) || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    return uint(m_protocols[std::size_t(index.row())]);
}

void OutputDriverTypeModel::activateProject()
{
    beginResetModel();
    std::set<quint16> used;
    forEachObject<Universe>(Universe::ArrayId, [&used](quint32, const Universe& u) { used.insert(u.getKey().type); });
    m_protocols.assign(used.begin(), used.end());
    endResetModel();
}

void OutputDriverTypeModel::deactivateProject()
{
    beginResetModel();
    m_protocols.clear();
    endResetModel();
}

void OutputDriverTypeModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (touches(signal))
        activateProject();
}

// ---- Universe protocol and controller pairs

UniverseProtocolControllerModel::UniverseProtocolControllerModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int UniverseProtocolControllerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_pairs.size());
}

QVariant UniverseProtocolControllerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_pairs.size()))
        return {};
    const auto& [protocol, controller] = m_pairs[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return uint(protocol);
    if (role == Qt::UserRole)
        return controller;
    return {};
}

void UniverseProtocolControllerModel::activateProject()
{
    beginResetModel();
    std::set<std::pair<quint16, qint32>> used;
    forEachObject<Universe>(Universe::ArrayId, [&used](quint32, const Universe& u) {
        used.emplace(u.getKey().type, u.getControllerId());
    });
    m_pairs.assign(used.begin(), used.end());
    endResetModel();
}

void UniverseProtocolControllerModel::deactivateProject()
{
    beginResetModel();
    m_pairs.clear();
    endResetModel();
}

void UniverseProtocolControllerModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (touches(signal))
        activateProject();
}

// ---- Universes

UniverseModel::UniverseModel(QObject* parent)
    : ArchiveObjectModel(parent)
{
}

QVariant UniverseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    if (role == ObjectIdRole)
        return ArchiveObjectModel::data(index, role);
    const auto* u = dynamic_cast<const Universe*>(row.object.get());
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case ControllerRole:
        return u ? QVariant(u->getControllerId()) : QVariant();
    case ProtocolRole:
        return u ? QVariant(uint(u->getKey().type)) : QVariant();
    case NumberRole:
        return u ? QVariant(uint(u->getDisplayNumber())) : QVariant();
    case SubNetIndexRole:
        return u ? QVariant(uint((u->getKey().number & 0x7FFF) >> 4)) : QVariant();
    case SupplyOrNodeRole:
        return u ? QVariant(uint(u->getKey().number)) : QVariant();
    case SortKeyRole:
        return u ? QVariant(uint(u->getOrderKey())) : QVariant();
    default:
        return {};
    }
}

const Universe* UniverseModel::universeAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    return dynamic_cast<const Universe*>(m_rows[std::size_t(row)].object.get());
}

void UniverseModel::activateProject()
{
    beginResetModel();
    clearRows();
    forEachObject<Universe>(Universe::ArrayId, [this](quint32 id, const Universe&) {
        appendRow({id, universeName(id), Archive::getObject(Universe::ArrayId, id)});
    });
    endResetModel();
}

void UniverseModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void UniverseModel::onArrayChanged(const Archive::ArrayChangeSignal& signal) { handleArrayChange(signal, universeName); }
