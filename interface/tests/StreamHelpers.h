#pragma once
// Writing values to binary archive streams in memory and reading them back, at a chosen stream
// version and with chosen context values.

#include "archive/BinaryStream.h"

#include <QtCore/QBuffer>
#include <QtCore/QVariant>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace InterfaceTest {

inline QByteArray writeBytes(const std::function<void(OutStream&)>& write,
                             quint16 version = CurrentStreamVersion)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(version);
    out.setDevice(&buffer);
    write(out);
    return data;
}

// Reads with `read`, then checks that every byte was taken.
inline void readBytes(const QByteArray& bytes, const std::function<void(InStream&)>& read,
                      quint16 version = CurrentStreamVersion,
                      const std::vector<std::pair<int, QVariant>>& context = {})
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(version);
    for (const auto& [index, value] : context)
        in.setContextValue(index, value);
    read(in);
    in.checkRead();
    if (!buffer.atEnd())
        throw std::runtime_error("bytes left over after reading");
}

template <class T>
QByteArray written(const T& value, quint16 version = CurrentStreamVersion)
{
    return writeBytes([&](OutStream& out) { value.write(out); }, version);
}

inline std::string failureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace InterfaceTest
