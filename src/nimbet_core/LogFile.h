#pragma once
// A log sink that writes every log message, time-stamped, to a text file.
//
// Each line is the local date and time ("%x %X" of the process locale), " - ", and the
// message text; the stream is flushed after every line, so a crash loses nothing written.

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTextStream>

class LogFile {
public:
    // Opens the file write-only (appending or truncating) and, when that works, installs
    // itself as a log callback. A file that cannot be opened leaves the object inert.
    LogFile(const QString& path, bool append);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return m_installed; }

    static void callback(unsigned int priority, long time, const char* text, void* userData);
    void callback(unsigned int priority, long time, const char* text);

    // The time-stamp text of a log line: "%x %X" of the local time, in the C library's locale.
    static QByteArray timeStamp(long time);

private:
    QFile m_file;
    QTextStream m_stream;
    bool m_installed = false;
};
