#include "appengine/KinetPowerSupplyLibrary.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/NaturalCompare.h"
#include "output/KinetPowerSupply.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

static void initialiseAppengineResources() { Q_INIT_RESOURCE(appengine_resources); }

namespace {

// A decimal number held in 32 bits; text that is not one, or 2^32 and more, counts as 0.
quint32 number(const QString& field)
{
    bool ok = false;
    const qulonglong v = field.toULongLong(&ok, 10);
    return ok && v <= 0xFFFFFFFFull ? quint32(v) : 0;
}

} // namespace

KinetPowerSupplyLibrary::KinetPowerSupplyLibrary(const QString& path, QObject* parent)
    : QAbstractListModel(parent)
{
    initialiseAppengineResources();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        load(file);
}

QString KinetPowerSupplyLibrary::normalisedName(const QString& name)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
    return name.toLower().remove(other);
}

bool KinetPowerSupplyLibrary::splitFields(const QString& line, QStringList& fields)
{
    fields.clear();
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\') {
            if (i + 1 >= line.size())
                return false;
            const QChar next = line.at(++i);
            if (next == u'"' || next == u'\\')
                field += next;
            else if (next == u'n')
                field += u'\n';
            else
                return false;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return true;
}

void KinetPowerSupplyLibrary::load(QIODevice& device)
{
    beginResetModel();
    m_types.clear();
    m_serials.clear();
    m_names.clear();
    QTextStream in(&device);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line))
        readLine(line);
    m_libraryCount = int(m_types.size());
    endResetModel();
}

void KinetPowerSupplyLibrary::readLine(const QString& raw)
{
    if (raw.startsWith(QLatin1String("//")))
        return;
    const QString line = raw.trimmed();
    if (line.isEmpty())
        return;
    QStringList fields;
    if (!splitFields(line, fields) || fields.size() < 4)
        return;
    const QString key = normalisedName(fields.at(0));
    if (m_names.count(key))
        return;
    Type type;
    type.name = fields.at(0);
    type.portCount = number(fields.at(1));
    type.protocolVersion = quint8(number(fields.at(2)) & 0xFF);
    type.chromasic = number(fields.at(3)) != 0;
    const int row = int(m_types.size());
    m_types.push_back(type);
    m_names[key] = row;

    static const QRegularExpression serial(QStringLiteral("0x([0-9a-fA-F]{4,4})(?:-0x([0-9a-fA-F]{4,4}))?"));
    for (qsizetype i = 4; i < fields.size(); ++i) {
        const QRegularExpressionMatch m = serial.match(fields.at(i));
        if (!m.hasMatch())
            continue;
        const uint first = m.captured(1).toUInt(nullptr, 16);
        const uint last = m.capturedLength(2) ? m.captured(2).toUInt(nullptr, 16) : first;
        // A later line takes a serial number over from an earlier one.
        for (uint s = first; s <= last; ++s)
            m_serials[quint16(s)] = row;
    }
}

int KinetPowerSupplyLibrary::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_types.size());
}

QVariant KinetPowerSupplyLibrary::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_types.size()))
        return {};
    const Type& t = m_types[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return t.name;
    case PortCountRole:
        return t.portCount;
    case ProtocolVersionRole:
        return int(t.protocolVersion);
    case ChromasicRole:
        return t.chromasic;
    default:
        return {};
    }
}

int KinetPowerSupplyLibrary::rowOfSerial(quint16 serial) const
{
    const auto it = m_serials.find(serial);
    return it == m_serials.end() ? -1 : it->second;
}

int KinetPowerSupplyLibrary::rowOfName(const QString& name) const
{
    const auto it = m_names.find(normalisedName(name));
    return it == m_names.end() ? -1 : it->second;
}

QModelIndex KinetPowerSupplyLibrary::indexOf(const QString& name) const
{
    const int row = rowOfName(name);
    return row < 0 ? QModelIndex() : index(row, 0);
}

QModelIndex KinetPowerSupplyLibrary::indexOfSerial(quint16 serial) const
{
    const int row = rowOfSerial(serial);
    return row < 0 ? QModelIndex() : index(row, 0);
}

void KinetPowerSupplyLibrary::addProjectTypes(int databaseId)
{
    if (!Archive::findArray(KinetPowerSupply::ArrayId, databaseId))
        return;
    for (Archive::ObjectIterator<KinetPowerSupply> it(Archive::getArray(KinetPowerSupply::ArrayId, databaseId)); it.next();) {
        const KinetPowerSupply::SupplyType& type = it.current()->getSupplyType();
        if (!type.name.isEmpty())
            addType({type.name, type.portCount, type.typeByte, type.flag});
    }
}

bool KinetPowerSupplyLibrary::addType(const Type& type)
{
    const QString key = normalisedName(type.name);
    if (m_names.count(key))
        return false;
    const int row = int(m_types.size());
    beginInsertRows(QModelIndex(), row, row);
    m_types.push_back(type);
    m_names[key] = row;
    endInsertRows();
    return true;
}

void KinetPowerSupplyLibrary::removeProjectTypes()
{
    if (projectTypeCount() <= 0)
        return;
    beginRemoveRows(QModelIndex(), m_libraryCount, int(m_types.size()) - 1);
    for (auto it = m_names.begin(); it != m_names.end();)
        it = it->second >= m_libraryCount ? m_names.erase(it) : std::next(it);
    m_types.resize(std::size_t(m_libraryCount));
    endRemoveRows();
}

KinetPowerSupplyLibrarySortProxy::KinetPowerSupplyLibrarySortProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

bool KinetPowerSupplyLibrarySortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return naturalCompare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}
