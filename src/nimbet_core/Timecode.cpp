#include "nimbet_core/Timecode.h"

#include <QtCore/QCoreApplication>

#include <array>
#include <cstdio>

QString timecodeFormatName(unsigned int format)
{
    static const std::array<QString, 5> names = {
        QStringLiteral("Film24"), QStringLiteral("EBU25"), QStringLiteral("NTSC30"),
        QStringLiteral("SMPTE30"), QStringLiteral("Unknown")};
    return names[format > 3 ? 4 : format];
}

int timecodeFrameRate(int format)
{
    switch (format) {
    case 0: return 24;
    case 1: return 25;
    case 2: case 3: case 4: return 30;
    default: return 0;
    }
}

void timecodeFromMilliseconds(TimecodeRecord& record, int ms, unsigned int format)
{
    int s = ms / 1000;
    const int r = ms % 1000;
    const int rate = format == 1 ? 25 : format == 0 ? 24 : 30;
    int frames = (r * rate + 999) / 1000;
    if (frames == rate) {
        ++s;
        frames = 0;
    }
    record.hours = quint8(s / 3600);
    record.minutes = quint8((s / 60) % 60);
    record.seconds = quint8(s % 60);
    record.frames = quint8(frames);
}

QString timecodeRecordText(const TimecodeRecord& record)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%02d", record.hours, record.minutes,
                  record.seconds, record.frames & 0x3F);
    return QString::fromLatin1(buffer);
}

QString timecodeText(int ms, unsigned int format)
{
    TimecodeRecord record;
    timecodeFromMilliseconds(record, ms, format);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%02d", record.hours, record.minutes,
                  record.seconds, record.frames);
    return QString::fromLatin1(buffer);
}

void clearTimecode(TimecodeRecord& record)
{
    record = TimecodeRecord{};
}

QString serialParityName(int parity)
{
    switch (parity) {
    case 0: return QCoreApplication::translate("QObject", "None", "Serial port parity");
    case 1: return QCoreApplication::translate("QObject", "Odd", "Serial port parity");
    case 2: return QCoreApplication::translate("QObject", "Even", "Serial port parity");
    default: return {};
    }
}
