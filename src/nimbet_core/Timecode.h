#pragma once
// Timecode formats with their names and frame rates, the conversion of a time in milliseconds
// to hours, minutes, seconds and frames, and the names of a serial port's parity settings.

#include <QtCore/QString>

#include <cstdint>

enum TimecodeFormat : quint8 {
    TimecodeFilm24 = 0,
    TimecodeEbu25 = 1,
    TimecodeNtsc30 = 2,
    TimecodeSmpte30 = 3,
};

struct TimecodeRecord {
    quint8 hours = 0;
    quint8 minutes = 0;
    quint8 seconds = 0;
    quint8 frames = 0; // the text form uses the low six bits only
};

QString timecodeFormatName(unsigned int format);
// 24, 25, 30, 30, 30 for formats 0-4; 0 for any other value.
int timecodeFrameRate(int format);
// A started frame counts as a whole one; hours wrap after 255.
void timecodeFromMilliseconds(TimecodeRecord& record, int ms, unsigned int format);
QString timecodeText(int ms, unsigned int format);
QString timecodeRecordText(const TimecodeRecord& record);
void clearTimecode(TimecodeRecord& record);

namespace SerialPort {
enum Parity : quint8 { NoParity = 0, OddParity = 1, EvenParity = 2 };
}

// Translated name of parity 0-2 ("None", "Odd", "Even"); empty for any other value.
QString serialParityName(int parity);
