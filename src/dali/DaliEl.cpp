#include "dali/DaliEl.h"

#include "archive/ClassRegistry.h"
#include "archive/Stream.h"

quint8 DaliEl::defaultValue(quint8 channel)
{
    if (channel <= 3)
        return 255;
    if (channel == 4)
        return 128;
    return 0;
}

quint8 DaliEl::value(quint8 channel) const
{
    const auto found = m_values.find(channel);
    return found == m_values.end() ? defaultValue(channel) : found->second;
}

quint8 DaliEl::outputValue(quint8 channel, bool invert) const
{
    quint8 v = value(channel);
    if (invert)
        v = quint8(255 - v);
    return v == 255 ? 254 : v;
}

void DaliEl::merge(const DaliEl& other)
{
    for (const auto& [channel, v] : other.m_values)
        m_values[channel] = v;
}

void DaliEl::read(InStream& in)
{
    const quint16 v = in.version();
    m_values.clear();
    if (v <= 119) {
        quint8 level = 0;
        in >> level;
        m_values[0] = level;
    } else if (v <= 172) {
        quint8 layout = 0;
        in >> layout;
        quint8 a = 0, b = 0, c = 0;
        switch (layout) {
        case 0:
            in >> a;
            m_values[0] = a;
            break;
        case 1:
            in >> a >> b >> c;
            m_values[1] = a;
            m_values[2] = b;
            m_values[3] = c;
            break;
        case 2:
            in >> a >> b;
            m_values[0] = a;
            m_values[4] = b;
            break;
        default:
            break;
        }
    } else {
        in.openTag(ClassCode::Map);
        quint32 count = 0;
        in >> count;
        in.checkRead();
        for (quint32 i = 0; i < count; ++i) {
            quint8 channel = 0;
            quint8 value = 0;
            in >> channel;
            if (v == 194) {
                bool dropped = false;
                in.openTag(LegacyValueTag);
                in >> value >> dropped;
                in.closeTag(LegacyValueTag);
            } else {
                in >> value;
            }
            in.checkRead();
            m_values[channel] = value;
        }
        in.closeTag(ClassCode::Map);
    }
    in >> fadeCode;
    if (v >= 195)
        in >> flag;
    else
        flag = hasValue(5) || hasValue(6);
}

void DaliEl::write(OutStream& out) const
{
    out.openTag(ClassCode::Map, true);
    out << quint32(m_values.size());
    for (const auto& [channel, value] : m_values)
        out << channel << value;
    out.closeTag(ClassCode::Map);
    out << fadeCode << flag;
}
