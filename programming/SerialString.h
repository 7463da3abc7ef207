#pragma once
// The byte strings triggers match and actions send (serial and Ethernet data, control and page
// names, slot names, log and notification texts), with their wildcards: a wildcard stands at a
// byte position, matches a pattern of a kind and length, and may capture what it matched into a
// trigger variable that actions then read.

#include "model/ArchiveTypes.h"

#include <QtCore/QByteArray>

#include <vector>

struct TriggerWildcard {
    static constexpr quint32 ArchiveTypeId = 168;
    static constexpr quint16 OpenLength = 0xFFFF;
    static constexpr quint16 NoVariable = 0xFFFF;

    quint8 kind = 0;          // 0-4, written c, d, x, s and X in the text form
    quint16 position = 0;     // byte index at which the wildcard stands
    quint16 length = 0;       // bytes matched; OpenLength for kind 3
    quint32 extra = 0;        // further count (stored from version 87)
    quint16 variable = NoVariable;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const TriggerWildcard&, const TriggerWildcard&) = default;
};

class SerialString {
public:
    static constexpr quint32 ArchiveTypeId = 164;

    SerialString() = default;
    explicit SerialString(const QByteArray& data)
        : bytes(data.begin(), data.end())
    {
    }

    bool isEmpty() const { return bytes.empty() && wildcards.empty(); }
    void clear()
    {
        bytes.clear();
        wildcards.clear();
    }
    QByteArray toByteArray() const { return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())); }
    // Texts of old streams were Latin-1: their bytes become the UTF-8 of the same characters. The
    // wildcards stay as they are.
    void convertLatin1ToUtf8();

    // Unframed: the bytes and the wildcards as two vector records.
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const SerialString&, const SerialString&) = default;

    std::vector<quint8> bytes;
    std::vector<TriggerWildcard> wildcards;
};
