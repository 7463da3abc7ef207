#include "testsupport/Golden.h"

#include <QtCore/QFile>

#include <cctype>
#include <cstdio>

namespace TestSupport {

QByteArray hexBytes(const char* text)
{
    QByteArray out;
    int high = -1;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '0' && (p[1] == 'x' || p[1] == 'X')) {
            ++p;
            continue;
        }
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else {
            if (high >= 0) // a lone digit between separators is one byte
                out.append(char(high)), high = -1;
            continue;
        }
        if (high < 0)
            high = v;
        else {
            out.append(char(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0)
        out.append(char(high));
    return out;
}

std::string hexDump(const QByteArray& data, const QByteArray& other)
{
    std::string out;
    char buf[32];
    for (qsizetype line = 0; line < data.size(); line += 16) {
        std::snprintf(buf, sizeof buf, "%08llx ", static_cast<unsigned long long>(line));
        out += buf;
        std::string ascii;
        for (qsizetype i = line; i < line + 16; ++i) {
            if (i >= data.size()) {
                out += "    ";
                continue;
            }
            const auto b = static_cast<unsigned char>(data[i]);
            const bool differs = i >= other.size() || static_cast<unsigned char>(other[i]) != b;
            std::snprintf(buf, sizeof buf, differs ? "[%02x]" : " %02x ", b);
            out += buf;
            ascii += std::isprint(b) ? char(b) : '.';
        }
        out += "  " + ascii + "\n";
    }
    if (data.isEmpty())
        out += "(empty)\n";
    return out;
}

::testing::AssertionResult bytesEqual(const char* actualExpr, const char* expectedExpr,
                                      const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    qsizetype first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        ++first;
    return ::testing::AssertionFailure()
           << actualExpr << " differs from " << expectedExpr << " at byte " << first
           << " (sizes " << actual.size() << " and " << expected.size() << ")\n"
           << "actual ([..] differs):\n"
           << hexDump(actual, expected) << "expected:\n"
           << hexDump(expected, actual);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << f.errorString().toStdString();
        return {};
    }
    return f.readAll();
}

} // namespace TestSupport
