#pragma once
// The value an IO-module property holds when it is bound to a trigger variable instead of a
// constant: which variable (number, -1 none) of which kind. It travels in QVariants inside
// property value maps, so it is a Qt meta type with equality and QDataStream operators.
// Data-stream form: the kind as a signed 8-bit value, then the number as a signed 16-bit value;
// reading widens the 8-bit kind without sign.

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

struct IoMVariable {
    qint16 number = -1;
    qint32 kind = 0;

    friend bool operator==(const IoMVariable&, const IoMVariable&) = default;
};

inline QDataStream& operator<<(QDataStream& stream, const IoMVariable& variable)
{
    return stream << qint8(variable.kind) << variable.number;
}

inline QDataStream& operator>>(QDataStream& stream, IoMVariable& variable)
{
    quint8 kind = 0;
    qint16 number = -1;
    stream >> kind >> number;
    variable.kind = qint32(kind);
    variable.number = number;
    return stream;
}

Q_DECLARE_METATYPE(IoMVariable)
