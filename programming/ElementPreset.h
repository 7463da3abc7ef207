#pragma once
// A saved element preset: one element's parameters under a name, stored in ".preset" files of
// the timeline preset library.

#include "programming/TimelineElParameters.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

class ElementPreset {
public:
    // The big-endian bytes "TlPr" that open a preset file.
    static constexpr quint32 FileMagic = 0x546C5072;

    QString name;
    QUuid id;
    TimelineElParameters parameters;

    // Name, id and the parameters record, without a frame.
    void read(InStream& in);
    void write(OutStream& out) const;

    // A preset file: the magic, then the record at the current stream version. Saving replaces
    // the file atomically; both throw std::runtime_error with a clear text on failure.
    void save(const QString& path) const;
    static ElementPreset load(const QString& path);
};
