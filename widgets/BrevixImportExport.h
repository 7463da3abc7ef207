#pragma once
// The shared vocabulary of the object import and export wizards and the sheet parsers: the object
// types that can be imported or exported, the property kinds with their column names, the
// properties offered per type (extended by the project's custom properties), the archive array
// behind each type, and the reading of a protocol name typed in a sheet.

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <vector>

namespace BrevixImportExport {

enum ObjectType : int {
    Fixtures = 1,
    PixelMatrices = 2,
    Universes = 3,
    KinetPowerSupplies = 4,
    Patch = 5,
    TimelineFlags = 6,
    TouchInterfaces = 7,
    ZodFixtureMaps = 8,
    EdmxPassThroughBuses = 9,
};

struct Property {
    Property() = default;
    // The kind's translated column name, no name clash.
    Property(int kind, bool required);

    QString name;
    // 0 for a custom property.
    int kind = 0;
    bool required = false;
    // A custom property whose name equals that of a property listed before it.
    bool customNameClash = false;

    friend bool operator==(const Property&, const Property&) = default;
};

// The column name of a property kind; empty for the timeline-flag columns (31 to 33), whose names
// the flag import and export supply, and for unknown kinds.
QString propertyKindName(int kind);

std::vector<Property> builtInProperties(int type);
// The built-in list followed by the project's custom properties of the type, in their stored
// (sorted) order. Reads the current project.
std::vector<Property> propertiesForType(int type);
// The archive array of the objects of a type (1 to 9); -1 for any other value.
int arrayIdForType(int type);
// The array whose custom properties a type offers; -1 for any other value.
int customPropertyArrayForType(int type);

// The universe protocol bit of a protocol name typed in a sheet (1 DMX, 2 Trellnet, 4 Art-Net,
// 8 KiNET, 16 sACN, 32 DVI, 64 ZEK DMX, 128 FOV DMX, 256 FOV SDI); 0xFFFF when it names none.
quint16 protocolFromText(const QString& text);

} // namespace BrevixImportExport

QDataStream& operator<<(QDataStream& out, BrevixImportExport::ObjectType type);
QDataStream& operator>>(QDataStream& in, BrevixImportExport::ObjectType& type);

Q_DECLARE_METATYPE(BrevixImportExport::ObjectType)
Q_DECLARE_METATYPE(BrevixImportExport::Property)
