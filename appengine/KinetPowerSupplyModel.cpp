#include "appengine/KinetPowerSupplyModel.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

#include <algorithm>
#include <set>


namespace {

Archive::ConstObjectPtr<KinetPowerSupply> supply(quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(KinetPowerSupply::ArrayId))
        return {};
    return Archive::ConstObjectPtr<KinetPowerSupply>(Archive::getObject(KinetPowerSupply::ArrayId, id));
}

QString supplyName(quint32 id)
{
    return kinetPowerSupplyDisplayName(id, false, false);
}

} // namespace

KinetPowerSupplyModel::KinetPowerSupplyModel(QObject* parent)
    : ArchiveObjectModel(parent)
{
    qRegisterMetaType<UniverseSet>("bitvector");
}

int KinetPowerSupplyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KinetPowerSupplyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    if (role == ObjectIdRole)
        return ArchiveObjectModel::data(index, role);
    if (role == UniverseSetRole) {
        const UniverseSet* set = universesOfSupply(row.id);
        return set ? QVariant::fromValue(*set) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != SortRole)
        return ArchiveObjectModel::data(index, role);
    const auto* s = dynamic_cast<const KinetPowerSupply*>(row.object.get());
    if (!s)
        return {};
    switch (index.column()) {
    case 0:
        return s->getUserNumber();
    case 1:
        return s->getTypeName();
    case 2:
        // Unnamed supplies sort where their type name sorts.
        return role == SortRole && row.name.isEmpty() ? s->getTypeName() : row.name;
    case 3: {
        const quint32 a = s->getAddress();
        if (role != Qt::DisplayRole)
            return a;
        return QString::asprintf("%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF), int(a & 0xFF));
    }
    default:
        return {};
    }
}

Qt::ItemFlags KinetPowerSupplyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool KinetPowerSupplyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    switch (index.column()) {
    case 0:
        return setNumber(index, value.toUInt());
    case 1:
        return setType(index, value.toString());
    case 2:
        return setName(index, value.toString());
    case 3:
        return setAddress(index, value.toUInt());
    default:
        return false;
    }
}

bool KinetPowerSupplyModel::setAddress(const QModelIndex&, uint) { return false; }
bool KinetPowerSupplyModel::setName(const QModelIndex&, const QString&) { return false; }
bool KinetPowerSupplyModel::setType(const QModelIndex&, const QString&) { return false; }
bool KinetPowerSupplyModel::setNumber(const QModelIndex&, uint) { return false; }

QModelIndex KinetPowerSupplyModel::indexForPowerSupply(quint32 supplyId) const
{
    const int row = rowForObject(supplyId);
    return row < 0 ? QModelIndex() : index(row, 0);
}

QVariant KinetPowerSupplyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Number");
    case 1:
        return tr("Type");
    case 2:
        return tr("Name");
    case 3:
        return tr("IP Address");
    default:
        return {};
    }
}

const UniverseSet* KinetPowerSupplyModel::universesOfSupply(quint32 supplyId) const
{
    auto it = m_supplyUniverses.find(supplyId);
    return it == m_supplyUniverses.end() ? nullptr : &it->second;
}

bool KinetPowerSupplyModel::refreshSupplyUniverses(quint32 supplyId)
{
    const auto s = supply(supplyId);
    if (!s)
        return m_supplyUniverses.erase(supplyId) > 0;
    UniverseSet set(InitialUniverseBits);
    for (quint32 port = 0; port < s->getPortCount() && port <= 0xFFFF; ++port) {
        const qint32 universeId = UsageTracker::universeOfPowerSupplyPort(supplyId, quint16(port));
        if (universeId == -1)
            continue;
        const auto universe = Archive::ConstObjectPtr<Universe>(Archive::getObject(Universe::ArrayId, quint32(universeId)));
        if (!universe)
            continue;
        // Bounded, so that a hostile number cannot make a set of half a gigabyte.
        const std::size_t number = universe->getUserNumber();
        if (number >= MaxUniverseBits)
            continue;
        if (number >= set.size())
            set.resize(std::max(number + 1, std::min(set.size() * 2, MaxUniverseBits)));
        set.set(number);
    }
    auto [it, inserted] = m_supplyUniverses.try_emplace(supplyId, set);
    if (inserted)
        return true;
    if (it->second == set)
        return false;
    it->second = std::move(set);
    return true;
}

void KinetPowerSupplyModel::activateProject()
{
    beginResetModel();
    if (Archive::databaseExists() && Archive::findArray(KinetPowerSupply::ArrayId)) {
        Archive::ObjectIterator<KinetPowerSupply> it(Archive::getArray(KinetPowerSupply::ArrayId));
        while (it.next()) {
            const quint32 id = it.currentId();
            appendRow({id, supplyName(id), it.current()});
            refreshSupplyUniverses(id);
        }
    }
    endResetModel();
}

void KinetPowerSupplyModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    m_supplyUniverses.clear();
    endResetModel();
}

void KinetPowerSupplyModel::onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const bool hasNew = change.newObject().hasObject();
        const bool hasOld = change.oldObject().hasObject();
        if (hasNew && !hasOld)
            refreshSupplyUniverses(change.objectId);
        else if (!hasNew && hasOld)
            m_supplyUniverses.erase(change.objectId);
    }
    handleArrayChange(signal, supplyName);
}

void KinetPowerSupplyModel::onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    std::set<quint32> touched;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto after = Archive::ConstObjectPtr<Universe>(change.newObject());
        const auto before = Archive::ConstObjectPtr<Universe>(change.oldObject());
        const bool wasKinet = before && before->getKey().type == Patch::ProtocolKinet;
        const bool isKinet = after && after->getKey().type == Patch::ProtocolKinet;
        if (!wasKinet && !isKinet)
            continue;
        if (wasKinet && isKinet && before->getUserNumber() == after->getUserNumber()
            && before->getKey() == after->getKey())
            continue;
        if (wasKinet)
            touched.insert(before->getKey().getNumber());
        if (isKinet)
            touched.insert(after->getKey().getNumber());
    }
    for (quint32 supplyId : touched) {
        if (m_supplyUniverses.count(supplyId) == 0)
            continue;
        if (!refreshSupplyUniverses(supplyId))
            continue;
        if (const int row = rowForObject(supplyId); row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {});
    }
}
