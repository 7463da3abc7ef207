#include "nimbet_core/NodeProductRules.h"

#include <gtest/gtest.h>

TEST(NodeProductRules, ModelsAndTransferPacing)
{
    for (int m = 0; m < 256; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(isManagedControllerModel(m), m >= 1 && m <= 9 && m != 7);
        EXPECT_EQ(isNodeRemoteDeviceModel(m), m >= 101 && m <= 119 && m != 111 && m != 112 && m != 113);
        const bool small = (m >= 101 && m <= 110) || m == 114 || m == 115 || m == 119;
        EXPECT_EQ(usesSmallTransferWindow(m), small);
        EXPECT_EQ(usesTransferChecksum(m), !small);
    }
    EXPECT_TRUE(usesTransferChecksum(0xFFFF)); // another maker's device
}

TEST(NodeProductRules, DaliFadeCode)
{
    EXPECT_EQ(daliFadeCode(255, 0), 16);
    EXPECT_EQ(daliFadeCode(7, 2), 0x87);
    EXPECT_EQ(daliFadeCode(255, 3), 0xD0);
}
