#include "programming/Lkel.h"

#include "programming/FadeTime.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "nimbet_core/Logging.h"

#include <algorithm>

namespace {

// Look element checks report against the look element source with the line of each check.
constexpr const char* SourceFile = "programming/lkel";

bool isTimerType(quint8 type)
{
    return type == LKEL_FLICKER || type == LKEL_TEXT_TRANSPARENCY || type == LKEL_TEXT;
}

bool isTextType(quint8 type)
{
    return type == LKEL_TEXT_TRANSPARENCY || type == LKEL_TEXT;
}

int scaledBy(int value, int scale)
{
    for (int i = 0; i < scale; ++i)
        value *= 10;
    return value;
}

} // namespace

Lkel Lkel::makeReference(quint16 id)
{
    Lkel entry;
    entry.setElementIndex(0xFFFF);
    entry.setParameterIndex(0xFF);
    entry.setType(LKEL_REFERENCE);
    entry.setTarget(id);
    return entry;
}

quint16 Lkel::getTargetValue() const
{
    if (getType() == LKEL_REFERENCE || getType() == LKEL_FRAME_REF || getType() == LKEL_SEQUENCE_REF
        || getType() == LKEL_FLICKER_COLOUR) [[unlikely]]
        _gFatalError("Trap: 'getType() == LKEL_REFERENCE || getType() == LKEL_FRAME_REF || "
                     "getType() == LKEL_SEQUENCE_REF || getType() == LKEL_FLICKER_COLOUR' is TRUE",
                     19, SourceFile);
    return getTarget();
}

quint16 Lkel::getReference() const
{
    if (getType() != LKEL_REFERENCE) [[unlikely]]
        _gFatalError("Assert: 'getType() == LKEL_REFERENCE' is FALSE", 27, SourceFile);
    return getTarget();
}

quint16 Lkel::getFrameRef() const
{
    if (getType() != LKEL_FRAME_REF) [[unlikely]]
        _gFatalError("Assert: 'getType() == LKEL_FRAME_REF' is FALSE", 35, SourceFile);
    return getTarget();
}

quint16 Lkel::getSequenceRef() const
{
    if (getType() != LKEL_SEQUENCE_REF && getType() != LKEL_FLICKER_COLOUR) [[unlikely]]
        _gFatalError("Assert: 'getType() == LKEL_SEQUENCE_REF || getType() == LKEL_FLICKER_COLOUR' "
                     "is FALSE",
                     43, SourceFile);
    return getTarget();
}

quint8 Lkel::getFxMode() const
{
    return isTimerType(getType()) ? 0 : quint8((m_word1 >> 5) & 0x7);
}

quint8 Lkel::getFxTable() const
{
    return isTextType(getType()) ? 0 : quint8((m_word1 >> 8) & 0x1F);
}

quint8 Lkel::getFxStyle() const
{
    return isTimerType(getType()) ? 0 : quint8((m_word0 >> 44) & 0xF);
}

quint8 Lkel::getFxSize() const
{
    if (isTextType(getType()))
        return quint8(((m_word0 >> 44) & 0xF) * 16 + getLowNibble());
    return quint8(m_word2 & 0xFF);
}

void Lkel::setFxSize(quint8 size)
{
    if (isTextType(getType())) {
        setLowNibble(size & 15);
        setFxStyle(size >> 4);
        return;
    }
    setBits32(m_word2, 0, 8, size);
}

int Lkel::getFxPeriod() const
{
    return scaledBy(rawFxPeriod(), getScale());
}

int Lkel::getFxOffset() const
{
    if (isTimerType(getType()))
        return 0;
    return scaledBy(rawFxOffset(), getScale());
}

int Lkel::getFxLength() const
{
    const quint8 type = getType();
    if (type == LKEL_SEQUENCE_REF)
        return rawFxLength();
    if (isTimerType(type))
        return getFxPeriod();
    return scaledBy(rawFxLength(), getScale());
}

void Lkel::setValues(int a, int b, int c)
{
    // Times are never negative; a negative one would fill the 12-bit fields with its high bits.
    a = std::max(a, 0);
    b = std::max(b, 0);
    c = std::max(c, 0);
    int scale = 0;
    const quint8 type = getType();
    if (type == LKEL_SEQUENCE_REF) {
        int h = std::max(a, b);
        while (h > 4095) {
            ++scale;
            a /= 10;
            b /= 10;
            h /= 10;
        }
        setScale(quint8(scale));
        setRawFxPeriod(quint32(a));
        setRawFxOffset(quint32(b));
        // The third time of a sequence is not scaled; beyond 12 bits it keeps the largest value
        // rather than wrapping to a small one.
        setRawFxLength(quint32(std::min(c, 4095)));
        return;
    }
    if (type == LKEL_FLICKER || type == LKEL_TEXT_TRANSPARENCY || type == LKEL_TEXT || type == LKEL_OTHER_11
        || type == LKEL_OTHER_12) {
        while (a > 4095) {
            ++scale;
            a /= 10;
        }
        setScale(quint8(scale));
        setRawFxPeriod(quint32(a));
        return;
    }
    int h = std::max({a, b, c});
    while (h > 4095) {
        ++scale;
        a /= 10;
        b /= 10;
        c /= 10;
        h /= 10;
    }
    setScale(quint8(scale));
    setRawFxPeriod(quint32(a));
    setRawFxOffset(quint32(b));
    setRawFxLength(quint32(c));
}

int Lkel::getFadeTime() const
{
    return int(fadeTimeFromCode(m_fadeCode));
}

void Lkel::setFadeTime(int time)
{
    m_fadeCode = fadeTimeToCode(time);
}

int Lkel::getDelayTime() const
{
    return int(fadeTimeFromCode(m_delayCode));
}

void Lkel::setDelayTime(int time)
{
    m_delayCode = fadeTimeToCode(time);
}

void Lkel::read(InStream& in)
{
    const quint16 v = in.version();
    quint16 elementIndex = 0;
    quint8 parameterIndex = 0;
    quint16 orderRank = 0;
    quint8 type = 0;
    quint16 target = 0;
    quint8 path = 0;
    quint8 flags = 0;
    quint8 fxTable = 0;
    in >> elementIndex >> parameterIndex >> orderRank >> type >> target >> path >> flags >> fxTable;

    m_word0 = 0;
    m_word1 = 0;
    m_word2 = 0;
    setElementIndex(elementIndex);
    setParameterIndex(parameterIndex);
    setOrderRank(orderRank);
    setType(type);
    setTarget(target);
    setPath(path);
    setFlags(flags);
    setFxTable(fxTable);
    type = getType();

    quint16 period = 0;
    if (type == LKEL_LIVE_VIDEO || isTextType(type)) {
        quint16 low = 0;
        quint16 high = 0;
        in >> period >> low >> high;
        m_word2 = quint32(low) | (quint32(high) << 16);
    } else if (type == LKEL_FLICKER) {
        quint8 bytes[4] = {};
        in >> period >> bytes[0] >> bytes[1] >> bytes[2] >> bytes[3];
        m_word2 = quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16)
                  | (quint32(bytes[3]) << 24);
    } else if (type == LKEL_OTHER_12) {
        in >> period >> m_word2;
    } else {
        quint8 size = 0;
        quint16 offset = 0;
        quint16 length = 0;
        in >> size >> period >> offset >> length;
        setBits32(m_word2, 0, 8, size);
        setRawFxOffset(offset);
        setRawFxLength(length);
    }
    setRawFxPeriod(period);

    quint8 scale = 0;
    quint8 mode = 0;
    quint8 style = 0;
    in >> scale >> mode >> style;
    setScale(scale);
    setFxMode(mode);
    setFxStyle(style);
    if (v >= 57 && v != 62) {
        quint8 nibble = 0;
        in >> nibble;
        setLowNibble(nibble);
    }
    in >> m_fadeCode >> m_delayCode;

    if ((v < 57 || v == 62) && type == LKEL_FLICKER) {
        // The flicker settings were packed into the target field.
        const quint16 packed = getTarget();
        setFxStyle(packed & 0xF);
        setFxMode((packed >> 4) & 0x7);
        setFxTable((packed >> 7) & 0x1F);
        setLowNibble((packed >> 12) & 0xF);
        setTarget(0x00FF);
    }
    if ((v <= 145 || v == 150) && type == LKEL_OTHER_11) {
        // fxSize and the delay code had changed places.
        const quint8 storedSize = quint8(m_word2 & 0xFF);
        setBits32(m_word2, 0, 8, std::min<quint16>(m_delayCode, 255));
        m_delayCode = storedSize;
    }
    if ((v <= 388 || (v >= 400 && v <= 403)) && isTextType(type)) {
        const quint8 oldStyle = quint8((m_word0 >> 44) & 0xF);
        const quint8 oldMode = quint8((m_word1 >> 5) & 0x7);
        const quint8 oldScale = getScale();
        setFxMode(oldStyle & 0x7);
        setFxStyle(quint8((oldMode & 0x7) | ((oldScale & 1) << 3)));
        setScale(0);
    }
}

void Lkel::write(OutStream& out) const
{
    const quint8 type = getType();
    out << getElementIndex() << getParameterIndex() << getOrderRank() << type << getTarget() << getPath()
        << getFlags() << quint8((m_word1 >> 8) & 0x1F);
    const quint16 period = rawFxPeriod();
    if (type == LKEL_LIVE_VIDEO || isTextType(type)) {
        out << period << quint16(m_word2 & 0xFFFF) << quint16(m_word2 >> 16);
    } else if (type == LKEL_FLICKER) {
        out << period << quint8(m_word2 & 0xFF) << quint8((m_word2 >> 8) & 0xFF)
            << quint8((m_word2 >> 16) & 0xFF) << quint8(m_word2 >> 24);
    } else if (type == LKEL_OTHER_12) {
        out << period << m_word2;
    } else {
        out << quint8(m_word2 & 0xFF) << period << rawFxOffset() << rawFxLength();
    }
    out << getScale() << quint8((m_word1 >> 5) & 0x7) << quint8((m_word0 >> 44) & 0xF) << getLowNibble();
    out << m_fadeCode << m_delayCode;
}

MODEL_REGISTER_RECORD(Lkel)
