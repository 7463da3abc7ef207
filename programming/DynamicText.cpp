#include "programming/DynamicText.h"

#include "programming/RecordFields.h"

#include "archive/ClassRegistry.h"

MODEL_REGISTER_RECORD(TextProperties)
MODEL_REGISTER_RECORD(DynamicText)
MODEL_REGISTER_RECORD(DynamicTextPart)
MODEL_REGISTER_CLASS(TextSlotValues)

using RecordFields::apply;
using RecordFields::merge;

// ---------------------------------------------------------------------------------------------
// TextProperties

void TextProperties::read(InStream& in)
{
    quint32 storedFont = 0;
    quint8 storedScroll = 0, storedAlignment = 0, storedOrientation = 0, storedMode = 0;
    in >> storedFont >> storedScroll >> seamless >> storedAlignment >> storedOrientation >> flip >> mirror >> offset
        >> storedMode >> blend;
    font = qint32(storedFont);
    scroll = storedScroll;
    alignment = storedAlignment;
    orientation = storedOrientation;
    mode = storedMode;
}

void TextProperties::write(OutStream& out) const
{
    out << quint32(font) << quint8(scroll) << seamless << quint8(alignment) << quint8(orientation) << flip
        << mirror << offset << quint8(mode) << blend;
}

void TextProperties::mergeMixed(const TextProperties& o)
{
    merge(font, o.font, MixedFont);
    merge(scroll, o.scroll, MixedScroll);
    merge(seamless, o.seamless, MixedFlag);
    merge(alignment, o.alignment, MixedAlignment);
    merge(orientation, o.orientation, MixedOrientation);
    merge(flip, o.flip, MixedFlag);
    merge(mirror, o.mirror, MixedFlag);
    merge(offset, o.offset, MixedOffset);
    merge(mode, o.mode, MixedMode);
    merge(blend, o.blend, MixedBlend);
}

void TextProperties::applyEdited(const TextProperties& e)
{
    apply(font, e.font, MixedFont);
    apply(scroll, e.scroll, MixedScroll);
    apply(seamless, e.seamless, MixedFlag);
    apply(alignment, e.alignment, MixedAlignment);
    apply(orientation, e.orientation, MixedOrientation);
    apply(flip, e.flip, MixedFlag);
    apply(mirror, e.mirror, MixedFlag);
    apply(offset, e.offset, MixedOffset);
    apply(mode, e.mode, MixedMode);
    apply(blend, e.blend, MixedBlend);
}

// ---------------------------------------------------------------------------------------------
// DynamicText

void DynamicTextPart::read(InStream& in)
{
    in >> kind >> text;
}

void DynamicTextPart::write(OutStream& out) const
{
    out << kind << text;
}

void DynamicText::setText(const QString& text)
{
    m_text = text;
    m_parts.clear();
    QString buffer;
    bool escaping = false;
    bool inSlot = false;
    for (const QChar c : text) {
        if (!escaping && c == QLatin1Char('\\')) {
            escaping = true;
            continue;
        }
        if (!escaping && c == QLatin1Char('<')) {
            if (inSlot)
                continue;
            if (!buffer.isEmpty())
                appendLiteral(buffer);
            buffer.clear();
            inSlot = true;
            continue;
        }
        if (!escaping && c == QLatin1Char('>')) {
            if (inSlot) {
                if (!buffer.isEmpty())
                    appendSlot(buffer);
                buffer.clear();
                inSlot = false;
            }
            continue;
        }
        buffer.append(c);
        escaping = false;
    }
    if (!buffer.isEmpty() && !inSlot)
        appendLiteral(buffer);
}

void DynamicText::appendLiteral(const QString& text)
{
    m_parts.push_back({DynamicTextPart::Literal, text});
}

void DynamicText::appendSlot(const QString& name)
{
    m_parts.push_back({DynamicTextPart::Slot, name});
}

void DynamicText::setMixed()
{
    m_text.clear();
    m_parts.clear();
    m_parts.push_back({DynamicTextPart::MixedMarker, QString()});
}

void DynamicText::read(InStream& in)
{
    in >> m_text;
    m_parts.clear();
    Model::readCounted(in, ClassCode::List, [&](InStream& i) {
        DynamicTextPart part;
        Model::readRecord(i, part);
        m_parts.push_back(part);
    });
}

void DynamicText::write(OutStream& out) const
{
    out << m_text;
    Model::writeCounted(out, ClassCode::List, m_parts,
                        [](OutStream& o, const DynamicTextPart& part) { Model::writeRecord(o, part); });
}

// ---------------------------------------------------------------------------------------------
// TextSlotValues

void TextSlotValues::read(InStream& in)
{
    m_values.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        QString name, value;
        i >> name >> value;
        m_values[name] = value;
    });
}

void TextSlotValues::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, m_values, [](OutStream& o, const auto& entry) {
        o << entry.first << entry.second;
    });
}

QString TextSlotValues::value(const QString& slot) const
{
    const auto found = m_values.find(slot);
    return found == m_values.end() ? QString() : found->second;
}

void TextSlotValues::setValue(const QString& slot, const QString& value)
{
    if (value.isEmpty())
        m_values.erase(slot);
    else
        m_values[slot] = value;
}
