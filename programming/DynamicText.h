#pragma once
// The text of dynamic-text elements: how it is drawn (TextProperties), what was typed with its
// parsed parts of literal runs and slot references (DynamicText), and the project-wide current
// values of the text slots (TextSlotValues).

#include "archive/ObjectBase.h"

#include <QtCore/QString>

#include <map>
#include <vector>

class InStream;
class OutStream;

struct TextProperties {
    static constexpr quint32 ArchiveTypeId = 195;

    // Mixed markers of a multi-selection edit record.
    static constexpr qint32 MixedFont = -8;
    static constexpr qint32 MixedScroll = 5;
    static constexpr quint8 MixedFlag = 2;
    static constexpr qint32 MixedAlignment = 3;
    static constexpr qint32 MixedOrientation = 2;
    static constexpr qint32 MixedOffset = 2147483647;
    static constexpr qint32 MixedMode = 3;
    static constexpr quint16 MixedBlend = 65535;

    qint32 font = -1; // index in the font array, -1 none
    qint32 scroll = 0; // 0 left, 1 right, 2 down, 3 up, 4 static
    quint8 seamless = 0;
    qint32 alignment = 0; // 0 left, 1 centre, 2 right
    qint32 orientation = 0; // 0 horizontal, 1 vertical
    quint8 flip = 0;
    quint8 mirror = 0;
    qint32 offset = 0;
    qint32 mode = 0;
    quint16 blend = 4;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const TextProperties&, const TextProperties&) = default;
    void mergeMixed(const TextProperties& other);
    void applyEdited(const TextProperties& edited);
};

struct DynamicTextPart {
    static constexpr quint32 ArchiveTypeId = 198;
    enum Kind : quint8 { MixedMarker = 0, Literal = 1, Slot = 2 };

    quint8 kind = Literal;
    QString text;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const DynamicTextPart&, const DynamicTextPart&) = default;
};

class DynamicText {
public:
    static constexpr quint32 ArchiveTypeId = 197;

    const QString& text() const { return m_text; }
    const std::vector<DynamicTextPart>& parts() const { return m_parts; }

    // Stores the text and parses it: a slot is its name in angle brackets, a backslash makes the
    // next character literal. An empty slot gives no part; an unterminated slot is dropped.
    void setText(const QString& text);
    void appendLiteral(const QString& text);
    void appendSlot(const QString& name);

    bool isMixed() const { return !m_parts.empty() && m_parts.front().kind == DynamicTextPart::MixedMarker; }
    void setMixed();

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const DynamicText&, const DynamicText&) = default;

private:
    QString m_text;
    std::vector<DynamicTextPart> m_parts;
};

// The current value of every text slot of a project (one object, index 11 of the misc array).
class TextSlotValues : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 207;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TextSlotValues* clone() const override { return new TextSlotValues(*this); }

    // Empty when the slot has no value.
    QString value(const QString& slot) const;
    // An empty value removes the slot.
    void setValue(const QString& slot, const QString& value);
    const std::map<QString, QString>& values() const { return m_values; }

private:
    std::map<QString, QString> m_values;
};
