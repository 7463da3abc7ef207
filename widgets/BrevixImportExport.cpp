#include "widgets/BrevixImportExport.h"

#include "archive/ArchiveAccess.h"
#include "model/CustomProperties.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace BrevixImportExport {

namespace {

// Where the project keeps its custom properties object.
constexpr quint32 MiscArray = 0;
constexpr quint32 CustomPropertiesIndex = 10;

struct Listed {
    int kind;
    bool required;
};

std::vector<Property> make(std::initializer_list<Listed> list)
{
    std::vector<Property> properties;
    properties.reserve(list.size());
    for (const Listed& p : list)
        properties.emplace_back(p.kind, p.required);
    return properties;
}

} // namespace

Property::Property(int kind_, bool required_)
    : name(propertyKindName(kind_))
    , kind(kind_)
    , required(required_)
{
}

QString propertyKindName(int kind)
{
    static const char* const names[] = {
        nullptr,
        QT_TRANSLATE_NOOP("QObject", "Name"),
        QT_TRANSLATE_NOOP("QObject", "Notes"),
        QT_TRANSLATE_NOOP("QObject", "Manufacturer ID"),
        QT_TRANSLATE_NOOP("QObject", "Model ID"),
        QT_TRANSLATE_NOOP("QObject", "Mode ID"),
        QT_TRANSLATE_NOOP("QObject", "Width"),
        QT_TRANSLATE_NOOP("QObject", "Height"),
        QT_TRANSLATE_NOOP("QObject", "X"),
        QT_TRANSLATE_NOOP("QObject", "Y"),
        QT_TRANSLATE_NOOP("QObject", "Angle"),
        QT_TRANSLATE_NOOP("QObject", "Controller number"),
        QT_TRANSLATE_NOOP("QObject", "IP address"),
        QT_TRANSLATE_NOOP("QObject", "Power supply number"),
        QT_TRANSLATE_NOOP("QObject", "Type"),
        QT_TRANSLATE_NOOP("QObject", "Port"),
        QT_TRANSLATE_NOOP("QObject", "Port count"),
        QT_TRANSLATE_NOOP("QObject", "Protocol"),
        QT_TRANSLATE_NOOP("QObject", "KiNET protocol version"),
        QT_TRANSLATE_NOOP("QObject", "Chromasic"),
        QT_TRANSLATE_NOOP("QObject", "Universe number"),
        QT_TRANSLATE_NOOP("QObject", "Channel"),
        QT_TRANSLATE_NOOP("QObject", "Fixture number"),
        QT_TRANSLATE_NOOP("QObject", "Patch point"),
        QT_TRANSLATE_NOOP("QObject", "sACN priority"),
        QT_TRANSLATE_NOOP("QObject", "sACN universe priority"),
        QT_TRANSLATE_NOOP("QObject", "Remote device number"),
        QT_TRANSLATE_NOOP("QObject", "Remote device type"),
        QT_TRANSLATE_NOOP("QObject", "Groups"),
        QT_TRANSLATE_NOOP("QObject", "Device number"),
        QT_TRANSLATE_NOOP("QObject", "Device type"),
        nullptr, // 31 to 33: the timeline-flag columns
        nullptr,
        nullptr,
        QT_TRANSLATE_NOOP("QObject", "Bus number"),
        QT_TRANSLATE_NOOP("QObject", "Bus name"),
        QT_TRANSLATE_NOOP("QObject", "Bus protocol"),
        QT_TRANSLATE_NOOP("QObject", "Bus universe"),
        QT_TRANSLATE_NOOP("QObject", "eDMX pass-through output bus"),
    };
    if (kind < 0 || kind >= int(std::size(names)) || !names[kind])
        return QString();
    return QCoreApplication::translate("QObject", names[kind]);
}

std::vector<Property> builtInProperties(int type)
{
    switch (type) {
    case Fixtures:
        return make({{1, false}, {22, false}, {28, false}, {2, false}, {3, true}, {4, true}, {5, false}, {6, false},
                     {7, false}, {8, true}, {9, true}, {10, false}});
    case PixelMatrices:
        return make({{22, true}, {8, true}, {9, true}, {10, false}});
    case Universes:
    case KinetPowerSupplies:
        return make({{11, true}, {17, false}, {30, false}, {29, false}, {1, false}, {12, false}, {18, false},
                     {19, false}, {16, false}, {25, false}, {20, false}, {38, false}});
    case Patch:
        return make({{22, true}, {11, true}, {17, true}, {20, false}, {12, false}, {13, false}, {15, false},
                     {21, true}, {23, false}, {24, false}, {25, false}, {26, false}, {27, false}});
    case TimelineFlags:
        return make({{31, false}, {32, true}, {33, false}});
    case EdmxPassThroughBuses:
        return make({{11, true}, {34, true}, {35, false}, {36, true}, {37, false}});
    default:
        return {};
    }
}

int arrayIdForType(int type)
{
    switch (type) {
    case Fixtures: return 2;
    case PixelMatrices: return 8;
    case Universes: return 30;
    case KinetPowerSupplies: return 21;
    case Patch: return 30;
    case TimelineFlags: return 14;
    case TouchInterfaces: return 22;
    case ZodFixtureMaps: return 2;
    case EdmxPassThroughBuses: return 57;
    default: return -1;
    }
}

int customPropertyArrayForType(int type)
{
    // The patch lists fixtures on universes: its custom columns are the fixtures'.
    return type == Patch ? 2 : arrayIdForType(type);
}

std::vector<Property> propertiesForType(int type)
{
    std::vector<Property> properties = builtInProperties(type);
    const int array = customPropertyArrayForType(type);
    if (array < 0 || !Archive::findArray(MiscArray))
        return properties;
    const Archive::ConstObjectPtr<CustomProperties> custom(Archive::getObject(MiscArray, CustomPropertiesIndex));
    if (!custom)
        return properties;
    for (const QString& name : custom->getPropertyNames(quint32(array))) {
        Property p;
        p.name = name;
        p.customNameClash = std::any_of(properties.begin(), properties.end(),
                                        [&name](const Property& earlier) { return earlier.name == name; });
        properties.push_back(p);
    }
    return properties;
}

quint16 protocolFromText(const QString& text)
{
    QString t = text.toUpper();
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('-'));
    switch (t.size()) {
    case 3:
        if (t == QLatin1String("DMX"))
            return 1;
        if (t == QLatin1String("ZEK"))
            return 64;
        break;
    case 5:
        if (t == QLatin1String("KINET"))
            return 8;
        break;
    case 6:
        if (t == QLatin1String("ZEKDMX"))
            return 64;
        if (t == QLatin1String("ARTNET"))
            return 4;
        break;
    case 8:
        if (t == QLatin1String("TRELLNET"))
            return 2;
        break;
    default:
        break;
    }
    // Art-Net with its version ("Art-Net 3", "ArtNet4") is Art-Net, not the Net3 name of sACN.
    if (t.startsWith(QLatin1String("ARTNET"))
        && std::all_of(t.cbegin() + 6, t.cend(), [](QChar c) { return c.isDigit(); }))
        return 4;
    if (t.contains(QLatin1String("NET3")) || t.contains(QLatin1String("SACN")))
        return 16;
    if (t == QLatin1String("DVI"))
        return 32;
    if (t == QLatin1String("FOVDMX"))
        return 128;
    if (t == QLatin1String("FOVSDI"))
        return 256;
    return 0xFFFF;
}

} // namespace BrevixImportExport

QDataStream& operator<<(QDataStream& out, BrevixImportExport::ObjectType type)
{
    return out << qint32(type);
}

QDataStream& operator>>(QDataStream& in, BrevixImportExport::ObjectType& type)
{
    qint32 value = 0;
    in >> value;
    type = BrevixImportExport::ObjectType(value);
    return in;
}
