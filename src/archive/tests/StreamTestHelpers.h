#pragma once
// Shared by the stream tests: catching a failure's text, and the values every form must carry.

#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <functional>
#include <string>

namespace ArchiveTest {

// The text of the exception the call throws ("no exception" when none).
inline std::string failureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace ArchiveTest
