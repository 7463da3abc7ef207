#include "nimbet_widgets/input/NaturalTimeEditWidget.h"

#include "nimbet_core/DurationText.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// The input forms while typing (24-hour, and with the 12-hour clock) and the three parse forms.
const QString& inputForm()
{
    static const QString form = QStringLiteral(
        "((\\d+:)?(\\d+:)?(\\d*(\\.(\\d{1,2})?)?)?)|(((\\d+)?\\.?(\\d*)h)?((\\d+)?\\.?(\\d*)m)?(\\d*(\\.(\\d*)?)?s?)?)");
    return form;
}

const QRegularExpression& inputExpression()
{
    static const QRegularExpression expression(inputForm());
    return expression;
}

const QRegularExpression& inputExpressionAmPm()
{
    static const QRegularExpression expression(
        inputForm() + QStringLiteral("|(((1[0-2])|([0-9]))(:[0-5][0-9]){0,2}(\\.\\d{1,2})?[ap]m)"));
    return expression;
}

const QRegularExpression& colonExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("^(?:(\\d+):)?(?:(\\d+):)?(?:(\\d*)(?:\\.(\\d{1,2})?)?)?$"));
    return expression;
}

const QRegularExpression& unitExpression()
{
    static const QRegularExpression expression(QStringLiteral(
        "^(?:((?:\\d+)?\\.?(?:\\d*))h)?(?:((?:\\d+)?\\.?(?:\\d*))m)?(?:(\\d*)(?:\\.(\\d*)?)?(s?))?$"));
    return expression;
}

const QRegularExpression& twelveHourExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("^(\\d\\d?)(?::(\\d\\d))?(?::(\\d\\d))?(?:\\.(\\d*))?([ap]m)$"));
    return expression;
}

// A whole number as an unsigned 32-bit value; one too large for 32 bits counts as 0.
qint64 wholeNumber(const QString& digits)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok);
    return ok ? qint64(value) : 0;
}

bool written(const QRegularExpressionMatch& match, int group)
{
    return match.capturedStart(group) >= 0;
}

// Milliseconds of the digits after the point in the colon and unit forms.
qint64 fractionMillis(const QString& digitsIn, int frameRate)
{
    const QString digits = digitsIn.left(2);
    if (digits.isEmpty())
        return 0;
    qint64 v = wholeNumber(digits);
    if (frameRate == 24 || frameRate == 25 || frameRate == 30) {
        v = std::min<qint64>(v, frameRate - 1);
        return v * 1000 / frameRate;
    }
    if (v > 9 || digits.size() == 2)
        return v * 10;
    return v * 100;
}

} // namespace

NaturalTimeValidator::NaturalTimeValidator(bool compact, QObject* parent)
    : QRegularExpressionValidator(inputExpression(), parent), m_compact(compact)
{
}

NaturalTimeValidator::~NaturalTimeValidator() = default;

void NaturalTimeValidator::setAmPmAllowed(bool allowed)
{
    if (allowed == m_amPmAllowed)
        return;
    m_amPmAllowed = allowed;
    setRegularExpression(allowed ? inputExpressionAmPm() : inputExpression());
}

QValidator::State NaturalTimeValidator::validate(QString& text, int& pos) const
{
    const State state = QRegularExpressionValidator::validate(text, pos);
    // A total at or above the no-value marker cannot be held: the keystroke is refused.
    if (state == Acceptable && !parse(text))
        return Invalid;
    return state;
}

void NaturalTimeValidator::fixup(QString& text) const
{
    parse(text);
    if (m_frameRate == 24 || m_frameRate == 25 || m_frameRate == 30)
        text = Time::millisecsToText(m_parsedTime, unsigned(m_frameRate), true, false);
    else
        text = Time::millisecsToText(m_parsedTime, 2, false, m_compact);
}

bool NaturalTimeValidator::parse(const QString& text) const
{
    // Totals are summed in 64 bits so that no wrap can pass for a valid time.
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    qint64 millis = 0;
    bool matched = false;
    // A bare number is a packed HHMMSS value.
    const auto readPacked = [&](const QString& digits) {
        const qint64 n = wholeNumber(digits);
        hours = n / 10000;
        minutes = (n / 100) % 100;
        seconds = n % 100;
    };

    if (m_amPmAllowed) {
        const QRegularExpressionMatch match = twelveHourExpression().match(text);
        if (match.hasMatch()) {
            matched = true;
            const qint64 h = wholeNumber(match.captured(1));
            const bool pm = match.captured(5) == QLatin1String("pm");
            if (h == 12)
                hours = pm ? 12 : 0;
            else
                hours = pm ? h + 12 : h;
            const bool minutesWritten = written(match, 2);
            minutes = wholeNumber(match.captured(2));
            seconds = wholeNumber(match.captured(3));
            const QString digits = match.captured(4);
            const qint64 n = wholeNumber(digits);
            if (n > 59)
                millis = n * 10;
            else if (minutesWritten)
                millis = (n > 9 || digits.size() == 2) ? n * 10 : n * 100;
            else
                minutes = n;
        }
    }
    if (!matched) {
        const QRegularExpressionMatch match = colonExpression().match(text);
        if (match.hasMatch()) {
            matched = true;
            if (written(match, 1) && written(match, 2)) {
                hours = wholeNumber(match.captured(1));
                minutes = wholeNumber(match.captured(2));
                seconds = wholeNumber(match.captured(3));
            } else if (written(match, 1)) {
                minutes = wholeNumber(match.captured(1));
                seconds = wholeNumber(match.captured(3));
            } else {
                readPacked(match.captured(3));
            }
            millis = fractionMillis(match.captured(4), m_frameRate);
        }
    }
    if (!matched) {
        const QRegularExpressionMatch match = unitExpression().match(text);
        if (match.hasMatch()) {
            matched = true;
            const bool unitWritten = written(match, 1) || written(match, 2) || !match.captured(5).isEmpty();
            if (unitWritten) {
                // Decimal hours and minutes, each cut toward zero separately; bounded in double
                // before it is turned into an integer.
                const double h = match.captured(1).toDouble() * 3600.0;
                const double m = match.captured(2).toDouble() * 60.0;
                if (!(h < 4e12) || !(m < 4e12))
                    return false;
                seconds = qint64(std::trunc(h)) + qint64(std::trunc(m)) + wholeNumber(match.captured(3));
            } else {
                readPacked(match.captured(3));
            }
            millis = fractionMillis(match.captured(4), m_frameRate);
        }
    }
    const qint64 total = hours * 3600000 + minutes * 60000 + seconds * 1000 + millis;
    if (total >= NoTime)
        return false;
    m_parsedTime = matched ? int(total) : 0;
    return true;
}

NaturalTimeEditWidget::NaturalTimeEditWidget(QWidget* parent) : NaturalTimeEditWidget(0, 2, parent) {}

NaturalTimeEditWidget::NaturalTimeEditWidget(int time, int precision, QWidget* parent)
    : QLineEdit(parent), m_time(time), m_reportedTime(time), m_precision(precision)
{
    m_validator = new NaturalTimeValidator(m_compact, this);
    setValidator(m_validator);
    updateText();
    connect(this, &QLineEdit::textEdited, this, &NaturalTimeEditWidget::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &NaturalTimeEditWidget::onEditingFinished);
}

NaturalTimeEditWidget::~NaturalTimeEditWidget() = default;

void NaturalTimeEditWidget::setTime(int ms)
{
    m_time = ms;
    m_reportedTime = ms;
    if (!m_editing)
        updateText();
}

void NaturalTimeEditWidget::clear()
{
    QLineEdit::clear();
    m_time = NoTime;
    m_reportedTime = NoTime;
}

void NaturalTimeEditWidget::setText(const QString&) {}

void NaturalTimeEditWidget::setFrameRate(int rate)
{
    if (rate == m_frameRate)
        return;
    m_frameRate = rate;
    m_validator->setFrameRate(rate);
    m_reportedTime = m_time;
    if (!m_editing)
        updateText();
}

void NaturalTimeEditWidget::setPrecision(int digits)
{
    if (digits == m_precision)
        return;
    m_precision = digits;
    updateText();
}

void NaturalTimeEditWidget::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_validator->setCompact(compact);
    updateText();
}

void NaturalTimeEditWidget::updateText()
{
    if (m_time == NoTime) {
        QLineEdit::clear();
        return;
    }
    if (m_frameRate == 24 || m_frameRate == 25 || m_frameRate == 30)
        QLineEdit::setText(Time::millisecsToText(m_time, unsigned(m_frameRate), true, false));
    else
        QLineEdit::setText(Time::millisecsToText(m_time, unsigned(m_precision), false, m_compact));
}

void NaturalTimeEditWidget::onTextEdited()
{
    m_editing = true;
    m_time = m_validator->parsedTime();
    if (m_time != m_reportedTime) {
        m_reportedTime = m_time;
        emit timeChanged(m_time);
    }
}

void NaturalTimeEditWidget::onEditingFinished()
{
    m_editing = false;
    updateText();
}

void NaturalTimeEditWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectAllOnRelease) {
        m_selectAllOnRelease = false;
        selectAll();
    }
}

void NaturalTimeEditWidget::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_selectAllOnRelease = true;
}

void NaturalTimeEditWidget::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_reportedTime = m_time;
    if (!m_editing)
        updateText();
}

QSize NaturalTimeEditWidget::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int width = metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + contents.left() +
                      contents.right() + text.left() + text.right() + 4;
    const int height = std::max(metrics.height(), 14) + contents.top() + contents.bottom() + text.top() +
                       text.bottom() + 2;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}
