#pragma once
// The typed reader and writer through which every archive object reads and writes itself. The
// object never learns which stored form (binary or XML) it talks to. Besides values a stream
// carries a 16-bit stream version, records opened and closed with a class code, and on the
// reading side a list of context values left by the code that drives the read.
//
// Failures are exceptions (std::runtime_error with fixed texts). The typed reads themselves do
// not check: a read past the end gives empty values and the next tag operation (or checkRead)
// reports it.

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>

#include <boost/dynamic_bitset_fwd.hpp>

#include <stdexcept>

class QDate;
class QDateTime;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;
class QTime;
class QUuid;
struct SystemDateTime;

// The stream version this program writes.
inline constexpr quint16 CurrentStreamVersion = 781;

// Thrown by the forms' open when the stored version is newer than the reader accepts.
class version_exception : public std::runtime_error {
public:
    version_exception(quint16 supported, quint16 file)
        : std::runtime_error("File version too new")
        , supportedVersion(supported)
        , fileVersion(file)
    {
    }

    quint16 supportedVersion;
    quint16 fileVersion;
};

class InStream {
public:
    InStream() = default;
    InStream(const InStream&) = delete;
    InStream& operator=(const InStream&) = delete;
    virtual ~InStream();

    virtual bool isValid() const = 0;
    virtual InStream& operator>>(qint64& value) = 0;
    virtual InStream& operator>>(qint32& value) = 0;
    virtual InStream& operator>>(qint16& value) = 0;
    virtual InStream& operator>>(qint8& value) = 0;
    virtual InStream& operator>>(quint64& value) = 0;
    virtual InStream& operator>>(quint32& value) = 0;
    virtual InStream& operator>>(quint16& value) = 0;
    virtual InStream& operator>>(quint8& value) = 0;
    virtual InStream& operator>>(float& value) = 0;
    virtual InStream& operator>>(double& value) = 0;
    virtual InStream& operator>>(bool& value) = 0;
    virtual InStream& operator>>(QString& value) = 0;
    virtual InStream& operator>>(QPoint& value) = 0;
    virtual InStream& operator>>(QPointF& value) = 0;
    virtual InStream& operator>>(QByteArray& value) = 0;
    virtual InStream& operator>>(QUuid& value) = 0;
    virtual InStream& operator>>(QDateTime& value) = 0;
    virtual InStream& operator>>(QDate& value) = 0;
    virtual InStream& operator>>(QTime& value) = 0;
    virtual InStream& operator>>(QRect& value) = 0;
    virtual InStream& operator>>(QRectF& value) = 0;
    virtual InStream& operator>>(QSize& value) = 0;
    virtual InStream& operator>>(QSizeF& value) = 0;
    virtual InStream& operator>>(QVariant& value) = 0;
    virtual InStream& operator>>(QStringList& value) = 0;
    virtual InStream& operator>>(boost::dynamic_bitset<unsigned long>& value);
    virtual InStream& operator>>(SystemDateTime& value);
    virtual InStream& operator>>(long& value);
    virtual InStream& operator>>(unsigned long& value);

    // Checks that the next record is of class `code` and enters it.
    virtual void openTag(int code) = 0;
    // Checks and leaves the end of a record of class `code`.
    virtual void closeTag(int code) = 0;
    virtual void readRawData(char* data, qint64 length) = 0;
    // The code of the next record, without entering it.
    virtual int peekTag() = 0;

    // Throws "Error reading from file" when a read so far went past the end of the data or the
    // device failed. Readers of counted sequences call it for every element, so that a huge
    // count over a short body fails at the end of the data instead of spinning on.
    virtual void checkRead() = 0;

    quint16 version() const { return m_version; }
    void setVersion(quint16 version) { m_version = version; }

    // Grows the list to index + 1 entries (new ones invalid) when the index is past the end.
    void setContextValue(int index, const QVariant& value);
    // An invalid variant when the index is past the end.
    QVariant contextValue(int index) const;

    // Records nested deeper than this fail to open ("Records nested too deeply"): damaged data
    // cannot drive the readers of nested objects into unbounded recursion.
    static constexpr int MaxRecordDepth = 256;

protected:
    // Called by the forms when a record is entered and left.
    void enterRecord();
    void leaveRecord()
    {
        if (m_recordDepth > 0)
            --m_recordDepth;
    }

    quint16 m_version = 0xFFFF;

private:
    QList<QVariant> m_contextValues;
    int m_recordDepth = 0;
};

class OutStream {
public:
    explicit OutStream(quint16 version)
        : m_version(version)
    {
    }
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;
    virtual ~OutStream();

    virtual bool isValid() const = 0;
    virtual OutStream& operator<<(const qint64& value) = 0;
    virtual OutStream& operator<<(const qint32& value) = 0;
    virtual OutStream& operator<<(const qint16& value) = 0;
    virtual OutStream& operator<<(const qint8& value) = 0;
    virtual OutStream& operator<<(const quint64& value) = 0;
    virtual OutStream& operator<<(const quint32& value) = 0;
    virtual OutStream& operator<<(const quint16& value) = 0;
    virtual OutStream& operator<<(const quint8& value) = 0;
    virtual OutStream& operator<<(const float& value) = 0;
    virtual OutStream& operator<<(const double& value) = 0;
    virtual OutStream& operator<<(const bool& value) = 0;
    virtual OutStream& operator<<(const QString& value) = 0;
    virtual OutStream& operator<<(const QPoint& value) = 0;
    virtual OutStream& operator<<(const QPointF& value) = 0;
    virtual OutStream& operator<<(const QByteArray& value) = 0;
    virtual OutStream& operator<<(const QUuid& value) = 0;
    virtual OutStream& operator<<(const QDateTime& value) = 0;
    virtual OutStream& operator<<(const QDate& value) = 0;
    virtual OutStream& operator<<(const QTime& value) = 0;
    virtual OutStream& operator<<(const QRect& value) = 0;
    virtual OutStream& operator<<(const QRectF& value) = 0;
    virtual OutStream& operator<<(const QSize& value) = 0;
    virtual OutStream& operator<<(const QSizeF& value) = 0;
    virtual OutStream& operator<<(const QVariant& value) = 0;
    virtual OutStream& operator<<(const QStringList& value) = 0;
    virtual OutStream& operator<<(const boost::dynamic_bitset<unsigned long>& value);
    virtual OutStream& operator<<(const SystemDateTime& value);
    virtual OutStream& operator<<(long value);
    virtual OutStream& operator<<(unsigned long value);

    // A text literal would otherwise convert to bool; write a QString instead.
    OutStream& operator<<(const char*) = delete;

    // Begins a record of class `code`; `structured` says that it holds further fields or records
    // rather than one scalar.
    virtual void openTag(int code, bool structured) = 0;
    virtual void closeTag(int code) = 0;
    virtual void writeRawData(const char* data, qint64 length) = 0;

    quint16 version() const { return m_version; }
    void setVersion(quint16 version) { m_version = version; }

protected:
    quint16 m_version;
};
