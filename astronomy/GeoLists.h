#pragma once
// The built-in lists behind the project-location editor: cities with their coordinates, UTC
// offset and daylight-saving rule set, time zones, and the named daylight-saving rule sets. They
// are read once from three tab-separated resource files in one folder (":/geo" in the program).

#include "nimbet_core/TimeZone.h"
#include "scheduling/GeoCoord.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// DstRule and DstRules are the daylight-saving rules of nimbet_core/TimeZone.h.
Q_DECLARE_METATYPE(DstRules)

// One transition from its month ("Jan" ... "Dec"), day ("lastSun" or "Sun>=8") and time ("h:mm"
// up to 24:00, with "u" for UTC or "s" for local standard time); nothing when a field is not one
// of these. A line with such a field, a latitude beyond 90 degrees, a longitude beyond 180 or an
// offset of a day or more is skipped like a line that does not match.
std::optional<DstRule> parseDstRule(const QString& month, const QString& day, const QString& time);
// Truncates to whole seconds: {1 when negative, degrees, minutes, seconds}.
GeoCoord geoCoordFromDecimal(double degrees);

struct CityEntry {
    QString city;
    QString country;
    GeoCoord latitude;
    GeoCoord longitude;
    qint32 offsetMinutes = 0;
    QString ruleSet;
};

struct TimeZoneEntry {
    qint32 offsetMinutes = 0;
    QString ruleSet;
    QString text;
};

class CityModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LatitudeRole = Qt::UserRole + 1,
        LongitudeRole,
        OffsetRole,
        RuleSetRole,
        DstRulesRole,
    };

    explicit CityModel(const QString& folder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QModelIndex indexOfLocation(const GeoCoord& latitude, const GeoCoord& longitude) const;
    // All-zero rules for an unknown name.
    DstRules dstRules(const QString& name) const;
    const std::vector<CityEntry>& cities() const { return m_cities; }

private:
    std::vector<CityEntry> m_cities;
    std::map<QString, DstRules> m_rules;
};

class TimeZoneModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        OffsetRole = Qt::UserRole + 1,
        RuleSetRole,
    };

    explicit TimeZoneModel(const QString& folder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QModelIndex indexOf(qint32 offsetMinutes, const QString& ruleSet) const;

private:
    std::vector<TimeZoneEntry> m_rows;
    // Unique (offset, rule set) pairs, ordered by offset and then by name.
    std::map<std::pair<qint32, QString>, int> m_index;
};
