#pragma once
// The vocabulary of interactions: the kinds of values an interaction passes, the key that names
// one property of one object, and the process-wide registry that knows each property kind's
// value type and display name. Nothing in this program registers a property kind yet, so every
// key reports the value type Unknown.

#include "model/ArchiveTypes.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

namespace InteractionValueType {
inline constexpr int Unknown = 0;
inline constexpr int Any = 1;
inline constexpr int OnOff = 2;
inline constexpr int Number = 3;
inline constexpr int Level = 4;
inline constexpr int Tag = 5;
inline constexpr int Scene = 6;
} // namespace InteractionValueType

struct InteractionPropertyKey {
    static constexpr quint32 ArchiveTypeId = 521;
    static constexpr quint32 NoOwner = 0xFFFFFFFF;

    QUuid property;
    quint32 ownerA = NoOwner;
    quint32 ownerB = NoOwner;
    quint32 index = 0;

    // A null property and no owner (the index plays no part).
    bool isNull() const { return property.isNull() && ownerA == NoOwner && ownerB == NoOwner; }
    // A property and both halves of an owner.
    bool isValid() const { return !property.isNull() && ownerA != NoOwner && ownerB != NoOwner; }
    bool isSameOwner(const InteractionPropertyKey& other) const
    {
        return ownerA == other.ownerA && ownerB == other.ownerB;
    }

    friend bool operator==(const InteractionPropertyKey&, const InteractionPropertyKey&) = default;
    // The property uuid first, then ownerA, ownerB, index.
    friend bool operator<(const InteractionPropertyKey& a, const InteractionPropertyKey& b);

    // Unframed: QUuid property, uint32 ownerA, ownerB, index.
    void read(InStream& in);
    void write(OutStream& out) const;
};

// Registers a property kind under the uuid of the text. A text that is no uuid, and a uuid
// registered twice, are programming errors (fatal).
void registerInteractionProperty(const QString& uuidText, int valueType, std::function<QString()> name);
// The registered name of the key's property kind; empty when not registered.
QString interactionPropertyName(const InteractionPropertyKey& key);
// The registered value type of the key's property kind; Unknown when not registered.
int interactionPropertyValueType(const InteractionPropertyKey& key);
bool haveSameValueType(const InteractionPropertyKey& a, const InteractionPropertyKey& b);
// "Unknown", "Any", "On/Off", "Number", "Level", "Tag", "Scene"; empty for other values.
QString interactionValueTypeName(int valueType);
// A text translated in the "Interactions" context.
QString interactionText(const char* source, const char* disambiguation = nullptr, int n = -1);
