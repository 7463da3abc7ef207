#include "archive/Stream.h"

#include "archive/ClassRegistry.h"

#include <boost/dynamic_bitset.hpp>

#include <vector>

InStream::~InStream() = default;
OutStream::~OutStream() = default;

void InStream::enterRecord()
{
    if (m_recordDepth >= MaxRecordDepth)
        throw std::runtime_error("Records nested too deeply");
    ++m_recordDepth;
}

void InStream::setContextValue(int index, const QVariant& value)
{
    if (index < 0)
        return;
    if (index >= m_contextValues.size())
        m_contextValues.resize(index + 1);
    m_contextValues[index] = value;
}

QVariant InStream::contextValue(int index) const
{
    if (index < 0 || index >= m_contextValues.size())
        return {};
    return m_contextValues.at(index);
}

InStream& InStream::operator>>(long& value)
{
    qint64 v = 0;
    *this >> v;
    value = long(v);
    return *this;
}

InStream& InStream::operator>>(unsigned long& value)
{
    qint64 v = 0;
    *this >> v;
    value = static_cast<unsigned long>(v);
    return *this;
}

OutStream& OutStream::operator<<(long value)
{
    return *this << qint64(value);
}

OutStream& OutStream::operator<<(unsigned long value)
{
    return *this << static_cast<qint64>(value);
}

// Bit i of the set is bit i mod 8 of byte i / 8.
OutStream& OutStream::operator<<(const boost::dynamic_bitset<unsigned long>& value)
{
    openTag(ClassCode::BitVector, true);
    const quint32 count = quint32(value.size());
    *this << count;
    std::vector<unsigned long> blocks(value.num_blocks());
    boost::to_block_range(value, blocks.begin());
    QByteArray bytes((qsizetype(count) + 7) / 8, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((blocks[size_t(i) / sizeof(unsigned long)] >> (8 * (size_t(i) % sizeof(unsigned long)))) & 0xFF);
    writeRawData(bytes.constData(), bytes.size());
    closeTag(ClassCode::BitVector);
    return *this;
}

InStream& InStream::operator>>(boost::dynamic_bitset<unsigned long>& value)
{
    openTag(ClassCode::BitVector);
    quint32 count = 0;
    *this >> count;
    checkRead();
    // The bytes are read in pieces, so that a damaged count cannot make us reserve more memory
    // than the data really holds: the read past the end fails first.
    const qint64 total = (qint64(count) + 7) / 8;
    std::vector<unsigned char> bytes;
    constexpr qint64 piece = 64 * 1024;
    for (qint64 done = 0; done < total;) {
        const qint64 n = std::min(piece, total - done);
        bytes.resize(size_t(done + n), 0);
        readRawData(reinterpret_cast<char*>(bytes.data() + done), n);
        checkRead();
        done += n;
    }
    constexpr size_t blockBytes = sizeof(unsigned long);
    std::vector<unsigned long> blocks((bytes.size() + blockBytes - 1) / blockBytes, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        blocks[i / blockBytes] |= static_cast<unsigned long>(bytes[i]) << (8 * (i % blockBytes));
    boost::dynamic_bitset<unsigned long> result;
    result.append(blocks.begin(), blocks.end());
    result.resize(count);
    value = std::move(result);
    closeTag(ClassCode::BitVector);
    return *this;
}
