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

} // namespace

MadeMember makeMember(InStream& in, quint32 storedId, bool (*isOfFamily)(const Archive::ObjectBase&),
                      const char* familyName)
{
    const QString name = Archive::typeName(storedId);
    const QString refusal = QStringLiteral("Stored type %1 (%2) is not a %3")
                                .arg(storedId)
                                .arg(name)
                                .arg(QLatin1String(familyName));
    // A binary stream carries the id itself. An XML element names its id only when its name
    // is shared with an earlier registration; a bare name gives the earliest id of the name,
    // and any id of that name may have been meant.
    const bool nameOnly = dynamic_cast<TextInStream*>(&in) != nullptr && Archive::typeIdForName(name) == storedId;
    if (!nameOnly) {
        std::unique_ptr<Archive::ObjectBase> object = make(storedId);
        if (!isOfFamily(*object))
            fail(refusal);
        return {storedId, std::move(object)};
    }

    MadeMember found;
    int matches = 0;
    for (const TypeEntry& entry : typeEntries()) {
        if (name != QLatin1String(entry.name))
            continue;
        if (entry.abstract || !isTypeBuilt(entry.id))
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
    if (typeEntry(storedId) == nullptr) {
        // Not a model type (an archive structure or a test class): its own id is the only one.
        std::unique_ptr<Archive::ObjectBase> object = make(storedId);
        if (isOfFamily(*object))
            return {storedId, std::move(object)};
    }
    fail(refusal);
}

void failArrayLength(quint32 stored, std::size_t expected)
{
    fail(QStringLiteral("Array of %1 elements where %2 are expected").arg(stored).arg(expected));
}

} // namespace Model
