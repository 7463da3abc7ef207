#pragma once
// One entry of a look: the value a look sets for one parameter of one fixture element, or a
// reference to a static scene, a frame array or a sequence of the look. A 20-byte bit-packed
// value, all zero when default-constructed.

#include <QtCore/QtGlobal>

class InStream;
class OutStream;

// Look element types.
enum LkelType : quint8 {
    LKEL_VALUE = 0,
    LKEL_DIRECT = 1,
    LKEL_REFERENCE = 2,
    LKEL_FRAME_REF = 3,
    LKEL_LIVE_VIDEO = 4,
    LKEL_SEQUENCE_REF = 5,
    LKEL_FLICKER = 6,
    LKEL_FLICKER_COLOUR = 7,
    LKEL_TRANSPARENCY = 8,
    LKEL_TEXT_TRANSPARENCY = 9,
    LKEL_TEXT = 10,
    LKEL_OTHER_11 = 11,
    LKEL_OTHER_12 = 12,
};

// Packed to 4-byte alignment so that an entry takes its 20 bytes in the look's vector.
#pragma pack(push, 4)
class Lkel {
public:
    static constexpr quint32 ArchiveTypeId = 171;

    Lkel() = default;

    // A reference to the static scene `id`.
    static Lkel makeReference(quint16 id);

    // 64-bit word.
    quint16 getElementIndex() const { return quint16(m_word0 & 0xFFFF); }
    void setElementIndex(quint16 index) { setBits64(0, 16, index); }
    quint16 getOrderRank() const { return quint16((m_word0 >> 16) & 0xFFF); }
    void setOrderRank(quint32 rank) { setBits64(16, 12, rank); }
    quint8 getPath() const { return quint8((m_word0 >> 28) & 0xF); }
    void setPath(quint8 path) { setBits64(28, 4, path); }
    quint8 getParameterIndex() const { return quint8((m_word0 >> 32) & 0xFF); }
    void setParameterIndex(quint8 index) { setBits64(32, 8, index); }
    quint8 getType() const { return quint8((m_word0 >> 40) & 0xF); }
    void setType(quint8 type) { setBits64(40, 4, type); }
    // The raw 16-bit target field, whatever the type.
    quint16 getTarget() const { return quint16(m_word0 >> 48); }
    void setTarget(quint16 target) { setBits64(48, 16, target); }

    // The target value of a value-like entry; a fatal error for the reference types.
    quint16 getTargetValue() const;
    // The referenced static scene (type 2 only), frame array (type 3 only) or sequence of the look
    // (types 5 and 7 only); a fatal error for any other type.
    quint16 getReference() const;
    quint16 getFrameRef() const;
    quint16 getSequenceRef() const;

    // 32-bit word 1.
    quint8 getFlags() const { return quint8(m_word1 & 0x1F); }
    void setFlags(quint8 flags) { setBits32(m_word1, 0, 5, flags); }
    // 0 for types 6, 9 and 10, which keep other data in these bits.
    quint8 getFxMode() const;
    void setFxMode(quint8 mode) { setBits32(m_word1, 5, 3, mode); }
    // 0 for types 9 and 10.
    quint8 getFxTable() const;
    void setFxTable(quint8 table) { setBits32(m_word1, 8, 5, table); }
    quint8 getScale() const { return quint8((m_word1 >> 13) & 0x7); }
    void setScale(quint8 scale) { setBits32(m_word1, 13, 3, scale); }
    quint8 getLowNibble() const { return quint8((m_word1 >> 16) & 0xF); }
    void setLowNibble(quint8 value) { setBits32(m_word1, 16, 4, value); }
    // 0 for types 6, 9 and 10.
    quint8 getFxStyle() const;
    void setFxStyle(quint8 style) { setBits64(44, 4, style); }

    // Effect size: for types 9 and 10 the two nibbles fxStyle (high) and lowNibble (low).
    quint8 getFxSize() const;
    void setFxSize(quint8 size);

    // Effect times, scaled by 10^scale (the third time of type 5 is not scaled).
    int getFxPeriod() const;
    int getFxOffset() const;
    int getFxLength() const;
    // Stores period, offset and length in 12 bits each with the smallest decimal scale that fits.
    void setValues(int period, int offset, int length);

    // The raw 12-bit fields and the raw word 2.
    quint16 rawFxPeriod() const { return quint16(m_word1 >> 20); }
    quint16 rawFxOffset() const { return quint16((m_word2 >> 8) & 0xFFF); }
    quint16 rawFxLength() const { return quint16(m_word2 >> 20); }
    quint32 word2() const { return m_word2; }
    void setWord2(quint32 word) { m_word2 = word; }

    // Fade and delay in the look's unit (10 ms), kept as fade-time codes.
    int getFadeTime() const;
    void setFadeTime(int time);
    int getDelayTime() const;
    void setDelayTime(int time);
    quint16 fadeCode() const { return m_fadeCode; }
    quint16 delayCode() const { return m_delayCode; }
    void setFadeCode(quint16 code) { m_fadeCode = code; }
    void setDelayCode(quint16 code) { m_delayCode = code; }
    void copyTimes(const Lkel& other)
    {
        m_fadeCode = other.m_fadeCode;
        m_delayCode = other.m_delayCode;
    }

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const Lkel&, const Lkel&) = default;

private:
    void setBits64(int shift, int width, quint64 value)
    {
        const quint64 mask = ((quint64(1) << width) - 1) << shift;
        m_word0 = (m_word0 & ~mask) | ((value << shift) & mask);
    }
    static void setBits32(quint32& word, int shift, int width, quint32 value)
    {
        const quint32 mask = ((quint32(1) << width) - 1) << shift;
        word = (word & ~mask) | ((value << shift) & mask);
    }
    void setRawFxPeriod(quint32 value) { setBits32(m_word1, 20, 12, value); }
    void setRawFxOffset(quint32 value) { setBits32(m_word2, 8, 12, value); }
    void setRawFxLength(quint32 value) { setBits32(m_word2, 20, 12, value); }

    quint64 m_word0 = 0;
    quint32 m_word1 = 0;
    quint32 m_word2 = 0;
    quint16 m_fadeCode = 0;
    quint16 m_delayCode = 0;
};
#pragma pack(pop)
