#pragma once
// A one-line editor for a duration or clock time in whole milliseconds. Times may be typed in
// free forms: colon form ("1:30", "1:02:03.4"), unit form ("1.5h", "1h2m3.4s"), a packed HHMMSS
// number ("130" is 1 min 30 s) and, when allowed, a 12-hour clock ("7.30pm"). Outside editing the
// field shows the canonical text of the value.

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLineEdit>

class NaturalTimeValidator : public QRegularExpressionValidator {
    Q_OBJECT
public:
    // The no-value marker of the editor; typed totals must stay below it.
    static constexpr int NoTime = 2147483647;

    explicit NaturalTimeValidator(bool compact, QObject* parent = nullptr);
    ~NaturalTimeValidator() override;

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

    void setFrameRate(int rate) { m_frameRate = rate; }
    int frameRate() const { return m_frameRate; }
    void setCompact(bool compact) { m_compact = compact; }
    bool isCompact() const { return m_compact; }
    void setAmPmAllowed(bool allowed);
    bool isAmPmAllowed() const { return m_amPmAllowed; }

    // Parses the text and stores the result as the parsed time (0 when no form matches). Returns
    // false, leaving the parsed time unchanged, when the total does not fit below NoTime.
    bool parse(const QString& text) const;
    int parsedTime() const { return m_parsedTime; }

private:
    mutable int m_parsedTime = 0;
    int m_frameRate = 0;
    bool m_compact = true;
    bool m_amPmAllowed = false;
};

class NaturalTimeEditWidget : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int NoTime = NaturalTimeValidator::NoTime;

    explicit NaturalTimeEditWidget(QWidget* parent = nullptr);
    NaturalTimeEditWidget(int time, int precision, QWidget* parent = nullptr);
    ~NaturalTimeEditWidget() override;

    int time() const { return m_time; }
    bool hasTime() const { return m_time != NoTime; }
    int frameRate() const { return m_frameRate; }
    void setFrameRate(int rate);
    int precision() const { return m_precision; }
    void setPrecision(int digits);
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    NaturalTimeValidator* timeValidator() const { return m_validator; }

    QSize sizeHint() const override;

public slots:
    void clear();
    void setTime(int ms);
    // The text belongs to the time value: text set from outside is ignored.
    void setText(const QString& text);

signals:
    void timeChanged(int ms);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateText();
    void onTextEdited();
    void onEditingFinished();

    int m_time = 0;
    int m_reportedTime = 0;
    int m_precision = 2;
    bool m_compact = true;
    NaturalTimeValidator* m_validator = nullptr;
    bool m_editing = false;
    bool m_selectAllOnRelease = false;
    int m_frameRate = 0;
};
