#pragma once
// The archive types of the project model: every type a project stream can carry has an archive
// type id (100-758), a stored name and, unless it is abstract, a factory. The whole list of ids
// and names is registered with the archive's class registry at start-up, in one fixed order
// (the order decides which id a stored name shared by several ids resolves to). Each class
// supplies its own factory with a registrar in its source file:
//
//     // ColourTag.h
//     class ColourTag : public Archive::ObjectBase {
//     public:
//         static constexpr quint32 ArchiveTypeId = 758;
//         quint32 typeId() const override { return ArchiveTypeId; }
//         ...
//     };
//     // ColourTag.cpp
//     MODEL_REGISTER_CLASS(ColourTag)
//
// A value record (no virtual operations) declares the same constant and registers with
// MODEL_REGISTER_RECORD(Type): the registry then makes a Model::RecordObject<Type>, an archive
// object holding one record, so that a record can also stand in a polymorphic slot. A type whose
// factory does more than default construction registers with MODEL_REGISTER_FACTORY(Type, f).
//
// An id of the list whose class is not built yet has no factory: making it throws
// std::runtime_error "No class is built for id N (Name)". Abstract ids throw the registry's
// "Trying to make an abstract object, id N".

#include "archive/ClassRegistry.h"
#include "archive/ObjectBase.h"
#include "archive/Stream.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <span>

namespace Archive {

// The archive type id of a registered type, for the frame of a nested record whose type is
// known in advance. Classes and value records declare `static constexpr quint32 ArchiveTypeId`;
// a type defined outside the model gets a specialisation of ArchiveTypeIdOf:
//     template <> struct Archive::ArchiveTypeIdOf<DaliActionData> { static constexpr quint32 value = 403; };
template <class T>
struct ArchiveTypeIdOf {};

template <class T>
    requires requires { T::ArchiveTypeId; }
struct ArchiveTypeIdOf<T> {
    static constexpr quint32 value = T::ArchiveTypeId;
};

template <class T>
constexpr quint32 typeIdOf()
{
    return ArchiveTypeIdOf<T>::value;
}

} // namespace Archive

namespace Model {

using Factory = Archive::ObjectBase* (*)();

// One registration of the model's list.
struct TypeEntry {
    quint32 id;
    const char* name;
    bool abstract; // registered without a factory on purpose
};

// The model's registrations in registration order.
std::span<const TypeEntry> typeEntries();
// The entry of an id, or null when the model does not register it.
const TypeEntry* typeEntry(quint32 id);

// Supplies the factory of an id of the list. Throws std::logic_error when the id is not in the
// list, is abstract, or already has a factory.
void provideFactory(quint32 id, Factory factory);
// True when the id is in the list and a class has supplied its factory.
bool isTypeBuilt(quint32 id);

// An archive object holding one value record, made by the registry for the record's id.
template <class T>
class RecordObject : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = Archive::typeIdOf<T>();

    RecordObject() = default;
    explicit RecordObject(T v)
        : value(std::move(v))
    {
    }

    void read(InStream& in) override { value.read(in); }
    void write(OutStream& out) const override { value.write(out); }
    quint32 typeId() const override { return ArchiveTypeId; }
    RecordObject* clone() const override { return new RecordObject(*this); }

    T value{};
};

template <class T>
struct ClassRegistrar {
    ClassRegistrar()
    {
        provideFactory(Archive::typeIdOf<T>(), []() -> Archive::ObjectBase* { return new T(); });
    }
};

template <class T>
struct RecordRegistrar {
    RecordRegistrar()
    {
        provideFactory(Archive::typeIdOf<T>(),
                       []() -> Archive::ObjectBase* { return new RecordObject<T>(); });
    }
};

struct FactoryRegistrar {
    FactoryRegistrar(quint32 id, Factory factory) { provideFactory(id, factory); }
};

// The sub-folders of a project's working folder.
namespace ProjectFolder {
inline const QString Resources = QStringLiteral("resources");
inline const QString MediaImages = QStringLiteral("media_images");
inline const QString WebInterface = QStringLiteral("web_interface");
inline const QString CustomTheme = QStringLiteral("custom_theme");
inline const QString IoModules = QStringLiteral("io_modules");
inline const QString CustomCertificate = QStringLiteral("custom_certificate");
inline const QString FrameArrays = QStringLiteral("framearrays");
inline const QString InterfaceFonts = QStringLiteral("interfacefonts");
inline const QString Gobos = QStringLiteral("gobos");
inline const QString DmxRecordings = QStringLiteral("dmx_recordings");

// The folders a save copies into the saved project, in the order it copies them
// ("interfacefonts" is not among them).
QStringList savedFolders();
} // namespace ProjectFolder

} // namespace Model

#define MODEL_REGISTRAR_NAME_2(line) modelTypeRegistrar_##line
#define MODEL_REGISTRAR_NAME(line) MODEL_REGISTRAR_NAME_2(line)

// In a source file, at namespace scope: supplies the registry's factory for a class.
#define MODEL_REGISTER_CLASS(Type) \
    namespace { \
    const Model::ClassRegistrar<Type> MODEL_REGISTRAR_NAME(__LINE__); \
    }
// ... for a value record (the registry makes a Model::RecordObject<Type>).
#define MODEL_REGISTER_RECORD(Type) \
    namespace { \
    const Model::RecordRegistrar<Type> MODEL_REGISTRAR_NAME(__LINE__); \
    }
// ... with a factory of its own (a function or capture-less lambda returning a new object).
#define MODEL_REGISTER_FACTORY(id, factory) \
    namespace { \
    const Model::FactoryRegistrar MODEL_REGISTRAR_NAME(__LINE__){(id), (factory)}; \
    }
