#pragma once
// How often something recurs: once, every n days, on chosen weekdays every n weeks, on chosen
// weekdays of chosen weeks of the month, on a day of the month, or one of the yearly variants.
// A small value; the data of the rule's type share one 32-bit store, packed low field first.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class InStream;
class OutStream;

namespace Scheduling {

enum class RecurrenceType : quint8 {
    Once = 0,
    Daily = 1,
    Weekly = 2,
    MonthlyByDay = 3,
    MonthlyByDate = 4,
    Yearly = 5,
    YearlyByDate = 6,
    YearlyByDay = 7,
};

// The translated display text; empty for a value above 7.
QString recurrenceTypeName(RecurrenceType type);

class RecurrenceRule {
public:
    // The archive type of the rule's block.
    static constexpr quint32 ArchiveTypeId = 652;
    // Files up to this version store a frequency only for daily rules, straight after the type.
    static constexpr quint16 LastOldFrequencyVersion = 684;

    RecurrenceRule() = default;
    // Copies the type, the frequency and the data of the type only.
    RecurrenceRule(const RecurrenceRule& other);
    RecurrenceRule& operator=(const RecurrenceRule& other);

    RecurrenceType type() const { return m_type; }
    // Nothing happens when the type is unchanged; otherwise the data of the new type become 0 and
    // the frequency 1.
    void setType(RecurrenceType type);
    quint16 frequency() const { return m_frequency; }
    void setFrequency(quint16 frequency) { m_frequency = frequency; }

    // The fields of the types; each reads and writes its place in the shared store.
    quint8 weeklyDays() const { return byteAt(0); }
    void setWeeklyDays(quint8 days) { setByteAt(0, days); }
    quint8 monthlyOnWeekDays() const { return byteAt(0); }
    void setMonthlyOnWeekDays(quint8 days) { setByteAt(0, days); }
    quint8 monthlyOnWeeks() const { return byteAt(1); }
    void setMonthlyOnWeeks(quint8 weeks) { setByteAt(1, weeks); }
    quint8 dayOfMonth() const { return byteAt(0); }
    // A day of 32 or more becomes 0.
    void setDayOfMonth(quint8 day) { setByteAt(0, day < 32 ? day : 0); }
    quint16 monthsOfYearlyOnDateOfMonths() const { return quint16(m_data & 0xFFFF); }
    void setMonthsOfYearlyOnDateOfMonths(quint16 months) { m_data = (m_data & 0xFFFF0000u) | months; }
    quint8 dayOfYearlyOnDateOfMonths() const { return byteAt(2); }
    void setDayOfYearlyOnDateOfMonths(quint8 day) { setByteAt(2, day < 32 ? day : 0); }
    quint16 monthsOfYearlyOnWeekDaysOfMonths() const { return quint16(m_data & 0xFFFF); }
    void setMonthsOfYearlyOnWeekDaysOfMonths(quint16 months) { m_data = (m_data & 0xFFFF0000u) | months; }
    quint8 weekDaysOfYearlyOnWeekDaysOfMonths() const { return byteAt(2); }
    void setWeekDaysOfYearlyOnWeekDaysOfMonths(quint8 days) { setByteAt(2, days); }
    quint8 weeksOfYearlyOnWeekDaysOfMonths() const { return byteAt(3); }
    void setWeeksOfYearlyOnWeekDaysOfMonths(quint8 weeks) { setByteAt(3, weeks); }

    bool isValid() const;

    // The rule's own fields (the owner frames them with 652): uint8 type, uint16 frequency, then
    // the data of the type.
    void read(InStream& in);
    void write(OutStream& out) const;

    // Type, frequency and the data of the type.
    friend bool operator==(const RecurrenceRule& a, const RecurrenceRule& b);

private:
    // The bits of the store that the type uses.
    static quint32 dataMask(RecurrenceType type);
    quint8 byteAt(int index) const { return quint8(m_data >> (8 * index)); }
    void setByteAt(int index, quint8 value)
    {
        m_data = (m_data & ~(0xFFu << (8 * index))) | (quint32(value) << (8 * index));
    }

    RecurrenceType m_type = RecurrenceType::Once;
    quint16 m_frequency = 1;
    quint32 m_data = 0;
};

} // namespace Scheduling
