#pragma once
// The class registry: every value type and archive class an archive stream can carry has a class
// code, a stored name (also its element name in the XML form) and, for classes that can be made
// empty, a factory. Registrars fill it during program start-up; afterwards it is only read.

#include <QtCore/QString>

namespace Archive {
class ObjectBase;
}

// Codes of the value types, container wrappers and archive structure records that the stream
// module and the archive core register themselves. Archive object classes use 100 and up.
namespace ClassCode {
inline constexpr int Int32 = 0;
inline constexpr int Int16 = 1;
inline constexpr int Int8 = 2;
inline constexpr int UInt32 = 3;
inline constexpr int UInt16 = 4;
inline constexpr int UInt8 = 5;
inline constexpr int Vector = 6;
inline constexpr int List = 7;
inline constexpr int Map = 8;
inline constexpr int Set = 9;
inline constexpr int Float = 10;
inline constexpr int Double = 11;
inline constexpr int Bool = 12;
inline constexpr int String = 13;
inline constexpr int Uuid = 14;
inline constexpr int Pair = 16;
inline constexpr int Point = 17; // carries no registered name
inline constexpr int Null = 18;
inline constexpr int Bitset = 19;
inline constexpr int Hash = 20;
inline constexpr int ByteArray = 21;
inline constexpr int DateTime = 22;
inline constexpr int Date = 23;
inline constexpr int BitVector = 24;
inline constexpr int Time = 25;
inline constexpr int Rect = 26;
inline constexpr int Size = 27;
inline constexpr int UInt64 = 28;
inline constexpr int PointF = 29;
inline constexpr int SizeF = 30;
inline constexpr int QtList = 31;
inline constexpr int Variant = 32;
inline constexpr int StringList = 33;
inline constexpr int Array = 34;
inline constexpr int SystemDateTime = 35;
inline constexpr int Int64 = 36;
inline constexpr int Optional = 37;
inline constexpr int RectF = 38;
inline constexpr int VariantWrapper = 39;

inline constexpr int OldFormatArchiveDatabase = 50;
inline constexpr int ArchiveArray = 51;
inline constexpr int ObjectBase = 52;
inline constexpr int DirectoryBase = 53;
inline constexpr int ArchiveFileObjectPtr = 54;
inline constexpr int ObjectTag = 55;
inline constexpr int ArchiveDatabase = 56;
} // namespace ClassCode

using ClassFactory = Archive::ObjectBase* (*)();

struct ClassRegistration {
    int code = 0;
    QString name;
    ClassFactory factory = nullptr; // null for value types, container wrappers and abstract classes
};

// Holder of the registry's static operations; never instantiated.
class DirectoryTransponderBase {
public:
    DirectoryTransponderBase() = delete;

    // Adds a registration. A code registered twice throws std::logic_error and leaves the registry
    // as it was. A name that is already known keeps pointing at its earlier code.
    static void registerClass(const ClassRegistration& registration);

    // The stored name of a code; std::runtime_error "Bad registry lookup, number N" when unknown.
    static QString className(int code);
    // The code of a stored name (the earliest registration under that name);
    // std::runtime_error "Bad registry lookup, string NAME" when unknown. Case-sensitive.
    static int classCode(const QString& name);
    // A new, empty object of the class registered under the code; the caller owns it.
    // std::runtime_error "Bad registry lookup, id N" when unknown, "Trying to make an abstract
    // object, id N" when the code has no factory.
    static Archive::ObjectBase* createObject(int code);
    // The same for the earliest registration under a stored name; "Bad registry lookup, tag NAME"
    // when the name is unknown.
    static Archive::ObjectBase* createObjectByName(const QString& name);

    // Non-throwing forms for callers that probe.
    static bool isRegistered(int code);
    static bool hasFactory(int code);
};

namespace Archive {
// The registry under the names the object model uses.
inline void registerType(const ClassRegistration& entry) { DirectoryTransponderBase::registerClass(entry); }
inline QString typeName(quint32 id) { return DirectoryTransponderBase::className(int(id)); }
inline quint32 typeIdForName(const QString& name) { return quint32(DirectoryTransponderBase::classCode(name)); }
inline ObjectBase* createObject(quint32 id) { return DirectoryTransponderBase::createObject(int(id)); }
inline ObjectBase* createObjectByName(const QString& name)
{
    return DirectoryTransponderBase::createObjectByName(name);
}
} // namespace Archive

// Registers one class while static objects are initialised:
//     static const ClassRegistrar registrar{758, "ColourTag", &ClassRegistrar::make<ColourTag>};
// Note that a registrar in a static library is linked only when its object file is.
struct ClassRegistrar {
    ClassRegistrar(int code, const char* name, ClassFactory factory = nullptr);

    template <class T>
    static Archive::ObjectBase* make()
    {
        return new T();
    }
};
