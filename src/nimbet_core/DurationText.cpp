#include "nimbet_core/DurationText.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace Time {

QString millisecsToText(int ms, unsigned int precision, bool asFrames, bool compact)
{
    const int secs = ms / 1000;
    const int rem = ms - secs * 1000;
    const int hours = secs / 3600;
    const int minutes = (secs / 60) % 60;
    const int seconds = secs % 60;

    QString text;
    bool hoursWritten = false;
    if (secs >= 3600 || !compact) {
        if (!compact && secs < 36000)
            text += QLatin1Char('0');
        text += QString::number(hours);
        text += QLatin1Char(':');
        hoursWritten = true;
    }
    bool minutesWritten = false;
    if (!compact || secs >= 3600 || minutes != 0) {
        if (hoursWritten && minutes < 10)
            text += QLatin1Char('0');
        text += QString::number(minutes);
        text += QLatin1Char(':');
        minutesWritten = true;
    }
    if (seconds < 10 && (!compact || hoursWritten || minutesWritten))
        text += QLatin1Char('0');
    text += QString::number(seconds);

    if (asFrames) {
        // The frame number is rounded to nearest, so it can reach the frame rate itself.
        const qint64 frame = (qint64(rem) * precision + 500) / 1000;
        text += QStringLiteral(".%1").arg(frame, 2, 10, QLatin1Char('0'));
    } else if (precision == 1) {
        text += QStringLiteral(".%1").arg(rem / 100);
    } else if (precision == 2) {
        text += QStringLiteral(".%1").arg(rem / 10, 2, 10, QLatin1Char('0'));
    } else if (precision == 3) {
        text += QStringLiteral(".%1").arg(rem, 3, 10, QLatin1Char('0'));
    }
    return text;
}

QString millisecsToExactText(int msIn, unsigned int precision)
{
    // 64-bit so that the rounding term cannot overflow near the top of the range.
    qint64 ms = msIn;
    if (precision == 0)
        ms += 500;
    else if (precision == 1)
        ms += 50;
    else if (precision == 2)
        ms += 5;

    QString text;
    if (ms >= 86400000) {
        text += QString::number(ms / 86400000) + QStringLiteral("d ");
        ms %= 86400000;
    }
    if (ms >= 3600000) {
        text += QString::number(ms / 3600000) + QStringLiteral("h ");
        ms %= 3600000;
    }
    if (ms >= 60000) {
        text += QString::number(ms / 60000) + QStringLiteral("m ");
        ms %= 60000;
    }
    qint64 f = 0;
    if (precision == 2)
        f = ((ms % 1000) / 10) * 10;
    else if (precision == 1)
        f = ((ms % 1000) / 100) * 100;
    if (ms >= 1000 || f != 0) {
        text += QString::number(ms / 1000);
        if (precision != 0 && f != 0) {
            text += QLatin1Char('.');
            text += QString::number(f / 100);
            if (precision == 2 && (f % 100) != 0)
                text += QString::number((f / 10) % 10);
        }
        text += QLatin1Char('s');
    }
    return text.trimmed();
}

} // namespace Time

int _hMSDToCentisecs(unsigned int hours, unsigned int minutes, unsigned int seconds,
                     unsigned int tenths)
{
    return int(hours * 360000u + minutes * 6000u + seconds * 100u + tenths * 10u);
}

void _centisecsToHMSD(int cs, unsigned int& hours, unsigned int& minutes, unsigned int& seconds,
                      unsigned int& tenths)
{
    if (cs < 0) {
        hours = minutes = seconds = 0;
        tenths = unsigned(cs / 10);
        return;
    }
    hours = unsigned(cs / 360000);
    cs %= 360000;
    minutes = unsigned(cs / 6000);
    cs %= 6000;
    seconds = unsigned(cs / 100);
    tenths = unsigned((cs % 100) / 10);
}

QString _centisecsToString(int cs)
{
    int h = 0, m = 0, s = 0, r = 0;
    if (cs > 0) {
        h = cs / 360000;
        m = (cs % 360000) / 6000;
        s = (cs % 6000) / 100;
        r = cs % 100;
    }
    QString text;
    if (h != 0)
        text += QString::number(h) + QStringLiteral("h ");
    if (m != 0)
        text += QString::number(m) + QStringLiteral("m ");
    // A fraction without whole seconds (1m 0.5s) still needs its seconds field.
    if (s != 0 || r != 0 || text.isEmpty()) {
        text += QString::number(s);
        if (r != 0) {
            text += QLatin1Char('.') + QString::number(r / 10);
            if (r % 10 != 0)
                text += QString::number(r % 10);
        }
        text += QLatin1Char('s');
    }
    return text.trimmed();
}

int _stringToCentisecs(QString text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A((\\d+)[Hh])?\\s*((\\d+)[Mm])?\\s*(([\\d|\\.]+)[Ss])?\\z"));
    text += QLatin1Char('s');
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    auto number = [&match](int capture) -> qint64 {
        bool ok = false;
        const quint32 value = match.captured(capture).toUInt(&ok, 10);
        return ok ? qint64(value) : 0;
    };
    const qint64 total = number(2) * 360000 + number(4) * 6000 + number(6) * 100;
    return int(std::min<qint64>(total, 8640000));
}
