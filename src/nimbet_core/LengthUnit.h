#pragma once
// Length units for dimensions the user types in (millimetres are the internal unit), and the
// strategy object through which a view chooses its unit and tells its length fields to
// re-display when it changes.

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Nimbet {

enum class LengthUnit : quint16 {
    None = 0,
    Millimeters = 1,
    Centimeters = 2,
    Meters = 3,
    Feet = 4,
    Inches = 5,
};

QString lengthUnitName(LengthUnit unit);
QString lengthUnitSymbol(LengthUnit unit);
double lengthToMillimeters(LengthUnit unit, double value);
double lengthFromMillimeters(LengthUnit unit, double value);
int lengthUnitDecimals(LengthUnit unit);

class LengthStrategy : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual LengthUnit unit() const = 0;
    // True, and unitChanged emitted, when the unit differs from the current one.
    virtual bool setUnit(LengthUnit unit) = 0;
    virtual int decimals() const = 0;
    virtual QString unitSymbol() const = 0;

signals:
    void unitChanged();
};

class DefaultLengthStrategy : public LengthStrategy {
    Q_OBJECT
public:
    explicit DefaultLengthStrategy(LengthUnit unit = LengthUnit::Millimeters, QObject* parent = nullptr);

    LengthUnit unit() const override;
    bool setUnit(LengthUnit unit) override;
    int decimals() const override;
    QString unitSymbol() const override;

private:
    LengthUnit m_unit;
};

} // namespace Nimbet
