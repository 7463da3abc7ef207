#pragma once
// Conversions between a time in milliseconds and the texts users type into time inputs: bars and
// beats over a tempo and time signature, hours-minutes-seconds with unit letters (1h30m, 90s), and
// the clock or timecode form (1:02:03.45, optional frames and AM/PM). A time input holds an ordered
// list of them in a MillisecondsInputValidator: it accepts text that any of them reads and writes
// its time through the first. Conversions are shared (std::shared_ptr) between their owner and the
// validators that list them; GUI thread only.

#include "model/ModelNames.h"

#include <QtCore/QObject>
#include <QtCore/QRegularExpression>
#include <QtGui/QValidator>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class MillisecondsTextConversion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool acceptsText(const QString& text) const = 0;
    // No value when the text is not of this form or does not give a time.
    virtual std::optional<std::chrono::milliseconds> toMilliseconds(const QString& text) const = 0;
    virtual QString toText(std::chrono::milliseconds time) const = 0;

    // The largest time the inputs hold.
    static constexpr qint64 MaxMilliseconds = 2147483647;

signals:
    // The text toText gives for a time may have changed.
    void conversionChanged();
};

class BeatTextConversion : public MillisecondsTextConversion {
    Q_OBJECT
public:
    BeatTextConversion();

    bool acceptsText(const QString& text) const override;
    std::optional<std::chrono::milliseconds> toMilliseconds(const QString& text) const override;
    QString toText(std::chrono::milliseconds time) const override;

    quint16 tempo() const { return m_tempo; }
    Music::TimeSignature timeSignature() const { return m_signature; }
    bool isZeroBased() const { return m_zeroBased; }
    void setTempo(quint16 tempo);
    void setTimeSignature(Music::TimeSignature signature);
    // True: lengths, counted from bar 0 beat 0; false: positions, counted from bar 1 beat 1.
    void setZeroBased(bool zeroBased);

private:
    void updatePattern();

    QRegularExpression m_pattern;
    quint16 m_tempo = 0;
    Music::TimeSignature m_signature;
    bool m_zeroBased = false;
};

class HourMinuteSecondTextConversion : public MillisecondsTextConversion {
    Q_OBJECT
public:
    HourMinuteSecondTextConversion();

    // Also false when the text names a time above MaxMilliseconds.
    bool acceptsText(const QString& text) const override;
    std::optional<std::chrono::milliseconds> toMilliseconds(const QString& text) const override;
    QString toText(std::chrono::milliseconds time) const override;

    int fractionDigits() const { return m_fractionDigits; }
    void setFractionDigits(int digits);

private:
    std::optional<double> parse(const QString& text) const;

    int m_fractionDigits = 2;
};

class TimecodeTextConversion : public MillisecondsTextConversion {
    Q_OBJECT
public:
    TimecodeTextConversion();

    bool acceptsText(const QString& text) const override;
    std::optional<std::chrono::milliseconds> toMilliseconds(const QString& text) const override;
    QString toText(std::chrono::milliseconds time) const override;

    unsigned int fractionDigits() const { return m_fractionDigits; }
    std::optional<unsigned int> frameRate() const { return m_frameRate; }
    bool acceptsAmPm() const { return m_acceptAmPm; }
    void setFractionDigits(unsigned int digits);
    // A rate of 0 means none.
    void setFrameRate(std::optional<unsigned int> rate);
    // Only widens what is read, so it emits nothing.
    void setAcceptAmPm(bool accept);

private:
    void updatePattern();

    QRegularExpression m_pattern;
    unsigned int m_fractionDigits = 2;
    std::optional<unsigned int> m_frameRate;
    bool m_acceptCompactDigits = true;
    bool m_acceptAmPm = false;
};

using MillisecondsTextConversions = std::vector<std::shared_ptr<MillisecondsTextConversion>>;

// The validator of the time inputs: Acceptable when one of its conversions reads the text, else
// Invalid. The first conversion is the primary one, through which the inputs write their time.
class MillisecondsInputValidator : public QValidator {
    Q_OBJECT
public:
    explicit MillisecondsInputValidator(QObject* parent = nullptr);

    const MillisecondsTextConversions& conversions() const { return m_conversions; }
    // Does nothing when the list holds the same objects in the same order.
    void setConversions(const MillisecondsTextConversions& conversions);
    std::shared_ptr<MillisecondsTextConversion> primaryConversion() const;
    std::shared_ptr<MillisecondsTextConversion> conversionForText(const QString& text) const;

    State validate(QString& input, int& position) const override;

signals:
    void conversionsChanged();
    void primaryConversionChanged();

private:
    MillisecondsTextConversions m_conversions;
    QMetaObject::Connection m_primaryConnection;
};
