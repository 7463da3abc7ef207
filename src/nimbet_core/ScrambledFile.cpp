#include "nimbet_core/ScrambledFile.h"

#include <QtCore/QIODevice>

#include <bit>

namespace {

// Taps 32, 22, 2 and 1 (bits 31, 21, 1 and 0) give a maximal-length sequence.
constexpr quint32 kTaps = (1u << 31) | (1u << 21) | (1u << 1) | (1u << 0);
constexpr quint32 kDefaultState = 0x3C6EF372u;

inline quint8 step(quint32& r)
{
    const quint32 feedback = quint32(std::popcount(r & kTaps)) & 1u;
    r = (r >> 1) | (feedback << 31);
    return quint8(r & 0xFFu);
}

inline void feed(quint32& r, quint8 plain)
{
    r ^= quint32(plain) * 0x01010101u;
}

} // namespace

void scrambleBytes(qsizetype length, const unsigned char* input, unsigned char* output,
                   quint32* state)
{
    quint32 r = state ? *state : kDefaultState;
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 plain = input[i];
        output[i] = plain ^ step(r);
        feed(r, plain);
    }
    if (state)
        *state = r;
}

void unscrambleBytes(qsizetype length, const unsigned char* input, unsigned char* output,
                     quint32* state)
{
    quint32 r = state ? *state : kDefaultState;
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 plain = input[i] ^ step(r);
        output[i] = plain;
        feed(r, plain);
    }
    if (state)
        *state = r;
}

ScrambledFile::ScrambledFile(QIODevice* device)
    : m_device(device)
{
}

ScrambledFile::~ScrambledFile()
{
    // Only the base finish() can run here; subclasses that need theirs close before.
    if (m_device && m_device->isOpen())
        m_device->close();
}

void ScrambledFile::resetState() {}

void ScrambledFile::finish() {}

bool ScrambledFile::openForReading()
{
    if (!m_device || m_device->isOpen())
        return false;
    resetState();
    return m_device->open(QIODevice::ReadOnly);
}

bool ScrambledFile::openForWriting()
{
    if (!m_device || m_device->isOpen())
        return false;
    resetState();
    return m_device->open(QIODevice::WriteOnly);
}

QByteArray ScrambledFile::read(qint64 maxSize)
{
    if (!m_device || !m_device->isOpen() || !m_device->isReadable())
        return {};
    return decode(m_device->read(maxSize));
}

QByteArray ScrambledFile::readAll()
{
    if (!m_device || !m_device->isOpen() || !m_device->isReadable())
        return {};
    return decode(m_device->readAll());
}

qint64 ScrambledFile::write(const QByteArray& data)
{
    if (!m_device || !m_device->isOpen() || !m_device->isWritable())
        return -1;
    return m_device->write(encode(data));
}

bool ScrambledFile::close()
{
    if (!m_device || !m_device->isOpen())
        return false;
    finish();
    m_device->close();
    return true;
}

BasicScrambledFile::BasicScrambledFile(QIODevice* device)
    : ScrambledFile(device)
{
}

void BasicScrambledFile::resetState()
{
    m_writeRegister = kSeed;
    m_readRegister = kSeed;
}

QByteArray BasicScrambledFile::decode(const QByteArray& data)
{
    QByteArray plain(data.size(), Qt::Uninitialized);
    unscrambleBytes(data.size(), reinterpret_cast<const unsigned char*>(data.constData()),
                    reinterpret_cast<unsigned char*>(plain.data()), &m_readRegister);
    return plain;
}

QByteArray BasicScrambledFile::encode(const QByteArray& data)
{
    QByteArray scrambled(data.size(), Qt::Uninitialized);
    scrambleBytes(data.size(), reinterpret_cast<const unsigned char*>(data.constData()),
                  reinterpret_cast<unsigned char*>(scrambled.data()), &m_writeRegister);
    return scrambled;
}
