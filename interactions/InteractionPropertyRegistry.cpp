#include "interactions/InteractionPropertyRegistry.h"

#include "archive/Stream.h"
#include "nimbet_core/Assert.h"

#include <QtCore/QCoreApplication>

#include <iterator>
#include <map>
#include <tuple>

MODEL_REGISTER_RECORD(InteractionPropertyKey)

namespace {

struct Entry {
    int valueType = InteractionValueType::Unknown;
    std::function<QString()> name;
};

// Filled at start-up before readers run; no lock of its own.
std::map<QUuid, Entry>& registry()
{
    static std::map<QUuid, Entry> entries;
    return entries;
}

const Entry* entryOf(const InteractionPropertyKey& key)
{
    const auto& entries = registry();
    const auto it = entries.find(key.property);
    return it == entries.end() ? nullptr : &it->second;
}

} // namespace

bool operator<(const InteractionPropertyKey& a, const InteractionPropertyKey& b)
{
    if (a.property != b.property)
        return a.property < b.property;
    return std::tie(a.ownerA, a.ownerB, a.index) < std::tie(b.ownerA, b.ownerB, b.index);
}

void InteractionPropertyKey::read(InStream& in)
{
    in >> property >> ownerA >> ownerB >> index;
}

void InteractionPropertyKey::write(OutStream& out) const
{
    out << property << ownerA << ownerB << index;
}

void registerInteractionProperty(const QString& uuidText, int valueType, std::function<QString()> name)
{
    const QUuid uuid(uuidText);
    NIMBET_ASSERT(!uuid.isNull());
    const bool inserted = registry().emplace(uuid, Entry{valueType, std::move(name)}).second;
    NIMBET_ASSERT(inserted);
}

QString interactionPropertyName(const InteractionPropertyKey& key)
{
    const Entry* entry = entryOf(key);
    return entry ? entry->name() : QString();
}

int interactionPropertyValueType(const InteractionPropertyKey& key)
{
    const Entry* entry = entryOf(key);
    return entry ? entry->valueType : InteractionValueType::Unknown;
}

bool haveSameValueType(const InteractionPropertyKey& a, const InteractionPropertyKey& b)
{
    return interactionPropertyValueType(a) == interactionPropertyValueType(b);
}

QString interactionValueTypeName(int valueType)
{
    // Translated in the "Interactions" context with the disambiguation "Interaction value type".
    static const char* const names[] = {"Unknown", "Any", "On/Off", "Number", "Level", "Tag", "Scene"};
    if (valueType < 0 || valueType >= int(std::size(names)))
        return QString();
    return interactionText(names[valueType], "Interaction value type");
}

QString interactionText(const char* source, const char* disambiguation, int n)
{
    return QCoreApplication::translate("Interactions", source, disambiguation, n);
}
