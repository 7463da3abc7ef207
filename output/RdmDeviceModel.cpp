#include "output/RdmDeviceModel.h"

#include <QtGui/QColor>

#include <algorithm>
#include <map>

namespace {

std::map<RdmKey, FixtureModelKey>& rememberedTypes()
{
    static std::map<RdmKey, FixtureModelKey> types;
    return types;
}

// The channels of a device's range that lie inside the universe ([first, end)); none for a
// device without an address.
std::pair<uint32_t, uint32_t> channelsOf(const Rdm::DeviceInfo& info)
{
    if (info.startAddress == 0 || info.startAddress > 512)
        return {0, 0};
    const uint32_t first = info.startAddress - 1u;
    return {first, std::min<uint32_t>(first + info.footprint, 512)};
}

QString flagsText(uint16_t flags)
{
    QStringList words;
    if (flags & 0x1)
        words << QStringLiteral("Proxy");
    if (flags & 0x2)
        words << QStringLiteral("Sub devices");
    if (flags & 0x8)
        words << QStringLiteral("Proxied");
    return words.join(QStringLiteral(", "));
}

} // namespace

RdmDeviceModel::RdmDeviceModel(const Rdm::UniverseKey& universe, Rdm::NodeLink* link, Lookups lookups, QObject* parent)
    : QAbstractTableModel(parent)
    , m_interface(std::make_shared<RdmUniverseCommsInterface>(link))
    , m_lookups(std::move(lookups))
{
    m_interface->setUniverseKey(universe);
    connect(m_interface.get(), &RdmUniverseCommsInterface::deviceStartAddressChanged, this,
            &RdmDeviceModel::onStartAddressChanged);
    connect(m_interface.get(), &RdmUniverseCommsInterface::devicePersonalityChanged, this,
            &RdmDeviceModel::onPersonalityChanged);
    connect(m_interface.get(), &RdmUniverseCommsInterface::devicePersonalityDescriptionChanged, this, [this] {
        if (!m_rows.empty())
            emit dataChanged(index(0, Personality), index(int(m_rows.size()) - 1, Personality));
    });
    connect(m_interface.get(), &RdmUniverseCommsInterface::deviceModelDescriptionChanged, this, [this] {
        if (!m_rows.empty())
            emit dataChanged(index(0, Model), index(int(m_rows.size()) - 1, Model));
    });
}

RdmDeviceModel::~RdmDeviceModel()
{
    if (m_identifyOn)
        m_interface->identify(m_identify, false);
}

void RdmDeviceModel::addDevice(const Rdm::DeviceInfo& info)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    Row row;
    row.info = info;
    if (m_lookups.manufacturerName)
        row.manufacturer = m_lookups.manufacturerName(info);
    if (row.manufacturer.isEmpty())
        row.manufacturer = QStringLiteral("Unknown (id: 0x%1)").arg(info.id.manufacturer, 4, 16, QLatin1Char('0'));
    readFixture(row);
    // A type the user chose for this kind of device before wins over the library's.
    const RdmKey key = rdmKeyOf(info);
    if (const auto remembered = rememberedType(key)) {
        row.type = *remembered;
    } else if (m_lookups.libraryType) {
        row.type = m_lookups.libraryType(key);
        row.typeFromLibrary = row.type.isValid();
    }
    setType(row, row.type);
    m_rows.push_back(row);
    markUsage(info);
    endInsertRows();
    // A new range can make older rows clash.
    if (at > 0)
        emit dataChanged(index(0, StartAddress), index(at - 1, StartAddress), {Qt::ForegroundRole, Qt::ToolTipRole});
}

void RdmDeviceModel::readFixture(Row& row) const
{
    row.fixtureId = m_lookups.fixtureWithUid ? m_lookups.fixtureWithUid(row.info.id) : -1;
    row.fixture = {};
    row.fixtureName.clear();
    if (row.fixtureId == -1)
        return;
    if (m_lookups.fixtureDetails)
        row.fixture = m_lookups.fixtureDetails(row.fixtureId);
    row.fixtureName = row.fixture.displayName;
    if (row.fixtureName.isEmpty() && m_lookups.fixtureDisplayName)
        row.fixtureName = m_lookups.fixtureDisplayName(row.fixtureId);
}

void RdmDeviceModel::setType(Row& row, FixtureModelKey type)
{
    row.type = type;
    row.typeDetails = m_lookups.typeDetails && type.isValid() ? m_lookups.typeDetails(type) : TypeDetails{};
    computeProblems(row);
}

void RdmDeviceModel::computeProblems(Row& row)
{
    row.problems = 0;
    int footprint = row.typeDetails.footprint;
    if (row.fixture.modelKey.isValid()) {
        if (row.type.isValid() && row.type != row.fixture.modelKey)
            row.problems |= TypeMismatch;
        footprint = row.fixture.footprint;
    } else if (!row.type.isValid()) {
        row.problems |= TypeUnknown;
    }
    if (footprint != int(row.info.footprint))
        row.problems |= FootprintMismatch;
}

RdmKey RdmDeviceModel::rdmKeyOf(const Rdm::DeviceInfo& info)
{
    RdmKey key;
    key.manufacturer = info.id.manufacturer;
    key.model = info.modelId;
    key.personality = info.personality;
    return key;
}

std::optional<FixtureModelKey> RdmDeviceModel::rememberedType(const RdmKey& key)
{
    const auto it = rememberedTypes().find(key);
    return it == rememberedTypes().end() ? std::nullopt : std::optional<FixtureModelKey>(it->second);
}

void RdmDeviceModel::forgetRememberedTypes()
{
    rememberedTypes().clear();
}

int RdmDeviceModel::problems(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].problems : 0;
}

bool RdmDeviceModel::hasProblems() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.problems != 0; });
}

void RdmDeviceModel::refreshFixtures()
{
    // The problem flags follow the new fixture details too, so the table never shows a stale
    // mismatch after the project changed.
    for (Row& row : m_rows) {
        readFixture(row);
        computeProblems(row);
    }
    if (!m_rows.empty()) {
        emit dataChanged(index(0, Fixture), index(int(m_rows.size()) - 1, Fixture));
        emit dataChanged(index(0, Type), index(int(m_rows.size()) - 1, Type));
    }
}

std::vector<RdmDeviceModel::PatchEntry> RdmDeviceModel::patchEntries() const
{
    std::vector<PatchEntry> entries;
    for (const Row& row : m_rows) {
        if (row.problems != 0 || row.info.startAddress == 0 || row.info.startAddress > 512)
            continue;
        const quint16 start = quint16(row.info.startAddress - 1);
        if (row.fixtureId != -1) {
            PatchEntry entry;
            entry.fixtureId = row.fixtureId;
            entry.startAddress = start;
            entry.uid = row.info.id;
            entries.push_back(entry);
        } else if (row.type.isValid() && row.typeDetails.footprint == int(row.info.footprint) &&
                   row.typeDetails.patchPoint != NoPatchPoint) {
            entries.push_back({-1, row.type, row.typeDetails.patchPoint, start, row.info.id});
        }
    }
    return entries;
}

int RdmDeviceModel::countSameDevicesWithOtherType(const RdmKey& key, FixtureModelKey type) const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [&](const Row& r) {
        return r.fixtureId == -1 && rdmKeyOf(r.info) == key && r.type != type;
    }));
}

void RdmDeviceModel::applyTypeToSameDevices(const RdmKey& key, FixtureModelKey type)
{
    for (Row& row : m_rows)
        if (row.fixtureId == -1 && rdmKeyOf(row.info) == key)
            setType(row, type);
    if (!m_rows.empty())
        emit dataChanged(index(0, Type), index(int(m_rows.size()) - 1, Type));
}

void RdmDeviceModel::clear()
{
    beginResetModel();
    if (m_identifyOn) {
        m_interface->identify(m_identify, false);
        m_identifyOn = false;
    }
    m_rows.clear();
    m_usage.fill(0);
    endResetModel();
}

std::optional<int> RdmDeviceModel::findRow(const Rdm::DeviceId& device) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].info.id == device)
            return int(i);
    return std::nullopt;
}

void RdmDeviceModel::markUsage(const Rdm::DeviceInfo& info)
{
    const auto [first, end] = channelsOf(info);
    for (uint32_t c = first; c < end; ++c)
        ++m_usage[c];
}

void RdmDeviceModel::rebuildUsage()
{
    m_usage.fill(0);
    for (const Row& r : m_rows)
        markUsage(r.info);
}

bool RdmDeviceModel::clashes(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    const auto [first, end] = channelsOf(m_rows[size_t(row)].info);
    for (uint32_t c = first; c < end; ++c)
        if (m_usage[c] > 1)
            return true;
    return false;
}

int RdmDeviceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RdmDeviceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RdmDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    const Rdm::DeviceInfo& info = r.info;
    if (role == DeviceIdRole)
        return QVariant::fromValue(info.id);
    if (role == FixtureIdRole)
        return r.fixtureId;
    if (role == RdmKeyRole)
        return QVariant::fromValue(rdmKeyOf(info));
    if (role == TypeRole)
        return QVariant::fromValue(r.type);
    if (role == Qt::ForegroundRole) {
        const bool red = (index.column() == StartAddress && clashes(index.row())) ||
                         (index.column() == Type && r.problems != 0);
        return red ? QVariant(QColor(Qt::red)) : QVariant();
    }
    if (role == Qt::ToolTipRole) {
        if (index.column() == StartAddress && clashes(index.row()))
            return tr("The device's address clashes with another discovered device.");
        if (index.column() == Type) {
            if (r.problems & TypeUnknown)
                return tr("The device's type is unknown.");
            if (r.problems & TypeMismatch)
                return tr("The device's type doesn't match %1.").arg(r.fixtureName);
            if (r.problems & FootprintMismatch)
                return tr("The device's footprint doesn't match the footprint of %1.")
                    .arg(r.fixtureId != -1 ? r.fixtureName : r.typeDetails.name);
        }
        return {};
    }
    if (role == SortRole) {
        switch (index.column()) {
        case Device: return qulonglong(info.id.device) * 65536u + info.id.subDevice;
        case Personality: return info.personality;
        case Footprint: return info.footprint;
        case StartAddress: return info.startAddress;
        case Flags: return info.flags;
        default: role = Qt::DisplayRole;
        }
    }
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Identify: return isIdentifying(info.id);
        case Footprint: return info.footprint;
        case StartAddress: return info.startAddress;
        case Personality: return info.personality;
        case Type: return QVariant::fromValue(r.type);
        default: return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    const Rdm::DeviceVariant variant(info);
    switch (index.column()) {
    case Identify: return isIdentifying(info.id) ? tr("Yes") : QString();
    case Device: {
        QString text = QStringLiteral("%1").arg(info.id.device, 8, 16, QLatin1Char('0'));
        if (info.id.subDevice != 0)
            text += QStringLiteral(":%1").arg(info.id.subDevice);
        return text;
    }
    case Fixture: return r.fixtureName;
    case Manufacturer: return r.manufacturer;
    case Model: {
        const QString description = m_interface->modelDescription(variant);
        return description.isEmpty() ? QStringLiteral("0x%1").arg(info.modelId, 4, 16, QLatin1Char('0')) : description;
    }
    case Personality: return m_interface->personalityDescription(variant, info.personality);
    case Type:
        if (r.fixtureId != -1 && !r.fixture.modelName.isEmpty())
            return r.fixture.modelName;
        return r.typeDetails.name.isEmpty() ? tr("Unknown") : r.typeDetails.name;
    case Footprint: return info.footprint <= 512 ? QVariant(info.footprint) : QVariant(QString());
    case StartAddress: return info.startAddress > 512 ? QVariant(QStringLiteral("-")) : QVariant(info.startAddress);
    case Flags: return flagsText(info.flags);
    default: return {};
    }
}

void RdmDeviceModel::setIdentify(const Rdm::DeviceId& device, bool on)
{
    if (on) {
        if (m_identifyOn && m_identify == device)
            return;
        if (m_identifyOn)
            m_interface->identify(m_identify, false);
        m_identify = device;
        m_identifyOn = m_interface->identify(device, true);
    } else if (m_identifyOn) {
        m_interface->identify(m_identify, false);
        m_identifyOn = false;
    }
}

bool RdmDeviceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(m_rows.size()))
        return false;
    Row& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case Type: {
        if (!value.canConvert<FixtureModelKey>())
            return false;
        const FixtureModelKey type = value.value<FixtureModelKey>();
        if (type == r.type)
            return false;
        setType(r, type);
        rememberedTypes()[rdmKeyOf(r.info)] = type;
        emit dataChanged(index, index);
        return true;
    }
    case Identify:
        if (!value.canConvert<bool>())
            return false;
        setIdentify(r.info.id, value.toBool());
        if (!m_rows.empty())
            emit dataChanged(this->index(0, Identify), this->index(int(m_rows.size()) - 1, Identify));
        return false;
    case Personality: {
        bool ok = false;
        const uint personality = value.toUInt(&ok);
        if (!ok || personality == 0 || personality > 255 || personality == r.info.personality)
            return false;
        return m_interface->setPersonality(r.info.id, uint8_t(personality));
    }
    case StartAddress: {
        // Addresses are 1 to 512; anything else is refused.
        bool ok = false;
        const uint address = value.toUInt(&ok);
        if (!ok || address == 0 || address > 512 || address == r.info.startAddress)
            return false;
        return m_interface->setStartAddress(r.info.id, address - 1);
    }
    default: return false;
    }
}

Qt::ItemFlags RdmDeviceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() == Identify)
        return Qt::ItemIsEnabled;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == StartAddress)
        return base | Qt::ItemIsEditable;
    if (index.column() == Type && index.row() < int(m_rows.size())) {
        const Row& r = m_rows[size_t(index.row())];
        return r.typeFromLibrary || r.fixtureId != -1 ? base : base | Qt::ItemIsEditable;
    }
    if (index.column() == Personality && index.row() < int(m_rows.size()) &&
        m_rows[size_t(index.row())].info.personalityCount >= 2)
        return base | Qt::ItemIsEditable;
    return base;
}

QVariant RdmDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const headers[] = {"Identify", "Device", "Fixture", "Manufacturer", "Model",
                                          "Personality", "Type", "Footprint", "Start Address", "Flags"};
    return section >= 0 && section < ColumnCount ? tr(headers[section]) : QVariant();
}

void RdmDeviceModel::onStartAddressChanged(const Rdm::DeviceId& device, uint16_t address)
{
    const auto row = findRow(device);
    if (!row)
        return;
    m_rows[size_t(*row)].info.startAddress = address;
    rebuildUsage();
    emit dataChanged(index(0, StartAddress), index(int(m_rows.size()) - 1, StartAddress),
                     {Qt::DisplayRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

void RdmDeviceModel::onPersonalityChanged(const Rdm::DeviceId& device, uint8_t personality)
{
    const auto row = findRow(device);
    if (!row)
        return;
    m_rows[size_t(*row)].info.personality = personality;
    emit dataChanged(index(*row, Personality), index(*row, Personality));
}
