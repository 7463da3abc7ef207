#pragma once
// The archive streams over an in-memory payload that the clipboard writes and reads its tagged
// payloads with (internal to the clipboard).

#include "archive/BinaryStream.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>

// A reader over its own copy of the bytes.
struct PayloadReader {
    explicit PayloadReader(const QByteArray& bytes)
        : data(bytes)
        , buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
        in.setDevice(&buffer);
    }
    // The bytes not read yet; right after checkRead (the stream reads ahead of what it decoded).
    qint64 left() const { return buffer.size() - buffer.pos(); }

    QByteArray data;
    QBuffer buffer;
    BinaryInStream in;
};

// A writer into `bytes`.
struct PayloadWriter {
    PayloadWriter()
        : buffer(&bytes)
    {
        buffer.open(QIODevice::WriteOnly);
        out.setDevice(&buffer);
    }

    QByteArray bytes;
    QBuffer buffer;
    BinaryOutStream out;
};
