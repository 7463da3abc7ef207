#include "nimbet_core/LengthUnit.h"

#include <QtCore/QCoreApplication>

namespace Nimbet {

QString lengthUnitName(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::None: return QCoreApplication::translate("Nimbet::LengthUnit", "None");
    case LengthUnit::Millimeters: return QCoreApplication::translate("Nimbet::LengthUnit", "Millimeters");
    case LengthUnit::Centimeters: return QCoreApplication::translate("Nimbet::LengthUnit", "Centimeters");
    case LengthUnit::Meters: return QCoreApplication::translate("Nimbet::LengthUnit", "Meters");
    case LengthUnit::Feet: return QCoreApplication::translate("Nimbet::LengthUnit", "Feet");
    case LengthUnit::Inches: return QCoreApplication::translate("Nimbet::LengthUnit", "Inches");
    }
    return {};
}

QString lengthUnitSymbol(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Millimeters: return QString::fromUtf8("mm");
    case LengthUnit::Centimeters: return QString::fromUtf8("cm");
    case LengthUnit::Meters: return QString::fromUtf8("m");
    case LengthUnit::Feet: return QString::fromUtf8("ft");
    case LengthUnit::Inches: return QString::fromUtf8("\u2033");
    default: return {};
    }
}

double lengthToMillimeters(LengthUnit unit, double value)
{
    switch (unit) {
    case LengthUnit::None: case LengthUnit::Millimeters: return value;
    case LengthUnit::Centimeters: return value * 10;
    case LengthUnit::Meters: return value * 1000;
    case LengthUnit::Feet: return value * 12 * 2.54 * 10;
    case LengthUnit::Inches: return value * 2.54 * 10;
    }
    return 0.0;
}

double lengthFromMillimeters(LengthUnit unit, double value)
{
    switch (unit) {
    case LengthUnit::None: case LengthUnit::Millimeters: return value;
    case LengthUnit::Centimeters: return value / 10;
    case LengthUnit::Meters: return value / 1000;
    case LengthUnit::Feet: return value / 304.8;
    case LengthUnit::Inches: return value / 25.4;
    }
    return 0.0;
}

int lengthUnitDecimals(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Centimeters: return 1;
    case LengthUnit::Meters: return 3;
    case LengthUnit::Feet: return 2;
    default: return 0;
    }
}

DefaultLengthStrategy::DefaultLengthStrategy(LengthUnit unit, QObject* parent)
    : LengthStrategy(parent)
    , m_unit(unit)
{
}

LengthUnit DefaultLengthStrategy::unit() const
{
    return m_unit;
}

bool DefaultLengthStrategy::setUnit(LengthUnit unit)
{
    if (unit == m_unit)
        return false;
    m_unit = unit;
    emit unitChanged();
    return true;
}

int DefaultLengthStrategy::decimals() const
{
    return lengthUnitDecimals(m_unit);
}

QString DefaultLengthStrategy::unitSymbol() const
{
    return lengthUnitSymbol(m_unit);
}

} // namespace Nimbet
