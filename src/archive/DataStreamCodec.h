#pragma once
// Careful reading and writing of the Qt values whose QDataStream readers would trust the data too
// far: variants (nested lists and maps reserve by their stored count, some types reach for files or
// need a GUI), string lists and dates with time zones. Used by both stream forms.

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

// The fixed codes under which a stored variant holds the custom types that parameter maps carry
// (the IO-module resources and variable bindings), in place of Qt's type number. Each is followed by a null flag of 0 and
// the type's own data-stream form. Codes from 1024 on are user types in the stored numbering, which
// Qt's reader refuses, so no other reader takes them for a type of its own.
namespace CustomVariantCode {
inline constexpr quint32 DeviceResource = 1100;
inline constexpr quint32 DigitalInputResource = 1101;
inline constexpr quint32 DigitalOutputResource = 1102;
inline constexpr quint32 AnalogInputResource = 1103;
inline constexpr quint32 SerialResource = 1104;
inline constexpr quint32 IoMVariable = 1105;
} // namespace CustomVariantCode

namespace DataStreamCodec {

// Writes a variant as QDataStream does, custom types under their codes; throws
// std::runtime_error "Unable to store a variant of type NAME" for any other user type or a type
// the reader would refuse, so nothing is lost without a word.
void writeVariant(QDataStream& stream, const QVariant& value);
// Reads a variant; a refused type (any user type but the custom ones), a custom value marked null,
// a nesting deeper than 64 or data cut short leave the stream's status at ReadCorruptData or
// ReadPastEnd and the value invalid.
void readVariant(QDataStream& stream, QVariant& value);

void readStringList(QDataStream& stream, QStringList& value);
void readDateTime(QDataStream& stream, QDateTime& value);

} // namespace DataStreamCodec
