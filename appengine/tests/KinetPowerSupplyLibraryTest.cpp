// The KiNET power-supply type list: the shipped list and hand-written lists with the lines the
// reader must skip.

#include "appengine/KinetPowerSupplyLibrary.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/KinetPowerSupply.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include <QtTest/QAbstractItemModelTester>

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
    const QModelIndex nine = library.index(9);
    EXPECT_EQ(nine.data(257).toString(), QStringLiteral("sPDS-480ca 7.5V"));
    EXPECT_EQ(nine.data(258).toUInt(), 16u);
    EXPECT_EQ(nine.data(259).toInt(), 2);
    EXPECT_EQ(nine.data(260).toBool(), true);
    EXPECT_FALSE(nine.data(261).isValid());

    // Lookups by normalised name and by serial prefix, as model indexes.
    EXPECT_EQ(library.indexOf(QStringLiteral("pds 150E")).row(), 0);
    EXPECT_EQ(library.indexOf(QStringLiteral("pds60ca75vdmxethernet")).data().toString(),
              QStringLiteral("PDS-60ca 7.5V DMX/Ethernet"));
    EXPECT_FALSE(library.indexOf(QStringLiteral("nothing like it")).isValid());
    EXPECT_EQ(library.indexOfSerial(0x7005).data().toString(), QStringLiteral("Accent Compact"));
    EXPECT_FALSE(library.indexOfSerial(0x7100).isValid());
    // Chosen by name, never matched by a discovered serial.
    EXPECT_TRUE(library.indexOf(QStringLiteral("PDS-60 24V Ethernet")).isValid());
}

TEST(KinetPowerSupplyLibrary, SortProxyUsesNaturalOrder)
{
    KinetPowerSupplyLibrary library;
    KinetPowerSupplyLibrarySortProxy proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&library);
    int small = -1, large = -1;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QString name = proxy.index(row, 0).data().toString();
        if (name == QStringLiteral("PDS-60ca 7.5V DMX/Ethernet"))
            small = row;
        if (name == QStringLiteral("PDS-60ca 12V DMX/Ethernet"))
            large = row;
    }
    ASSERT_GE(small, 0);
    EXPECT_LT(small, large) << "7.5V before 12V";
    library.addType({QStringLiteral("AAA first"), 1, 1, false});
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("AAA first")) << "sorting follows new rows";
}

class KinetLibraryProject : public ModelTest::ProjectDatabase {
protected:
    void addSupply(const QString& typeName)
    {
        KinetPowerSupply s;
        s.setSupplyType({typeName, 6, 3, true});
        add(KinetPowerSupply::ArrayId, s);
    }
};

TEST_F(KinetLibraryProject, ProjectTypesFollowTheBuiltInRowsWhileTheProjectIsOpen)
{
    KinetPowerSupplyLibrary library;
    QAbstractItemModelTester tester(&library, QAbstractItemModelTester::FailureReportingMode::Fatal);
    addSupply(QStringLiteral("Custom Six"));
    addSupply(QStringLiteral("pds-500e")); // a built-in type under another spelling
    addSupply(QStringLiteral("custom six"));
    library.addProjectTypes();
    ASSERT_EQ(library.rowCount(), 27);
    EXPECT_EQ(library.types()[26], (KinetPowerSupplyLibrary::Type{QStringLiteral("Custom Six"), 6, 3, true}));
    EXPECT_EQ(library.indexOf(QStringLiteral("CUSTOM-SIX")).row(), 26);
    library.removeProjectTypes();
    EXPECT_EQ(library.rowCount(), 26);
    EXPECT_FALSE(library.indexOf(QStringLiteral("Custom Six")).isValid());
    EXPECT_TRUE(library.indexOf(QStringLiteral("PDS-500e")).isValid());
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
                            "\"Bad \\escape\", 1, 1, 0\n"
                            "\"Ends in backslash\", 1, 1, 0\\\n"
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
    EXPECT_TRUE(library.addType({QStringLiteral("Custom-1"), 2, 2, false}));
    EXPECT_FALSE(library.addType({QStringLiteral("custom 1"), 2, 2, false}));
    EXPECT_EQ(library.rowCount(), 1);
    library.removeProjectTypes();
    EXPECT_EQ(library.rowCount(), 0);
    EXPECT_EQ(library.rowOfName(QStringLiteral("Custom-1")), -1);
}
