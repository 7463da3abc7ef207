#pragma once
// Golden-byte comparison: a failed comparison prints both sides as a hex dump with the
// differing bytes marked, which is what one needs to see when a stored format drifts.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// Bytes from a hex text such as "4D 6F 6C 74 00 04" (spaces, newlines and "0x" are ignored).
QByteArray hexBytes(const char* text);

// A hex dump of data, 16 bytes a line, with offsets; bytes listed in marks are bracketed.
std::string hexDump(const QByteArray& data, const QByteArray& other = {});

::testing::AssertionResult bytesEqual(const char* actualExpr, const char* expectedExpr,
                                      const QByteArray& actual, const QByteArray& expected);

// Reads a file written by a test; fails the test (not the run) when it cannot.
QByteArray readAll(const QString& path);

} // namespace TestSupport

#define EXPECT_BYTES_EQ(actual, expected) \
    EXPECT_PRED_FORMAT2(::TestSupport::bytesEqual, actual, expected)
#define ASSERT_BYTES_EQ(actual, expected) \
    ASSERT_PRED_FORMAT2(::TestSupport::bytesEqual, actual, expected)
