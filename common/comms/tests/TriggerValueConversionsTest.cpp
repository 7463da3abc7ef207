#include "common/comms/TriggerValueConversions.h"

#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

using namespace NodeMessages;

TEST(TriggerValueConversions, TextsOfEachKind)
{
    EXPECT_EQ(triggerValueText(integerTriggerValue(-42)), QStringLiteral("-42"));
    EXPECT_EQ(triggerValueText(realTriggerValue(0x00018000)), QStringLiteral("1.5"));
    EXPECT_EQ(triggerValueText(realTriggerValue(0x00010000)), QStringLiteral("1.0"));
    EXPECT_EQ(triggerValueText(realTriggerValue(-0x8000)), QStringLiteral("-0.5"));
    EXPECT_EQ(triggerValueText(realTriggerValue(3277)), QStringLiteral("0.05"));
    EXPECT_EQ(triggerValueText(stringTriggerValue("cue")), QStringLiteral("cue"));
    EXPECT_EQ(triggerValueText(ipTriggerValue(0xC0A80A01)), QStringLiteral("192.168.10.1"));
}

TEST(TriggerValueConversions, NumbersAndAddresses)
{
    int32_t i = 0;
    int32_t second = 0;
    ASSERT_TRUE(triggerValueToInteger(integerTriggerValue(7, 100), i, &second));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(second, 100);
    ASSERT_TRUE(triggerValueToInteger(realTriggerValue(-0x18000), i));
    EXPECT_EQ(i, -1); // integer part, towards zero
    EXPECT_FALSE(triggerValueToInteger(stringTriggerValue("1"), i));

    int32_t r = 0;
    ASSERT_TRUE(triggerValueToReal(integerTriggerValue(3), r));
    EXPECT_EQ(r, 3 << 16);
    EXPECT_FALSE(triggerValueToReal(stringTriggerValue("1"), r));

    uint32_t a = 0;
    ASSERT_TRUE(triggerValueToIpAddress(ipTriggerValue(0x0A000001), a));
    EXPECT_EQ(a, 0x0A000001u);
    EXPECT_FALSE(triggerValueToIpAddress(realTriggerValue(1), a));
    EXPECT_FALSE(triggerValueToIpAddress(stringTriggerValue("x"), a));

    // Through the message and back.
    Trigger t;
    t.variables = {integerTriggerValue(-5, 9), realTriggerValue(0x28000), stringTriggerValue("go"), ipTriggerValue(1)};
    Buffer b;
    const uint16_t n = buildTrigger(b, t);
    QList<TriggerValue> read;
    ASSERT_TRUE(readTriggerVariables(View(b.data(), n), read));
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(triggerValueText(read[0]), QStringLiteral("-5"));
    EXPECT_EQ(triggerValueText(read[1]), QStringLiteral("2.5"));
    EXPECT_EQ(triggerValueText(read[2]), QStringLiteral("go"));
    EXPECT_EQ(triggerValueText(read[3]), QStringLiteral("0.0.0.1"));
}
