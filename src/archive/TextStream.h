#pragma once
// The XML stream form: indented XML-like text read back by its own tokenizer (not an XML parser),
// with element names from the class registry. Stored files keep this form's own conventions:
// entities without a closing semicolon, a declaration naming UTF-16 on a UTF-8 file, and a QDate
// element closed by "</QDateTime>".
//
// Every value is written so that it reads back exactly: reals with as many digits as they need,
// times with their milliseconds, dates and times with their zone, byte arrays that are not plain
// text in base64, variants and string lists in full. Elements of the older, lossy writing (empty
// variant and string-list elements, six-digit reals) still read as they always did.
//
// Raw data is a "RawData" element per write, holding its bytes in base64 with their number in a
// count attribute: <RawData count="3">AQID</RawData>. No bytes write no element. A read may take
// the bytes of one element in pieces or those of several elements at once, as the binary form's
// readers do; bytes left unread when a tag follows are a read error. A bit set is its bit count
// and then its bytes as raw data, in the binary form's bit order.
//
// The reader holds the whole file: files above MaxFileSize are refused, as are start tags
// longer than MaxTagLength. Records nest at most InStream::MaxRecordDepth deep, and the only
// entities are the five fixed ones, so nothing in a file expands.

#include "archive/Stream.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <deque>

class TextInStream : public InStream {
public:
    TextInStream();
    ~TextInStream() override;

    // Opens the file and reads its header; the version becomes version(). Throws
    // std::runtime_error, or version_exception when the version is above supportedVersion.
    void open(const QString& path, quint16 supportedVersion, QByteArray* headerData = nullptr);
    void close();

    using InStream::operator>>;
    bool isValid() const override;
    InStream& operator>>(qint64& value) override;
    InStream& operator>>(qint32& value) override;
    InStream& operator>>(qint16& value) override;
    InStream& operator>>(qint8& value) override;
    InStream& operator>>(quint64& value) override;
    InStream& operator>>(quint32& value) override;
    InStream& operator>>(quint16& value) override;
    InStream& operator>>(quint8& value) override;
    InStream& operator>>(float& value) override;
    InStream& operator>>(double& value) override;
    InStream& operator>>(bool& value) override;
    InStream& operator>>(QString& value) override;
    InStream& operator>>(QPoint& value) override;
    InStream& operator>>(QPointF& value) override;
    InStream& operator>>(QByteArray& value) override;
    InStream& operator>>(QUuid& value) override;
    InStream& operator>>(QDateTime& value) override;
    InStream& operator>>(QDate& value) override;
    InStream& operator>>(QTime& value) override;
    InStream& operator>>(QRect& value) override;
    InStream& operator>>(QRectF& value) override;
    InStream& operator>>(QSize& value) override;
    InStream& operator>>(QSizeF& value) override;
    InStream& operator>>(QVariant& value) override;
    InStream& operator>>(QStringList& value) override;

    void openTag(int code) override;
    void closeTag(int code) override;
    void readRawData(char* data, qint64 length) override;
    int peekTag() override;
    void checkRead() override;

    static constexpr qint64 MaxFileSize = qint64(1) << 30;
    static constexpr qsizetype MaxTagLength = 4096;

private:
    // Consumes the next start tag (or completes the one peekTag began) and returns its name; the
    // tag's text stays in m_lastStartTag for attribute().
    QString takeStartTag();
    // Consumes an end tag and checks that it closes `name`.
    void takeEndTag(const QString& name);
    // Fails when raw data read so far stopped inside an element.
    void checkNoRawDataLeft() const;
    // Reads the next raw data element into m_rawData; false (error state set) when it is damaged.
    bool nextRawData();
    bool atEnd() const { return m_pos >= m_text.size(); }
    QString readLine();
    void checkState() const;
    bool skipToTagStart();
    QString elementText();
    QString attribute(const char* name) const;
    quint64 readInteger();
    double readReal();
    void skipSeparator();

    QFile m_file;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_error = false;
    bool m_inTag = false;
    QString m_pendingTag;
    QString m_lastStartTag; // the start tag openTag last consumed, for its attributes
    QByteArray m_rawData; // the bytes of the raw data element being read
    qsizetype m_rawRead = 0; // how many of them were handed out
};

class TextOutStream : public OutStream {
public:
    explicit TextOutStream(quint16 version = CurrentStreamVersion);
    // Closes the file; a failure met there is logged, not thrown: owners that need to know call
    // close() first.
    ~TextOutStream() override;

    // Creates (truncates) the file and writes the header lines; headerData null writes none.
    void open(const QString& path, const QByteArray* headerData = nullptr);
    // Writes the last line and finishes the file; throws "Error writing to file" when any write or
    // the final flush failed.
    void close();

    using OutStream::operator<<;
    bool isValid() const override;
    OutStream& operator<<(const qint64& value) override;
    OutStream& operator<<(const qint32& value) override;
    OutStream& operator<<(const qint16& value) override;
    OutStream& operator<<(const qint8& value) override;
    OutStream& operator<<(const quint64& value) override;
    OutStream& operator<<(const quint32& value) override;
    OutStream& operator<<(const quint16& value) override;
    OutStream& operator<<(const quint8& value) override;
    OutStream& operator<<(const float& value) override;
    OutStream& operator<<(const double& value) override;
    OutStream& operator<<(const bool& value) override;
    OutStream& operator<<(const QString& value) override;
    OutStream& operator<<(const QPoint& value) override;
    OutStream& operator<<(const QPointF& value) override;
    OutStream& operator<<(const QByteArray& value) override;
    OutStream& operator<<(const QUuid& value) override;
    OutStream& operator<<(const QDateTime& value) override;
    OutStream& operator<<(const QDate& value) override;
    OutStream& operator<<(const QTime& value) override;
    OutStream& operator<<(const QRect& value) override;
    OutStream& operator<<(const QRectF& value) override;
    OutStream& operator<<(const QSize& value) override;
    OutStream& operator<<(const QSizeF& value) override;
    OutStream& operator<<(const QVariant& value) override;
    OutStream& operator<<(const QStringList& value) override;

    void openTag(int code, bool structured) override;
    void closeTag(int code) override;
    void writeRawData(const char* data, qint64 length) override;

private:
    void startTag(int code, bool structured, const char* attributes);
    void element(int code, const QByteArray& text, const char* attributes = nullptr);
    void indent(int depth);
    void flushBuffer(bool always);

    QFile m_file;
    QByteArray m_buffer;
    bool m_writeFailed = false;
    int m_depth = 0;
    std::deque<int> m_structuredDepths;
};
