#include "nimbet_core/LogFile.h"

#include "nimbet_core/Logging.h"

#include <ctime>

LogFile::LogFile(const QString& path, bool append)
    : m_file(path)
{
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    mode |= append ? QIODevice::Append : QIODevice::Truncate;
    if (!m_file.open(mode))
        return;
    m_stream.setDevice(&m_file);
    Logging::installLogCallback(&LogFile::callback, this);
    m_installed = true;
}

LogFile::~LogFile()
{
    if (m_installed)
        Logging::removeLogCallback(&LogFile::callback, this);
    m_stream.setDevice(nullptr);
    m_file.close();
}

void LogFile::callback(unsigned int priority, long time, const char* text, void* userData)
{
    static_cast<LogFile*>(userData)->callback(priority, time, text);
}

void LogFile::callback(unsigned int, long time, const char* text)
{
    m_stream << timeStamp(time).constData() << " - " << text;
    m_stream.flush();
}

QByteArray LogFile::timeStamp(long time)
{
    const time_t seconds = static_cast<time_t>(time);
    tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return QByteArray();
    // Locales with long date and time texts need more than a few dozen bytes, so the buffer
    // is generous and a text that still does not fit gives an empty stamp, never a cut one.
    char buffer[256];
    const size_t length = std::strftime(buffer, sizeof buffer, "%x %X", &local);
    return QByteArray(buffer, static_cast<qsizetype>(length));
}
