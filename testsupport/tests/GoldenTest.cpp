#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace TestSupport;

TEST(Golden, HexBytesIgnoresSeparatorsAndPrefixes)
{
    EXPECT_EQ(hexBytes("4D 6f 0x6C 74\n00,04"), QByteArray("Molt\x00\x04", 6));
    EXPECT_EQ(hexBytes(""), QByteArray());
}

TEST(Golden, MismatchNamesFirstDifferingByteAndMarksIt)
{
    const auto result = bytesEqual("a", "b", hexBytes("01 02 03"), hexBytes("01 FF 03 04"));
    ASSERT_FALSE(result);
    const std::string text = result.message();
    EXPECT_NE(text.find("at byte 1"), std::string::npos) << text;
    EXPECT_NE(text.find("sizes 3 and 4"), std::string::npos) << text;
    EXPECT_NE(text.find("[02]"), std::string::npos) << text;
    EXPECT_NE(text.find("[04]"), std::string::npos) << text;
    EXPECT_TRUE(bytesEqual("a", "b", hexBytes("01"), hexBytes("01")));
}

TEST(Golden, TempDirWritesIntoPrivateFolder)
{
    QString kept;
    {
        TempDir dir;
        ASSERT_TRUE(dir.isValid());
        kept = dir.path();
        const QString file = dir.write(QStringLiteral("a/b/c.bin"), "xyz");
        EXPECT_EQ(readAll(file), QByteArray("xyz"));
        EXPECT_EQ(QFile::permissions(kept) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
    }
    EXPECT_FALSE(QFileInfo::exists(kept));
}
