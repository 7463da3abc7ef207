#pragma once
// Careful reading and writing of the Qt values whose QDataStream readers would trust the data too
// far: variants (nested lists and maps reserve by their stored count, some types reach for files or
// need a GUI), string lists and dates with time zones. Used by both stream forms.

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace DataStreamCodec {

// Writes a variant as QDataStream does; throws std::runtime_error "Unable to store a variant of
// type NAME" for a type the reader would refuse, so nothing is lost without a word.
void writeVariant(QDataStream& stream, const QVariant& value);
// Reads a variant; a refused type, a nesting deeper than 64 or data cut short leave the stream's
// status at ReadCorruptData or ReadPastEnd.
void readVariant(QDataStream& stream, QVariant& value);

void readStringList(QDataStream& stream, QStringList& value);
void readDateTime(QDataStream& stream, QDateTime& value);

} // namespace DataStreamCodec
