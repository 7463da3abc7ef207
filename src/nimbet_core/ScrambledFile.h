#pragma once
// A byte-stream scrambler over a wrapped QIODevice: bytes written reach the device scrambled
// and bytes read come back plain. This is OBFUSCATION, not encryption: the register's start
// value and taps are fixed constants in this source, so anyone with the program can unscramble
// a file. It only keeps file contents from being read or edited casually; nothing that must
// stay secret may rely on it alone.
//
// Scrambled streams have the plain stream's length, no header and no padding; byte i depends on
// the start value and on plain bytes 0 to i, so reading and writing always start at the first
// byte (opening again starts over).

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

class QIODevice;

class ScrambledFile {
public:
    // The device is not owned and must outlive the wrapper (the destructor closes it).
    explicit ScrambledFile(QIODevice* device);
    virtual ~ScrambledFile();

    ScrambledFile(const ScrambledFile&) = delete;
    ScrambledFile& operator=(const ScrambledFile&) = delete;

    // Both fail when the device is already open; otherwise the state restarts and the device
    // is opened read-only / write-only.
    bool openForReading();
    bool openForWriting();
    // Empty when the device is not open for reading.
    QByteArray read(qint64 maxSize);
    QByteArray readAll();
    // -1 when the device is not open for writing; else what the device's write returns.
    qint64 write(const QByteArray& data);
    // False when the device was not open.
    bool close();

    int format() const { return m_format; }
    QIODevice* device() const { return m_device; }

protected:
    virtual void resetState();
    // Called before the device is closed.
    virtual void finish();
    virtual QByteArray decode(const QByteArray& data) = 0;
    virtual QByteArray encode(const QByteArray& data) = 0;

private:
    QIODevice* m_device;
    int m_format = 1;
};

// The scrambler: a 32-bit linear-feedback shift register with the plain bytes fed back in.
class BasicScrambledFile : public ScrambledFile {
public:
    explicit BasicScrambledFile(QIODevice* device);

    // The register value every stream starts from (a format constant, not a secret).
    static constexpr quint32 kSeed = 0x6D2B79F5u;

protected:
    void resetState() override;
    QByteArray decode(const QByteArray& data) override;
    QByteArray encode(const QByteArray& data) override;

private:
    quint32 m_writeRegister = kSeed;
    quint32 m_readRegister = kSeed;
};

// Scramble / unscramble length bytes from input to output (they may be the same buffer),
// continuing from *state and leaving the register there, so a stream can be processed in
// pieces. A null state starts from a built-in default and drops the register afterwards.
void scrambleBytes(qsizetype length, const unsigned char* input, unsigned char* output,
                   quint32* state);
void unscrambleBytes(qsizetype length, const unsigned char* input, unsigned char* output,
                     quint32* state);
