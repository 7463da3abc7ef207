#include "nimbet_core/SoftwareVersion.h"

#include "nimbet_core/BuildValues.h"

#include <gtest/gtest.h>

#include <QtCore/QVariant>

namespace {

SoftwareVersion v(const char* text) { return SoftwareVersion::fromString(QString::fromLatin1(text)); }

TEST(SoftwareVersion, OrdersPreReleasesBelowTheirRelease)
{
    EXPECT_LT(v("2.16.5 RC2"), v("2.16.5"));
    EXPECT_LT(v("2.16.5"), v("2.16.6 BETA1"));
    EXPECT_LT(v("2.16.5 DEBUG9"), v("2.16.5 BETA1"));
    EXPECT_LT(v("2.16.5 BETA9"), v("2.16.5 RC1"));
    EXPECT_LT(v("2.16.5 RC1"), v("2.16.5 RC2"));
    EXPECT_LT(v("2.9.200"), v("2.16.0"));
    EXPECT_FALSE(v("2.16.5") < v("2.16.5"));
    EXPECT_EQ(v("2.16.5.BETA3"), v("2.16.5 BETA3"));
}

TEST(SoftwareVersion, ParsesOnlyTheExactForms)
{
    EXPECT_EQ(v("2.16"), SoftwareVersion(2, 16, 0, 0));
    EXPECT_EQ(v("2.16.5 RC2"), SoftwareVersion(2, 16, 5, 0x42));
    EXPECT_EQ(v("300.1"), SoftwareVersion(44, 1, 0, 0));
    for (const char* bad : {"2.16.5 RC", " 2.16.5", "2.16.5 ", "2.16.5 rc2", "2.16.5-RC2", "2", "", "2.16.5  RC2"})
        EXPECT_EQ(v(bad), SoftwareVersion()) << bad;
}

TEST(SoftwareVersion, BuildNumbersThatDoNotFitGiveNoVersion)
{
    EXPECT_EQ(v("2.16.5 RC63"), SoftwareVersion(2, 16, 5, 0x7F));
    // 64 would otherwise turn a release candidate into a beta.
    EXPECT_EQ(v("2.16.5 RC64"), SoftwareVersion());
    EXPECT_EQ(v("2.16.5 BETA99999999999"), SoftwareVersion());
}

TEST(SoftwareVersion, TextForms)
{
    EXPECT_EQ(v("2.16.5.BETA3").toStdString(false), "2.16.5 BETA3");
    EXPECT_EQ(v("2.16.5 BETA3").toStdString(true), "2.16.5.BETA3");
    EXPECT_EQ(v("2.16.5 DEBUG1").toString(), QStringLiteral("2.16.5 DEBUG1"));
    EXPECT_EQ(SoftwareVersion(2, 16, 5, 0x21).toString(), QStringLiteral("2.16.5"));
    EXPECT_EQ(SoftwareVersion::buildTypeString(SoftwareVersion::ReleaseCandidate, false), QStringLiteral("RC"));
    EXPECT_EQ(SoftwareVersion::buildTypeString(SoftwareVersion::Beta, false), QStringLiteral("B"));
    EXPECT_EQ(SoftwareVersion::buildTypeString(SoftwareVersion::BuildType(0x10), true), QString());
}

TEST(SoftwareVersion, PatternForms)
{
    const QString pattern = QStringLiteral("M.m<.p>< t n>");
    EXPECT_EQ(v("2.16.0").toString(pattern), QStringLiteral("2.16"));
    EXPECT_EQ(v("2.16.5 RC2").toString(pattern), QStringLiteral("2.16.5 RC 2"));
    EXPECT_EQ(v("2.16.5 BETA3").toString(QStringLiteral("M.m.p-b")), QStringLiteral("2.16.5-B3"));
    EXPECT_EQ(v("2.16.5").toString(QStringLiteral("%M%<M>")), QStringLiteral("M<2>"));
    EXPECT_EQ(v("2.16.5").toString(QStringLiteral("M.m<.p")), QStringLiteral("2.16"));
}

TEST(SoftwareVersion, ByteArrayForm)
{
    EXPECT_EQ(SoftwareVersion::versionFromByteArray(QByteArray()), SoftwareVersion());
    EXPECT_EQ(SoftwareVersion::versionFromByteArray(QByteArray::fromHex("02100521")), SoftwareVersion(2, 16, 5, 0));
    EXPECT_EQ(SoftwareVersion::versionFromByteArray(QByteArray::fromHex("0210")), SoftwareVersion(2, 16, 0, 0));
    for (const SoftwareVersion& version :
         {SoftwareVersion(2, 16, 5, 0), SoftwareVersion(255, 0, 1, 0x40), SoftwareVersion(1, 2, 3, 0xFF)}) {
        const QByteArray bytes = SoftwareVersion::byteArrayFromVersion(version);
        ASSERT_EQ(bytes.size(), 4);
        EXPECT_EQ(SoftwareVersion::versionFromByteArray(bytes), version);
    }
    EXPECT_EQ(SoftwareVersion::byteArrayFromVersion(SoftwareVersion(2, 16, 5, 0xC1)), QByteArray::fromHex("021005c1"));
}

TEST(SoftwareVersion, CurrentVersionComesFromTheBuildAndWorksInVariants)
{
    EXPECT_EQ(SoftwareVersion::currentVersion(), v(BuildValues::versionText()));
    EXPECT_NE(SoftwareVersion::currentVersion(), SoftwareVersion());
    EXPECT_STRNE(BuildValues::commit(), "");
    const QVariant a = QVariant::fromValue(v("1.0.0"));
    const QVariant b = QVariant::fromValue(v("1.0.1"));
    EXPECT_EQ(QMetaType::fromName("SoftwareVersion"), QMetaType::fromType<SoftwareVersion>());
    EXPECT_EQ(QVariant::compare(a, b), QPartialOrdering::Less);
    EXPECT_TRUE(a == QVariant::fromValue(v("1.0.0")));
}

} // namespace
