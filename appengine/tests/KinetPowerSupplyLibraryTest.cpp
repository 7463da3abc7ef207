// The KiNET power-supply type list: the shipped list and hand-written lists with the lines the
// reader must skip.

#include "appengine/KinetPowerSupplyLibrary.h"

#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using TestSupport::TempDir;

namespace {

QString writeList(const TempDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

} // namespace

TEST(KinetPowerSupplyLibrary, ShippedListHoldsItsTwentySixTypesAndTheirSerials)
{
    KinetPowerSupplyLibrary library;
    ASSERT_EQ(library.rowCount(), 26);
    EXPECT_EQ(library.types().front(), (KinetPowerSupplyLibrary::Type{QStringLiteral("PDS-150e"), 1, 1, false}));
    EXPECT_EQ(library.types().back(), (KinetPowerSupplyLibrary::Type{QStringLiteral("MPC8"), 8, 3, false}));
    EXPECT_EQ(library.types()[9], (KinetPowerSupplyLibrary::Type{QStringLiteral("sPDS-480ca 7.5V"), 16, 2, true}));

    const int compact = library.rowOfName(QStringLiteral("Accent Compact"));
    ASSERT_EQ(compact, 20);
    for (uint s = 0x7000; s <= 0x700F; ++s)
        EXPECT_EQ(library.rowOfSerial(quint16(s)), compact) << s;
    const int textile = library.rowOfName(QStringLiteral("Luminous Textile Panel"));
    int textileSerials = 0;
    for (const auto& [serial, row] : library.serials())
        textileSerials += row == textile;
    EXPECT_EQ(textileSerials, 240);
    EXPECT_EQ(library.rowOfSerial(0x7010), textile);
    EXPECT_EQ(library.rowOfSerial(0x70FF), textile);
    EXPECT_EQ(library.rowOfSerial(0x7100), -1);
    EXPECT_EQ(library.rowOfSerial(0xFD5A), library.rowOfName(QStringLiteral("Multi-Protocol Converter")));

    // "0" names no serial number: these four types have none.
    for (const char* name : {"CM-150ca gen2", "PDS-400ca4", "CM-550ca4", "MPC8"}) {
        const int row = library.rowOfName(QLatin1String(name));
        ASSERT_GE(row, 0) << name;
        for (const auto& [serial, r] : library.serials())
            EXPECT_NE(r, row) << name;
    }
    EXPECT_EQ(library.index(0).data(KinetPowerSupplyLibrary::PortCountRole).toUInt(), 1u);
}

TEST(KinetPowerSupplyLibrary, MalformedAndRepeatedLinesAreSkipped)
{
    TempDir dir;
    const QByteArray text = "// comment\n"
                            "\n"
                            "\"PDS-150e\", 1, 1, 0, 0x2000\n"
                            "\"Three fields\", 1, 1\n"
                            "\"pds 150E\", 9, 9, 1, 0x2001\n"
                            "   // an indented line is no comment, and has too few fields\n"
                            "\"Wide\", 4294967296, 258, 7, 0x0010-0x0012, 0x0020-0x001F, junk, 0x12\n"
                            "\"Quoted, \\\"name\\\"\" , x, 2, 0, 0x2000\n"
                            "\"Last\", 2, 1, 1";
    KinetPowerSupplyLibrary library(writeList(dir, text));
    ASSERT_EQ(library.rowCount(), 4);
    EXPECT_EQ(library.types()[0], (KinetPowerSupplyLibrary::Type{QStringLiteral("PDS-150e"), 1, 1, false}));
    // The repeated name is ignored with its serial number.
    EXPECT_EQ(library.rowOfSerial(0x2001), -1);
    EXPECT_EQ(library.rowOfName(QStringLiteral("Three fields")), -1);
    // 2^32 counts as 0; 258 keeps its low 8 bits; ranges run both ends included, reversed ones give nothing.
    EXPECT_EQ(library.types()[1], (KinetPowerSupplyLibrary::Type{QStringLiteral("Wide"), 0, 2, true}));
    EXPECT_EQ(library.rowOfSerial(0x0010), 1);
    EXPECT_EQ(library.rowOfSerial(0x0012), 1);
    EXPECT_EQ(library.rowOfSerial(0x001F), -1);
    EXPECT_EQ(library.rowOfSerial(0x0020), -1);
    EXPECT_EQ(library.rowOfSerial(0x0012 + 1), -1);
    // Quotes and escapes; a later line takes a serial number over.
    EXPECT_EQ(library.types()[2].name, QStringLiteral("Quoted, \"name\""));
    EXPECT_EQ(library.types()[2].portCount, 0u);
    EXPECT_EQ(library.rowOfSerial(0x2000), 2);
    EXPECT_EQ(library.types()[3], (KinetPowerSupplyLibrary::Type{QStringLiteral("Last"), 2, 1, true}));
}

TEST(KinetPowerSupplyLibrary, MissingListLeavesItEmptyAndProjectTypesComeAndGo)
{
    TempDir dir;
    KinetPowerSupplyLibrary library(dir.filePath(QStringLiteral("absent.txt")));
    EXPECT_EQ(library.rowCount(), 0);
    EXPECT_TRUE(library.addProjectType({QStringLiteral("Custom-1"), 2, 2, false}));
    EXPECT_FALSE(library.addProjectType({QStringLiteral("custom 1"), 2, 2, false}));
    EXPECT_EQ(library.rowCount(), 1);
    library.removeProjectTypes();
    EXPECT_EQ(library.rowCount(), 0);
    EXPECT_EQ(library.rowOfName(QStringLiteral("Custom-1")), -1);
}
