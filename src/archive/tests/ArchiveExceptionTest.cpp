#include "archive/ArchiveException.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ArchiveException, WhatFormatsCodeAndIdsUnsigned)
{
    const Archive::archive_exception e(3, Archive::archive_exception(0).objectId(), quint32(-1), 5);
    EXPECT_STREQ(e.what(), "Archive error 3 (ObjId 4294967295, ArrayId 4294967295, dbId 5)");
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.databaseId(), 5);

    const Archive::archive_exception n(15, 7, 23, -1);
    EXPECT_STREQ(n.what(), "Archive error 15 (ObjId 7, ArrayId 23, dbId 4294967295)");
}

TEST(ArchiveException, CaughtAsRuntimeErrorStillGivesTheFormattedText)
{
    try {
        throw Archive::archive_exception(9, 1, 2, 0);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Archive error 9 (ObjId 1, ArrayId 2, dbId 0)");
    }
    // A copy rethrown by a handler keeps every field.
    const Archive::archive_exception original(28, 4, 5, 6);
    const Archive::archive_exception copy(original);
    EXPECT_STREQ(copy.what(), original.what());
}

TEST(ArchiveException, LongestTextFitsTheBuffer)
{
    const Archive::archive_exception e(-2147483647 - 1, quint32(-1), quint32(-1), -1);
    EXPECT_LT(std::strlen(e.what()), 128u);
    EXPECT_STREQ(e.what(),
                 "Archive error -2147483648 (ObjId 4294967295, ArrayId 4294967295, dbId 4294967295)");
}

TEST(ArchiveException, ErrorTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Internal error"},
        {1, "Commit failure"},
        {5, "File open error"},
        {9, "Array load error"},
        {15, "Edit transaction calling transponders"},
        {23, "Restored invalid object"},
        {28, "Directory number already used"},
        {29, "Restored invalid object"},
        {30, "Directory number already used"},
        {31, "Directory number not used"},
        {32, "Archive object not already present"},
        {33, "Not recording edits"},
        {34, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Archive::errorText(c.code), QString::fromLatin1(c.text)) << c.code;
}

} // namespace
