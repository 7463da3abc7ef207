#include "astronomy/GeoLists.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <cmath>
#include <functional>

// The lists live in a static library: its resources are registered on first use.
static void registerGeoResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(geo);
        return true;
    }();
    (void)registered;
}

namespace {

const QStringList Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const QStringList Weekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Calls `take` with the captures of every line that matches; other lines are skipped.
void readLines(const QString& path, const QRegularExpression& pattern,
               const std::function<void(const QRegularExpressionMatch&)>& take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            take(match);
    }
}

qint32 minutesOfHours(const QString& text)
{
    return qint32(std::trunc(text.toDouble() * 60.0));
}

int indexIn(const QStringList& list, const QString& text)
{
    const int i = list.indexOf(text);
    return i < 0 ? 0 : i;
}

} // namespace

DstRule parseDstRule(const QString& month, const QString& day, const QString& time)
{
    DstRule rule;
    rule.month = quint8(Months.indexOf(month) + 1);
    if (day.startsWith(QLatin1String("last"))) {
        rule.day = 0;
        rule.weekday = quint8(indexIn(Weekdays, day.size() < 4 ? day : day.right(3)));
    } else if (day.mid(3, 2) == QLatin1String(">=")) {
        bool ok = false;
        const int n = day.mid(5).toInt(&ok);
        rule.day = quint8(ok ? n : 0);
        rule.weekday = quint8(indexIn(Weekdays, day.left(3)));
    }
    QString t = time;
    if (t.endsWith(QLatin1Char('u'))) {
        rule.reference = DstRule::Utc;
        t.chop(1);
    } else if (t.endsWith(QLatin1Char('s'))) {
        rule.reference = DstRule::LocalStandard;
        t.chop(1);
    }
    const int colon = t.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const int hours = t.left(colon).toInt();
        const int minutes = t.mid(colon + 1).toInt();
        rule.minutes = quint16((hours & 0x3FFF) * 60 + minutes);
    }
    return rule;
}

GeoCoord geoCoordFromDecimal(double value)
{
    const double a = std::fabs(value);
    const double degrees = std::trunc(a);
    const double m = std::fabs(a - degrees) * 60.0;
    const double minutes = std::trunc(m);
    const double seconds = std::trunc((m - minutes) * 60.0);
    return GeoCoord::fromParts(value < 0, int(degrees), int(minutes), int(seconds));
}

CityModel::CityModel(const QString& folder, QObject* parent)
    : QAbstractListModel(parent)
{
    registerGeoResources();
    const QString base = withSlash(folder);
    static const QRegularExpression rulePattern(
        QStringLiteral("^(.+)\\t(\\w+)\\t(.+)\\t(.+)\\t(\\w+)\\t(.+)\\t(.+)$"));
    readLines(base + QStringLiteral("dstrules.txt"), rulePattern, [&](const QRegularExpressionMatch& m) {
        const QString name = m.captured(1);
        if (m_rules.count(name) != 0)
            return;
        m_rules[name] = {parseDstRule(m.captured(2), m.captured(3), m.captured(4)),
                         parseDstRule(m.captured(5), m.captured(6), m.captured(7))};
    });
    static const QRegularExpression cityPattern(QStringLiteral(
        "^(.+)\\t(.+)\\t(-?\\d+(?:.\\d+)?)\\t(-?\\d+(?:.\\d+)?)\\t(.+)\\t(.*)$"));
    readLines(base + QStringLiteral("citylist.txt"), cityPattern, [&](const QRegularExpressionMatch& m) {
        CityEntry entry;
        entry.city = m.captured(1);
        entry.country = m.captured(2);
        entry.latitude = geoCoordFromDecimal(m.captured(3).toDouble());
        entry.longitude = geoCoordFromDecimal(m.captured(4).toDouble());
        entry.offsetMinutes = minutesOfHours(m.captured(5));
        entry.ruleSet = m.captured(6);
        m_cities.push_back(entry);
    });
}

int CityModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cities.size());
}

int CityModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant CityModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0
        || index.row() >= int(m_cities.size()))
        return {};
    const CityEntry& entry = m_cities[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return entry.city + QStringLiteral(", ") + entry.country;
    case LatitudeRole: return QVariant::fromValue(entry.latitude);
    case LongitudeRole: return QVariant::fromValue(entry.longitude);
    case OffsetRole: return int(entry.offsetMinutes);
    case RuleSetRole: return entry.ruleSet;
    case DstRulesRole: {
        const auto it = m_rules.find(entry.ruleSet);
        if (it == m_rules.end())
            return {};
        return QVariant::fromValue(it->second);
    }
    default: return {};
    }
}

QModelIndex CityModel::indexOfLocation(const GeoCoord& latitude, const GeoCoord& longitude) const
{
    for (std::size_t i = 0; i < m_cities.size(); ++i)
        if (m_cities[i].latitude == latitude && m_cities[i].longitude == longitude)
            return index(int(i), 0);
    return {};
}

DstRules CityModel::dstRules(const QString& name) const
{
    const auto it = m_rules.find(name);
    return it == m_rules.end() ? DstRules() : it->second;
}

TimeZoneModel::TimeZoneModel(const QString& folder, QObject* parent)
    : QAbstractListModel(parent)
{
    registerGeoResources();
    static const QRegularExpression pattern(QStringLiteral("^(-?\\d+(?:.\\d+)?)\\t(.*)\\t(.+)$"));
    readLines(withSlash(folder) + QStringLiteral("timeoffsets.txt"), pattern,
              [&](const QRegularExpressionMatch& m) {
                  TimeZoneEntry entry;
                  entry.offsetMinutes = minutesOfHours(m.captured(1));
                  entry.ruleSet = m.captured(2);
                  const qint32 offset = entry.offsetMinutes;
                  if (offset == 0) {
                      entry.text = QStringLiteral("(UTC) ") + m.captured(3);
                  } else {
                      const qint32 a = offset < 0 ? -offset : offset;
                      entry.text = QStringLiteral("(UTC%1%2:%3) ")
                                       .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                                       .arg(a / 60, 2, 10, QLatin1Char('0'))
                                       .arg(a % 60, 2, 10, QLatin1Char('0'))
                          + m.captured(3);
                  }
                  const auto key = std::make_pair(entry.offsetMinutes, entry.ruleSet);
                  if (m_index.count(key) != 0)
                      return;
                  m_index[key] = int(m_rows.size());
                  m_rows.push_back(entry);
              });
}

int TimeZoneModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TimeZoneModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TimeZoneModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0
        || index.row() >= int(m_rows.size()))
        return {};
    const TimeZoneEntry& entry = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return entry.text;
    case OffsetRole: return int(entry.offsetMinutes);
    case RuleSetRole: return entry.ruleSet;
    default: return {};
    }
}

QModelIndex TimeZoneModel::indexOf(qint32 offsetMinutes, const QString& ruleSet) const
{
    const auto it = m_index.find(std::make_pair(offsetMinutes, ruleSet));
    return it == m_index.end() ? QModelIndex() : index(it->second, 0);
}
