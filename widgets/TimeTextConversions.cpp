#include "widgets/TimeTextConversions.h"

#include "nimbet_core/DurationText.h"

#include <cmath>
#include <limits>

namespace {

// An unsigned decimal group; text that does not fit 32 bits counts as 0.
quint32 readUnsigned(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok ? value : 0;
}

// The time texts that times outside the inputs' range get.
bool outOfRange(std::chrono::milliseconds time)
{
    return time.count() < 0 || time.count() > MillisecondsTextConversion::MaxMilliseconds;
}

} // namespace

// ---- Bars and beats

BeatTextConversion::BeatTextConversion()
{
    updatePattern();
}

void BeatTextConversion::updatePattern()
{
    if (m_signature.beatsPerBar != 0)
        m_pattern.setPattern(QStringLiteral(
            R"(^(?<bar>\d*)\s*(?:[\.|]\s*(?:(?<beat>\d*)\s*(?:[\.|]\s*(?<fraction>\d*))?)?)?$)"));
    else
        m_pattern.setPattern(QStringLiteral(R"(^(?:0\s*)?(?:[\.|]\s*)?(?<beat>\d*)(?:\.(?<fraction>\d*))?$)"));
}

bool BeatTextConversion::acceptsText(const QString& text) const
{
    return m_pattern.match(text).hasMatch();
}

std::optional<std::chrono::milliseconds> BeatTextConversion::toMilliseconds(const QString& text) const
{
    const QRegularExpressionMatch match = m_pattern.match(text);
    if (!match.hasMatch() || m_tempo == 0)
        return std::nullopt;
    double beats = 0;
    const QString bar = match.captured(QStringLiteral("bar"));
    if (!bar.isEmpty()) {
        const double b = readUnsigned(bar);
        beats = m_zeroBased ? b * m_signature.beatsPerBar : (std::max(b, 1.0) - 1) * m_signature.beatsPerBar;
    }
    const QString beat = match.captured(QStringLiteral("beat"));
    if (!beat.isEmpty()) {
        const double b = beat.toDouble();
        beats += m_zeroBased ? b : std::max(b, 1.0) - 1;
    }
    const QString fraction = match.captured(QStringLiteral("fraction"));
    double scale = 0.1;
    for (const QChar c : fraction) {
        beats += c.digitValue() * scale;
        scale /= 10;
    }
    const int unitFactor = m_signature.beatUnit != 0 ? m_signature.beatUnit / 4 : 1;
    if (unitFactor == 0)
        return std::nullopt;
    const double ms = std::round(beats * 60000.0 / unitFactor / m_tempo);
    // Far beyond any timeline: no time rather than an undefined conversion.
    if (!(ms <= MaxMilliseconds))
        return std::nullopt;
    return std::chrono::milliseconds(qint64(ms));
}

QString BeatTextConversion::toText(std::chrono::milliseconds time) const
{
    // Without a tempo there is no beat to count.
    if (m_tempo == 0)
        return QStringLiteral("?");
    return Music::barBeatText(double(time.count()), m_tempo, m_signature, m_zeroBased ? 0 : 1);
}

void BeatTextConversion::setTempo(quint16 tempo)
{
    if (tempo == m_tempo)
        return;
    m_tempo = tempo;
    emit conversionChanged();
}

void BeatTextConversion::setTimeSignature(Music::TimeSignature signature)
{
    if (signature.beatsPerBar == m_signature.beatsPerBar && signature.beatUnit == m_signature.beatUnit)
        return;
    m_signature = signature;
    updatePattern();
    emit conversionChanged();
}

void BeatTextConversion::setZeroBased(bool zeroBased)
{
    if (zeroBased == m_zeroBased)
        return;
    m_zeroBased = zeroBased;
    emit conversionChanged();
}

// ---- Hours, minutes and seconds

namespace {

const QRegularExpression& hourMinuteSecondPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^((?<h>\d*(?:\.(?:\d*))?)h)?((?<m>\d*(?:\.(?:\d*))?)m)?((?<s>\d*(?:\.(?:\d*))?)s?)$)"));
    return pattern;
}

// The locale-independent reading of a group; an empty group (or a lone point) counts 0.
double readGroup(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

HourMinuteSecondTextConversion::HourMinuteSecondTextConversion() = default;

std::optional<double> HourMinuteSecondTextConversion::parse(const QString& text) const
{
    const QRegularExpressionMatch match = hourMinuteSecondPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double ms = readGroup(match.captured(QStringLiteral("h"))) * 3600000.0
                      + readGroup(match.captured(QStringLiteral("m"))) * 60000.0
                      + readGroup(match.captured(QStringLiteral("s"))) * 1000.0;
    // Huge digit strings read as infinity; anything past the inputs' range is no time (and never
    // reaches an integer conversion that could not hold it).
    if (!(ms < double(MaxMilliseconds) + 1.0))
        return std::nullopt;
    return ms;
}

bool HourMinuteSecondTextConversion::acceptsText(const QString& text) const
{
    return parse(text).has_value();
}

std::optional<std::chrono::milliseconds> HourMinuteSecondTextConversion::toMilliseconds(const QString& text) const
{
    const std::optional<double> ms = parse(text);
    if (!ms)
        return std::nullopt;
    return std::chrono::milliseconds(qint64(std::trunc(*ms)));
}

QString HourMinuteSecondTextConversion::toText(std::chrono::milliseconds time) const
{
    if (outOfRange(time))
        return QStringLiteral("?");
    return Time::millisecsToText(int(time.count()), unsigned(std::max(m_fractionDigits, 0)), false, true);
}

void HourMinuteSecondTextConversion::setFractionDigits(int digits)
{
    if (digits == m_fractionDigits)
        return;
    m_fractionDigits = digits;
    emit conversionChanged();
}

// ---- Clock form and timecode

TimecodeTextConversion::TimecodeTextConversion()
{
    updatePattern();
}

void TimecodeTextConversion::updatePattern()
{
    const QString fraction = m_fractionDigits == 0
                                 ? QString()
                                 : QStringLiteral(R"((?:\.(?<f>\d{1,%1})?)?)").arg(m_fractionDigits);
    const QString amPm = m_acceptAmPm ? QStringLiteral("(?<ap>[AaPp][Mm]?)?") : QString();
    m_pattern.setPattern(QStringLiteral(R"(^(?:(?<a>\d+):)?(?:(?<b>\d+):)?(?:(?<s>\d*)%1)?%2$)").arg(fraction, amPm));
}

bool TimecodeTextConversion::acceptsText(const QString& text) const
{
    const QRegularExpressionMatch match = m_pattern.match(text);
    if (!match.hasMatch())
        return false;
    if (!match.captured(QStringLiteral("ap")).isEmpty() && !match.captured(QStringLiteral("b")).isEmpty()) {
        const quint32 hour = readUnsigned(match.captured(QStringLiteral("a")));
        if (hour < 1 || hour > 12)
            return false;
    }
    return true;
}

std::optional<std::chrono::milliseconds> TimecodeTextConversion::toMilliseconds(const QString& text) const
{
    const QRegularExpressionMatch match = m_pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // 64 bits: every group is bounded by 32 bits, so the sum cannot overflow.
    qint64 ms = 0;
    const QString a = match.captured(QStringLiteral("a"));
    const QString b = match.captured(QStringLiteral("b"));
    if (!b.isEmpty()) {
        qint64 hours = readUnsigned(a);
        const qint64 minutes = readUnsigned(b);
        const QString ap = match.captured(QStringLiteral("ap"));
        if (!ap.isEmpty()) {
            const QChar first = ap.at(0).toLower();
            if (first == QLatin1Char('a') && hours == 12)
                hours = 0;
            else if (first == QLatin1Char('p') && hours < 12)
                hours += 12;
        }
        ms += hours * 3600000 + minutes * 60000;
    } else {
        ms += qint64(readUnsigned(a)) * 60000;
    }
    const QString s = match.captured(QStringLiteral("s"));
    if (!s.isEmpty()) {
        const qint64 seconds = readUnsigned(s);
        if (m_acceptCompactDigits && a.isEmpty() && b.isEmpty() && seconds >= 100)
            ms += (seconds / 10000) * 3600000 + ((seconds % 10000) / 100) * 60000 + (seconds % 100) * 1000;
        else
            ms += seconds * 1000;
    }
    const QString f = match.captured(QStringLiteral("f"));
    if (!f.isEmpty()) {
        if (m_frameRate) {
            const qint64 rate = *m_frameRate;
            const qint64 frame = std::min<qint64>(readUnsigned(f), rate - 1);
            ms += frame * 1000 / rate;
        } else {
            ms += readUnsigned(f.leftJustified(3, QLatin1Char('0'), true));
        }
    }
    return std::chrono::milliseconds(ms);
}

QString TimecodeTextConversion::toText(std::chrono::milliseconds time) const
{
    if (outOfRange(time))
        return QStringLiteral("?");
    if (m_frameRate)
        return Time::millisecsToText(int(time.count()), *m_frameRate, true, false);
    return Time::millisecsToText(int(time.count()), m_fractionDigits, false, true);
}

void TimecodeTextConversion::setFractionDigits(unsigned int digits)
{
    if (digits == m_fractionDigits)
        return;
    m_fractionDigits = digits;
    updatePattern();
    emit conversionChanged();
}

void TimecodeTextConversion::setFrameRate(std::optional<unsigned int> rate)
{
    if (rate && *rate == 0)
        rate.reset();
    if (rate == m_frameRate)
        return;
    m_frameRate = rate;
    emit conversionChanged();
}

void TimecodeTextConversion::setAcceptAmPm(bool accept)
{
    if (accept == m_acceptAmPm)
        return;
    m_acceptAmPm = accept;
    updatePattern();
}

// ---- Validator

MillisecondsInputValidator::MillisecondsInputValidator(QObject* parent)
    : QValidator(parent)
{
}

void MillisecondsInputValidator::setConversions(const MillisecondsTextConversions& conversions)
{
    if (conversions == m_conversions)
        return;
    if (m_primaryConnection)
        disconnect(m_primaryConnection);
    m_conversions = conversions;
    emit conversionsChanged();
    if (!m_conversions.empty() && m_conversions.front())
        m_primaryConnection = connect(m_conversions.front().get(), &MillisecondsTextConversion::conversionChanged, this,
                                      &MillisecondsInputValidator::primaryConversionChanged);
}

std::shared_ptr<MillisecondsTextConversion> MillisecondsInputValidator::primaryConversion() const
{
    return m_conversions.empty() ? nullptr : m_conversions.front();
}

std::shared_ptr<MillisecondsTextConversion> MillisecondsInputValidator::conversionForText(const QString& text) const
{
    for (const auto& conversion : m_conversions)
        if (conversion && conversion->acceptsText(text))
            return conversion;
    return nullptr;
}

QValidator::State MillisecondsInputValidator::validate(QString& input, int&) const
{
    return conversionForText(input) ? Acceptable : Invalid;
}
