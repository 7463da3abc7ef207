#pragma once
// The stations of a project (array 50): pieces of control equipment placed in one of the
// installation's spaces, each with a user number and name, a location and the product model it
// is. Touch stations add their page sets and panel settings, physical stations a few numbers.
// Apart from the common part nothing in the program interprets these settings; the model keeps
// them, copies them and writes them back unchanged.

#include "archive/ObjectBase.h"
#include "model/ProjectSettings.h"
#include "model/UserObjectId.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <boost/dynamic_bitset.hpp>

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class InStream;
class OutStream;

inline constexpr quint32 StationArrayId = 50;
inline constexpr int StationArrayCapacity = 100;

// The enumerations of model classes and page kinds; their values are stored as bare bytes, the
// registry only knows the names.
struct StationModelClass {
    static constexpr quint32 ArchiveTypeId = 449;
    static constexpr quint8 None = 255;
    // Classes below this are touch-panel stations; from it to 254 physical stations.
    static constexpr quint8 FirstPhysical = 100;
    // The physical class whose stations store one more number.
    static constexpr quint8 WithClassValue = 'g';
    void read(InStream&) {}
    void write(OutStream&) const {}
};

struct PageTemplateType {
    static constexpr quint32 ArchiveTypeId = 452;
    static constexpr quint8 Welcome = 203;
    void read(InStream&) {}
    void write(OutStream&) const {}
};

struct StationModel {
    static constexpr quint32 ArchiveTypeId = 450;
    // Files older than this have no resolution; their models get 800 x 480.
    static constexpr quint16 ResolutionSince = 388;

    QString name;
    QUuid uuid;
    quint8 modelClass = StationModelClass::None;
    QSize resolution;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const StationModel&, const StationModel&) = default;
};

struct PageKey {
    quint8 kind = 0;
    quint32 number = 0;

    friend auto operator<=>(const PageKey&, const PageKey&) = default;
    friend bool operator==(const PageKey&, const PageKey&) = default;
};
// uint8 kind, then uint32 number.
void readPageKey(InStream& in, PageKey& key);
void writePageKey(OutStream& out, const PageKey& key);

struct PageIdentifier {
    static constexpr quint32 ArchiveTypeId = 550;

    std::optional<PageKey> target;
    quint8 kind = 255;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const PageIdentifier&, const PageIdentifier&) = default;
};

struct WelcomePageZoneSettings {
    static constexpr quint32 ArchiveTypeId = 555;
    // Zone kinds: 0 unset, 2 a translatable text, 3 a plain text.
    quint8 kind = 0;
    QVariant value;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const WelcomePageZoneSettings&, const WelcomePageZoneSettings&) = default;
};

struct WelcomePageSettings {
    static constexpr quint32 ArchiveTypeId = 554;

    WelcomePageSettings();
    WelcomePageZoneSettings zone1;
    WelcomePageZoneSettings zone2;

    // Zone index (0, 1) to the zone's value as text, for the zones of kind 3 only.
    std::map<int, QString> zoneTexts() const;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const WelcomePageSettings&, const WelcomePageSettings&) = default;
};

struct PageSet {
    static constexpr quint32 ArchiveTypeId = 453;

    PageSet();
    std::map<PageKey, std::vector<PageKey>> pageMap;
    std::vector<PageKey> pages;
    WelcomePageSettings welcome;
    PageIdentifier identifier;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const PageSet&, const PageSet&) = default;
};

struct TouchStationEntry {
    static constexpr quint32 ArchiveTypeId = 571;
    QUuid uuid;
    QString text;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const TouchStationEntry&, const TouchStationEntry&) = default;
};

class Station : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 451;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    // A plain station cannot be copied: no object.
    Station* clone() const override { return nullptr; }

    const UserObjectId& userObjectId() const { return m_userObjectId; }
    qint32 getUserNumber() const { return m_userObjectId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userObjectId.setUserNumber(number); }
    const QString& getUserName() const { return m_userObjectId.getUserName(); }
    void setUserName(const QString& name) { m_userObjectId.setUserName(name); }
    const SpaceLocation& getLocation() const { return m_location; }
    void setLocation(const SpaceLocation& location) { m_location = location; }
    const StationModel& getModel() const { return m_model; }
    void setModel(const StationModel& model) { m_model = model; }
    quint32 getStationReference() const { return m_stationReference; }
    void setStationReference(quint32 v) { m_stationReference = v; }
    qint64 getStationValue() const { return m_stationValue; }
    void setStationValue(qint64 v) { m_stationValue = v; }

    friend bool operator==(const Station&, const Station&);

private:
    UserObjectId m_userObjectId;
    SpaceLocation m_location;
    StationModel m_model;
    quint32 m_stationReference = 0xFFFFFFFFu;
    qint64 m_stationValue = 0;
};

class PhysicalStation : public Station {
public:
    static constexpr quint32 ArchiveTypeId = 455;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PhysicalStation* clone() const override { return new PhysicalStation(*this); }

    quint32 physicalReference = 0xFFFFFFFFu;
    qint32 physicalValue = 500;
    quint32 physicalNumber = 0;
    quint32 physicalReference2 = 0xFFFFFFFFu;
    // Stored only for the model class 'g'.
    quint32 classValue = 0;

    friend bool operator==(const PhysicalStation&, const PhysicalStation&);
};

class TouchStation : public Station {
public:
    static constexpr quint32 ArchiveTypeId = 454;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TouchStation* clone() const override { return new TouchStation(*this); }

    const std::map<quint8, QString>& getTextByKey() const { return textByKey; }
    // An entry with an empty text removes its key; any other sets it.
    void setTextByKey(const std::map<quint8, QString>& texts);
    QUuid entryUuid(quint8 key) const;
    QString entryText(quint8 key) const;
    void setEntryUuid(quint8 key, const QUuid& uuid);
    void setEntryText(quint8 key, const QString& text);

    std::list<PageSet> pageSets;
    std::map<quint8, QString> textByKey;
    std::pair<QUuid, quint32> uuidPair{QUuid(), 0xFFFFFFFFu};
    quint8 byteSetting = 255;
    quint32 numberSetting = 0xFFFFFFFFu;
    std::map<quint32, quint8> byteByNumber;
    quint8 levelSetting = 127;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    qint32 intSetting1 = 0;
    qint32 intSetting2 = 4;
    std::map<quint8, TouchStationEntry> entryByKey;
    bool flag4 = true;
    quint8 byteSetting2 = 0;
    bool flag5 = true;
    bool flag6 = true;
    qint32 intSetting3 = 0;
    boost::dynamic_bitset<unsigned long> bits;

    friend bool operator==(const TouchStation&, const TouchStation&);
};

// A small record the registry knows and nothing else makes or reads: a uuid and a number.
class Theme : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 461;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Theme* clone() const override { return new Theme(*this); }

    QUuid uuid;
    quint32 number = 0;
};

// A new station of the model's kind with every default and a copy of the model: a touch station
// for classes below 100, a physical one for 100 to 254, null for 255.
std::unique_ptr<Station> createStationForModel(const StationModel& model);

// The text of the station at an index of array 50 in the current database: its name, or the
// model's name, a space and its number when it has none (then *generated becomes true; false for
// a name); with `withNumber` the number and ": " go first. Empty, leaving *generated alone, for
// index -1, an empty slot or an object that is no station.
QString stationDisplayName(int objectIndex, bool withNumber, bool* generated = nullptr);
