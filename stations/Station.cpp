#include "stations/Station.h"

#include "model/StreamSupport.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

MODEL_REGISTER_RECORD(StationModelClass)
MODEL_REGISTER_RECORD(StationModel)
MODEL_REGISTER_CLASS(Station)
MODEL_REGISTER_RECORD(PageTemplateType)
MODEL_REGISTER_RECORD(PageSet)
MODEL_REGISTER_CLASS(TouchStation)
MODEL_REGISTER_CLASS(PhysicalStation)
MODEL_REGISTER_CLASS(Theme)
MODEL_REGISTER_RECORD(PageIdentifier)
MODEL_REGISTER_RECORD(WelcomePageSettings)
MODEL_REGISTER_RECORD(WelcomePageZoneSettings)
MODEL_REGISTER_RECORD(TouchStationEntry)

namespace {

QVariant welcomeText()
{
    return QVariant(QCoreApplication::translate("QObject", "Welcome"));
}

// Page keys of old files have no number.
void readVersionedPageKey(InStream& in, PageKey& key)
{
    in >> key.kind;
    key.number = 0;
    if (in.version() >= 371)
        in >> key.number;
}

void readPageKeys(InStream& in, std::vector<PageKey>& keys)
{
    keys.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        PageKey key;
        readVersionedPageKey(i, key);
        keys.push_back(key);
    });
}

void writePageKeys(OutStream& out, const std::vector<PageKey>& keys)
{
    Model::writeCounted(out, ClassCode::Vector, keys, [](OutStream& o, const PageKey& k) { writePageKey(o, k); });
}

} // namespace

void readPageKey(InStream& in, PageKey& key)
{
    in >> key.kind >> key.number;
}

void writePageKey(OutStream& out, const PageKey& key)
{
    out << key.kind << key.number;
}

// ---- StationModel ----

void StationModel::read(InStream& in)
{
    in >> name >> uuid >> modelClass;
    if (in.version() >= ResolutionSince)
        in >> resolution;
    else
        resolution = QSize(800, 480);
}

void StationModel::write(OutStream& out) const
{
    out << name << uuid << modelClass << resolution;
}

// ---- PageIdentifier ----

void PageIdentifier::read(InStream& in)
{
    in >> kind;
    target.reset();
    if (in.version() > 700) {
        in.openTag(ClassCode::Optional);
        bool present = false;
        in >> present;
        if (present) {
            PageKey key;
            readPageKey(in, key);
            target = key;
        }
        in.closeTag(ClassCode::Optional);
        return;
    }
    quint32 number = 0;
    in >> number;
    if (number != 0xFFFFFFFFu && kind <= 4)
        target = PageKey{0, number};
}

void PageIdentifier::write(OutStream& out) const
{
    out << kind;
    out.openTag(ClassCode::Optional, true);
    out << bool(target.has_value());
    if (target)
        writePageKey(out, *target);
    out.closeTag(ClassCode::Optional);
}

// ---- Welcome page ----

void WelcomePageZoneSettings::read(InStream& in)
{
    in >> kind >> value;
}

void WelcomePageZoneSettings::write(OutStream& out) const
{
    out << kind << value;
}

WelcomePageSettings::WelcomePageSettings()
{
    zone1.kind = 2;
    zone1.value = welcomeText();
}

std::map<int, QString> WelcomePageSettings::zoneTexts() const
{
    std::map<int, QString> texts;
    if (zone1.kind == 3)
        texts[0] = zone1.value.toString();
    if (zone2.kind == 3)
        texts[1] = zone2.value.toString();
    return texts;
}

void WelcomePageSettings::read(InStream& in)
{
    Model::readRecord(in, zone1);
    Model::readRecord(in, zone2);
}

void WelcomePageSettings::write(OutStream& out) const
{
    Model::writeRecord(out, zone1);
    Model::writeRecord(out, zone2);
}

// ---- PageSet ----

PageSet::PageSet()
    : pages{PageKey{PageTemplateType::Welcome, 0}}
{
}

void PageSet::read(InStream& in)
{
    const quint16 v = in.version();
    pageMap.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        PageKey key;
        if (v <= 697) {
            quint32 n = 0;
            i >> n;
            key = PageKey{0, n};
        } else {
            readPageKey(i, key);
        }
        std::vector<PageKey> value;
        readPageKeys(i, value);
        pageMap.insert_or_assign(key, std::move(value));
    });
    readPageKeys(in, pages);
    if (v <= 432) {
        std::vector<quint32> dropped;
        Model::readVector(in, dropped);
        if (v <= 370) {
            pageMap.clear();
            pages.clear();
        }
    }
    if (v >= 431)
        Model::readRecord(in, identifier);
    if (v <= 441) {
        bool hasWelcome = false;
        for (const PageKey& key : pages)
            hasWelcome = hasWelcome || key.kind == PageTemplateType::Welcome;
        if (!hasWelcome)
            pages.push_back(PageKey{PageTemplateType::Welcome, 0});
    }
    if (v >= 443)
        Model::readRecord(in, welcome);
    if (v <= 463 && welcome.zone1.kind == 0) {
        welcome.zone1.kind = 2;
        welcome.zone1.value = welcomeText();
    }
}

void PageSet::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, pageMap, [](OutStream& o, const auto& entry) {
        writePageKey(o, entry.first);
        writePageKeys(o, entry.second);
    });
    writePageKeys(out, pages);
    Model::writeRecord(out, identifier);
    Model::writeRecord(out, welcome);
}

// ---- TouchStationEntry ----

void TouchStationEntry::read(InStream& in)
{
    in >> uuid >> text;
}

void TouchStationEntry::write(OutStream& out) const
{
    out << uuid << text;
}

// ---- Station ----

bool operator==(const Station& a, const Station& b)
{
    return a.m_userObjectId == b.m_userObjectId && a.m_location == b.m_location && a.m_model == b.m_model
           && a.m_stationReference == b.m_stationReference && a.m_stationValue == b.m_stationValue;
}

void Station::read(InStream& in)
{
    Model::readRecord(in, m_userObjectId);
    Model::readRecord(in, m_location);
    Model::readRecord(in, m_model);
    in >> m_stationReference >> m_stationValue;
}

void Station::write(OutStream& out) const
{
    Model::writeRecord(out, m_userObjectId);
    Model::writeRecord(out, m_location);
    Model::writeRecord(out, m_model);
    out << m_stationReference << m_stationValue;
}

// ---- PhysicalStation ----

bool operator==(const PhysicalStation& a, const PhysicalStation& b)
{
    return static_cast<const Station&>(a) == static_cast<const Station&>(b)
           && a.physicalReference == b.physicalReference && a.physicalValue == b.physicalValue
           && a.physicalNumber == b.physicalNumber && a.physicalReference2 == b.physicalReference2
           && a.classValue == b.classValue;
}

void PhysicalStation::read(InStream& in)
{
    Station::read(in);
    in >> physicalReference >> physicalValue >> physicalNumber >> physicalReference2;
    if (getModel().modelClass == StationModelClass::WithClassValue)
        in >> classValue;
}

void PhysicalStation::write(OutStream& out) const
{
    Station::write(out);
    out << physicalReference << physicalValue << physicalNumber << physicalReference2;
    if (getModel().modelClass == StationModelClass::WithClassValue)
        out << classValue;
}

// ---- TouchStation ----

bool operator==(const TouchStation& a, const TouchStation& b)
{
    return static_cast<const Station&>(a) == static_cast<const Station&>(b) && a.pageSets == b.pageSets
           && a.textByKey == b.textByKey && a.uuidPair == b.uuidPair && a.byteSetting == b.byteSetting
           && a.numberSetting == b.numberSetting && a.byteByNumber == b.byteByNumber
           && a.levelSetting == b.levelSetting && a.flag1 == b.flag1 && a.flag2 == b.flag2 && a.flag3 == b.flag3
           && a.intSetting1 == b.intSetting1 && a.intSetting2 == b.intSetting2 && a.entryByKey == b.entryByKey
           && a.flag4 == b.flag4 && a.byteSetting2 == b.byteSetting2 && a.flag5 == b.flag5 && a.flag6 == b.flag6
           && a.intSetting3 == b.intSetting3 && a.bits == b.bits;
}

void TouchStation::setTextByKey(const std::map<quint8, QString>& texts)
{
    for (const auto& [key, text] : texts) {
        if (text.isEmpty())
            textByKey.erase(key);
        else
            textByKey[key] = text;
    }
}

QUuid TouchStation::entryUuid(quint8 key) const
{
    const auto it = entryByKey.find(key);
    return it == entryByKey.end() ? QUuid() : it->second.uuid;
}

QString TouchStation::entryText(quint8 key) const
{
    const auto it = entryByKey.find(key);
    return it == entryByKey.end() ? QString() : it->second.text;
}

void TouchStation::setEntryUuid(quint8 key, const QUuid& uuid)
{
    entryByKey[key].uuid = uuid;
}

void TouchStation::setEntryText(quint8 key, const QString& text)
{
    entryByKey[key].text = text;
}

void TouchStation::read(InStream& in)
{
    const quint16 v = in.version();
    Station::read(in);
    pageSets.clear();
    Model::readCounted(in, ClassCode::List, [&](InStream& i) {
        PageSet set;
        Model::readRecord(i, set);
        pageSets.push_back(std::move(set));
    });
    if (v >= 355) {
        in >> byteSetting;
    } else {
        QString dropped;
        in >> dropped;
    }
    if (v <= 381) {
        quint32 dropped = 0;
        in >> dropped;
    }
    if (v >= 733)
        in >> numberSetting;
    if (v >= 355) {
        Model::readMap(in, byteByNumber);
    } else {
        std::map<qint32, QString> dropped;
        Model::readMap(in, dropped);
    }
    if (v <= 526) {
        bool b = false;
        quint32 n = 0;
        in >> b >> n;
        if (v <= 369) {
            quint16 a = 0;
            quint8 c = 0;
            in >> a >> c;
        }
    }
    in >> levelSetting >> flag1 >> flag2 >> flag3 >> intSetting1 >> intSetting2;
    if (v < 375)
        return;
    Model::readPair(in, uuidPair);
    if (v < 403)
        return;
    Model::readMap(in, textByKey);
    if (v < 465)
        return;
    Model::readMap(in, entryByKey);
    if (v < 528)
        return;
    in >> flag4;
    if (v < 530)
        return;
    in >> byteSetting2 >> flag5;
    if (v < 531)
        return;
    in >> flag6;
    if (v < 732)
        return;
    in >> intSetting3;
    if (v < 734)
        return;
    in >> bits;
}

void TouchStation::write(OutStream& out) const
{
    Station::write(out);
    Model::writeCounted(out, ClassCode::List, pageSets, [](OutStream& o, const PageSet& set) { Model::writeRecord(o, set); });
    out << byteSetting << numberSetting;
    Model::writeMap(out, byteByNumber);
    out << levelSetting << flag1 << flag2 << flag3 << intSetting1 << intSetting2;
    Model::writePair(out, uuidPair);
    Model::writeMap(out, textByKey);
    Model::writeMap(out, entryByKey);
    out << flag4 << byteSetting2 << flag5 << flag6 << intSetting3 << bits;
}

// ---- Theme ----

void Theme::read(InStream& in)
{
    const quint16 v = in.version();
    in >> uuid >> number;
    if (v > 371)
        return;
    QString dropped;
    in >> dropped;
    if (v >= 355) {
        Model::readCounted(in, ClassCode::Vector, [](InStream& i) {
            i.openTag(504);
            QString text;
            quint8 byte = 0;
            i >> text >> byte;
            i.closeTag(504);
        });
        quint8 tail = 0;
        in >> tail;
    } else {
        QStringList list;
        QString text;
        in >> list >> text;
    }
}

void Theme::write(OutStream& out) const
{
    out << uuid << number;
}

// ---- Creation and names ----

std::unique_ptr<Station> createStationForModel(const StationModel& model)
{
    std::unique_ptr<Station> station;
    if (model.modelClass < StationModelClass::FirstPhysical)
        station = std::make_unique<TouchStation>();
    else if (model.modelClass != StationModelClass::None)
        station = std::make_unique<PhysicalStation>();
    else
        return nullptr;
    station->setModel(model);
    return station;
}

QString stationDisplayName(int objectIndex, bool withNumber, bool* generated)
{
    if (objectIndex < 0)
        return {};
    const Archive::ConstObjectPtr<Station> station(Archive::getObject(StationArrayId, quint32(objectIndex)));
    if (!station)
        return {};
    QString text = station->getUserName();
    const bool made = text.isEmpty();
    if (made)
        text = station->getModel().name + QLatin1Char(' ') + QString::number(station->getUserNumber());
    if (generated)
        *generated = made;
    if (withNumber)
        text = QString::number(station->getUserNumber()) + QStringLiteral(": ") + text;
    return text;
}
