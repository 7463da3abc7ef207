// The import and export vocabulary: protocol names typed in sheets, the property lists per
// object type and the custom properties of the open project appended to them.

#include "widgets/BrevixImportExport.h"

#include "model/CustomProperties.h"

#include "../../../model/fixtures/tests/ProjectTestSupport.h"

#include <gtest/gtest.h>

using namespace BrevixImportExport;

TEST(BrevixImportExport, ProtocolFromText)
{
    const std::pair<const char*, quint16> cases[] = {
        {"Art-Net", 4},     {"art net", 4},        {"ARTNET", 4},     {"aRt-NeT", 4},       {"Art-Net 3", 4},
        {"Art-Net 4", 4},   {"DMX", 1},            {"dmx", 1},        {"DMX512", 0xFFFF},   {"DMX+", 0xFFFF},
        {"sACN", 16},       {"sACN (E1.31)", 16},  {"E1.31 sacn", 16}, {"Net3", 16},        {"NET3", 16},
        {"net 3", 16},      {"KiNET", 8},          {"Ki-Net", 8},     {"ZEK", 64},          {"ZEK DMX", 64},
        {"Trellnet", 2},    {"DVI", 32},           {"FOV DMX", 128},  {"FOV-SDI", 256},     {"", 0xFFFF},
        {"Art-Net X", 0xFFFF},
    };
    for (const auto& [text, bit] : cases)
        EXPECT_EQ(protocolFromText(QString::fromUtf8(text)), bit) << text;
}

TEST(BrevixImportExport, BuiltInListsAndArrays)
{
    const std::vector<Property> fixtures = builtInProperties(Fixtures);
    ASSERT_EQ(fixtures.size(), 12u);
    EXPECT_EQ(fixtures[0], Property(1, false));
    EXPECT_EQ(fixtures[0].name, QStringLiteral("Name"));
    EXPECT_EQ(fixtures[4].name, QStringLiteral("Manufacturer ID"));
    EXPECT_TRUE(fixtures[4].required);
    EXPECT_EQ(builtInProperties(Universes), builtInProperties(KinetPowerSupplies));
    const std::vector<Property> flags = builtInProperties(TimelineFlags);
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_TRUE(flags[0].name.isEmpty());
    EXPECT_TRUE(flags[1].required);
    EXPECT_TRUE(builtInProperties(TouchInterfaces).empty());
    EXPECT_TRUE(builtInProperties(42).empty());
    EXPECT_EQ(builtInProperties(EdmxPassThroughBuses).back().name, QStringLiteral("Bus universe"));
    EXPECT_EQ(propertyKindName(38), QStringLiteral("eDMX pass-through output bus"));
    EXPECT_TRUE(propertyKindName(39).isEmpty());
    EXPECT_TRUE(propertyKindName(-1).isEmpty());

    const std::pair<int, int> arrays[] = {{1, 2}, {2, 8}, {3, 30}, {4, 21}, {5, 30}, {6, 14}, {7, 22}, {8, 2}, {9, 57}, {0, -1}};
    for (const auto& [type, array] : arrays)
        EXPECT_EQ(arrayIdForType(type), array) << type;

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ObjectType::Patch;
    }
    QDataStream in(bytes);
    ObjectType read = Fixtures;
    in >> read;
    EXPECT_EQ(read, Patch);
}

class ImportExportProject : public ModelTest::ProjectDatabase {};

TEST_F(ImportExportProject, CustomPropertiesFollowTheBuiltInOnes)
{
    // Without a custom properties object only the built-in list.
    EXPECT_EQ(propertiesForType(Fixtures), builtInProperties(Fixtures));

    CustomProperties custom;
    custom.addPropertyName(2, QStringLiteral("Notes"));
    custom.addPropertyName(2, QStringLiteral("Circuit"));
    custom.addPropertyName(30, QStringLiteral("Rack"));
    add(0, custom, 10);

    const std::vector<Property> fixtures = propertiesForType(Fixtures);
    ASSERT_EQ(fixtures.size(), 14u);
    EXPECT_EQ(fixtures[12].name, QStringLiteral("Circuit"));
    EXPECT_FALSE(fixtures[12].customNameClash);
    EXPECT_EQ(fixtures[12].kind, 0);
    EXPECT_EQ(fixtures[13].name, QStringLiteral("Notes"));
    EXPECT_TRUE(fixtures[13].customNameClash);
    EXPECT_FALSE(fixtures[13].required);

    // The patch offers the fixtures' custom properties, not the universes'.
    const std::vector<Property> patch = propertiesForType(Patch);
    ASSERT_EQ(patch.size(), builtInProperties(Patch).size() + 2);
    EXPECT_EQ(patch.back().name, QStringLiteral("Notes"));
    EXPECT_FALSE(patch.back().customNameClash);
    EXPECT_EQ(propertiesForType(Universes).back().name, QStringLiteral("Rack"));
}
