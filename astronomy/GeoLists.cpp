#include "astronomy/GeoLists.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <cmath>
#include <functional>
#include <optional>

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

// A decimal number (digits with an optional fraction, no exponent) in [-limit, limit], or nothing;
// the bound keeps every later conversion to an integer defined.
std::optional<double> boundedNumber(const QString& text, double limit)
{
    static const QRegularExpression decimal(QStringLiteral("^-?\\d{1,6}(?:\\.\\d{1,12})?$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    return value;
}

// Hours east of Greenwich as whole minutes; an offset of a day or more is refused.
std::optional<qint32> minutesOfHours(const QString& text)
{
    const std::optional<double> hours = boundedNumber(text, 24.0);
    if (!hours)
        return std::nullopt;
    const qint32 minutes = qint32(std::trunc(*hours * 60.0));
    if (minutes <= -24 * 60 || minutes >= 24 * 60)
        return std::nullopt;
    return minutes;
}

// A number of one to two decimal digits in [low, high].
std::optional<int> smallNumber(const QString& text, int low, int high)
{
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int value = text.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DstRule> parseDstRule(const QString& month, const QString& day, const QString& time)
{
    DstRule rule;
    const int monthIndex = Months.indexOf(month);
    if (monthIndex < 0)
        return std::nullopt;
    rule.month = quint8(monthIndex + 1);
    if (day.size() == 7 && day.startsWith(QLatin1String("last"))) {
        const int weekday = Weekdays.indexOf(day.right(3));
        if (weekday < 0)
            return std::nullopt;
        rule.day = 0;
        rule.weekday = quint8(weekday);
    } else if (day.mid(3, 2) == QLatin1String(">=")) {
        const int weekday = Weekdays.indexOf(day.left(3));
        const std::optional<int> n = smallNumber(day.mid(5), 1, 31);
        if (weekday < 0 || !n)
            return std::nullopt;
        rule.day = quint8(*n);
        rule.weekday = quint8(weekday);
    } else {
        return std::nullopt;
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
    if (colon < 0)
        return std::nullopt;
    const std::optional<int> hours = smallNumber(t.left(colon), 0, 24);
    const std::optional<int> minutes = t.size() - colon - 1 == 2 ? smallNumber(t.mid(colon + 1), 0, 59) : std::nullopt;
    // A transition at 24:00 (the end of the named day) is the latest one written.
    if (!hours || !minutes || *hours * 60 + *minutes > 24 * 60)
        return std::nullopt;
    rule.minutes = quint16(*hours * 60 + *minutes);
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
        const std::optional<DstRule> start = parseDstRule(m.captured(2), m.captured(3), m.captured(4));
        const std::optional<DstRule> end = parseDstRule(m.captured(5), m.captured(6), m.captured(7));
        if (start && end)
            m_rules[name] = {*start, *end};
    });
    static const QRegularExpression cityPattern(QStringLiteral(
        "^(.+)\\t(.+)\\t(-?\\d+(?:\\.\\d+)?)\\t(-?\\d+(?:\\.\\d+)?)\\t(.+)\\t(.*)$"));
    readLines(base + QStringLiteral("citylist.txt"), cityPattern, [&](const QRegularExpressionMatch& m) {
        const std::optional<double> latitude = boundedNumber(m.captured(3), 90.0);
        const std::optional<double> longitude = boundedNumber(m.captured(4), 180.0);
        const std::optional<qint32> offset = minutesOfHours(m.captured(5));
        if (!latitude || !longitude || !offset)
            return;
        CityEntry entry;
        entry.city = m.captured(1);
        entry.country = m.captured(2);
        entry.latitude = geoCoordFromDecimal(*latitude);
        entry.longitude = geoCoordFromDecimal(*longitude);
        entry.offsetMinutes = *offset;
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
    static const QRegularExpression pattern(QStringLiteral("^(-?\\d+(?:\\.\\d+)?)\\t(.*)\\t(.+)$"));
    readLines(withSlash(folder) + QStringLiteral("timeoffsets.txt"), pattern,
              [&](const QRegularExpressionMatch& m) {
                  const std::optional<qint32> minutes = minutesOfHours(m.captured(1));
                  if (!minutes)
                      return;
                  TimeZoneEntry entry;
                  entry.offsetMinutes = *minutes;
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
