#include "model/StreamSupport.h"

#include "archive/TextStream.h"

#include <stdexcept>

namespace Model {

void writeObject(OutStream& out, const Archive::ObjectBase* object)
{
    if (object == nullptr) {
        out.openTag(ClassCode::Null, false);
        out.closeTag(ClassCode::Null);
        return;
    }
    const int id = int(object->typeId());
    out.openTag(id, true);
    object->write(out);
    out.closeTag(id);
}

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

std::unique_ptr<Archive::ObjectBase> make(quint32 id)
{
    return std::unique_ptr<Archive::ObjectBase>(Archive::createObject(id));
}

[[noreturn]] void refuseMember(quint32 id, const char* familyName)
{
    fail(QStringLiteral("Stored type %1 (%2) is not a %3").arg(id).arg(Archive::typeName(id)).arg(QLatin1String(familyName)));
}

} // namespace

MadeMember makeMember(InStream& in, quint32 storedId, bool (*isOfFamily)(const Archive::ObjectBase&),
                      const char* familyName)
{
    // A binary stream carries the id itself, and so does an XML element whose name an earlier
    // registration shares (our writer adds it). A bare name stands for the earliest id of the
    // name, which is what older programs read it as; only when that id is of another family
    // may the element stand for a later id of the name, and then it must be the only one.
    const bool isText = dynamic_cast<TextInStream*>(&in) != nullptr;
    if (!isText) {
        std::unique_ptr<Archive::ObjectBase> object = make(storedId);
        if (!isOfFamily(*object))
            refuseMember(storedId, familyName);
        return {storedId, std::move(object)};
    }
    const QString name = Archive::typeName(storedId);
    const bool nameOnly = Archive::typeIdForName(name) == storedId;
    std::unique_ptr<Archive::ObjectBase> object;
    try {
        object = make(storedId);
    } catch (const std::runtime_error&) {
        if (!nameOnly)
            throw;
    }
    if (object && isOfFamily(*object))
        return {storedId, std::move(object)};
    if (!nameOnly)
        refuseMember(storedId, familyName);

    MadeMember found;
    int matches = 0;
    for (const TypeEntry& entry : typeEntries()) {
        if (entry.id == storedId || name != QLatin1String(entry.name) || entry.abstract || !isTypeBuilt(entry.id))
            continue;
        std::unique_ptr<Archive::ObjectBase> candidate = make(entry.id);
        if (!isOfFamily(*candidate))
            continue;
        if (++matches == 1)
            found = {entry.id, std::move(candidate)};
    }
    if (matches == 1)
        return found;
    if (matches > 1)
        fail(QStringLiteral("Stored name %1 is ambiguous for a %2").arg(name).arg(QLatin1String(familyName)));
    refuseMember(storedId, familyName);
}

void failArrayLength(quint32 stored, std::size_t expected)
{
    fail(QStringLiteral("Array of %1 elements where %2 are expected").arg(stored).arg(expected));
}

} // namespace Model
