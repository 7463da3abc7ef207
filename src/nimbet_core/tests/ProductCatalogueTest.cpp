#include "nimbet_core/ProductCatalogue.h"

#include <gtest/gtest.h>

namespace {

TEST(ProductCatalogue, ModelNames)
{
    struct Case { int model; int edition; bool shortForm; const char* name; };
    const Case cases[] = {
        {7, 0, false, "Quindo Control"}, {7, 0, true, "JGM"}, {101, 0, false, "ZEK 80"},
        {101, 3, false, ""}, {101, 9, false, "ZEK 80"}, {50, 0, false, ""}, {50, 255, false, ""},
        {3, 255, false, "Controller"}, {116, 255, false, "Device"}, {0, 255, true, "Controller"},
        {7, 2, true, "YDMX"}, {7, 3, false, "DIN-HXRT"}, {10, 4, false, "Pathwell Enact Controller"},
        {10, 4, true, "Enact"}, {10, 1, false, ""}, {108, 1, true, "WNF-ZEK"},
        {111, 4, false, "Enact 5\" Touchscreen"}, {112, 5, true, "BRYV 8IN"},
        {113, 4, false, "Enact Remote"}, {111, 1, false, ""}, {4, 1, false, "Kyvon"},
        {118, 1, true, "O-WQ8"}, {119, 0, true, "ZEK 84"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(productModelName(quint8(c.model), quint8(c.edition), c.shortForm),
                  QString::fromUtf8(c.name)) << c.model << "/" << c.edition;
    EXPECT_EQ(productModelNameAnnotated(QStringLiteral("lobby"), 7, 0), QStringLiteral("Quindo Control (lobby)"));
    EXPECT_EQ(controllerModelName(7, 0, true), QStringLiteral("JGM"));
}

TEST(ProductCatalogue, ModelFromName)
{
    struct Case { const char* name; int model; };
    const Case cases[] = {
        {"  zek  d4 ", 115}, {"wnq", 116}, {"ZEK 99", 0}, {"WNQ 5", 117}, {"O-WQ8", 118},
        {"Kyvon Pro", 5}, {"qmz+", 5}, {"KVD X", 2}, {"QRV", 106}, {"wrq", 107}, {"JGL A", 113},
        {"", 0}, {"ZEK 84", 119},
    };
    for (const Case& c : cases)
        EXPECT_EQ(productModelFromName(QString::fromLatin1(c.name)), c.model) << c.name;
}

TEST(ProductCatalogue, GroupsAndCounts)
{
    struct Case {
        int model; bool controller, g1, g2, device, dg1, dg2, touch, node, small;
        int inputs, outputs, dmx, universePorts, dali, buttons;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 8, 0, 0, 2, 0, 0},
        {7, 1, 0, 1, 0, 0, 0, 0, 1, 0, 2, 2, 0, 2, 0, 0},
        {10, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0},
        {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {102, 0, 0, 0, 1, 1, 0, 0, 1, 1, 4, 4, 1, 0, 0, 0},
        {104, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 8},
        {106, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0},
        {107, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 16},
        {109, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 20, 20, 0, 0},
        {113, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {114, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 4, 4, 0, 0},
        {115, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 4, 0},
        {117, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {119, 0, 0, 0, 1, 1, 0, 0, 1, 1, 8, 4, 1, 0, 0, 0},
        {200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const quint8 m = quint8(c.model);
        SCOPED_TRACE(c.model);
        EXPECT_EQ(isControllerModel(m), c.controller);
        EXPECT_EQ(isControllerGroupOne(m), c.g1);
        EXPECT_EQ(isControllerGroupTwo(m), c.g2);
        EXPECT_EQ(isRemoteDeviceModel(m), c.device);
        EXPECT_EQ(isDeviceGroupOne(m), c.dg1);
        EXPECT_EQ(isDeviceGroupTwo(m), c.dg2);
        EXPECT_EQ(isTouchStationModel(m), c.touch);
        EXPECT_EQ(isNodeModel(m), c.node);
        EXPECT_EQ(modelUsesSmallUploadBlocks(m), c.small);
        EXPECT_EQ(modelUploadCarriesDigest(m), !c.small);
        EXPECT_EQ(modelInputCount(m), c.inputs);
        EXPECT_EQ(modelOutputCount(m), c.outputs);
        EXPECT_EQ(deviceDmxPortCount(m), c.dmx);
        EXPECT_EQ(universePortCount(m), c.universePorts);
        EXPECT_EQ(daliInterfaceBusCount(m), c.dali);
        EXPECT_EQ(buttonPanelButtonCount(m), c.buttons);
    }
    EXPECT_TRUE(controllerHasAudioInput(5, 2));
    EXPECT_FALSE(controllerHasAudioInput(5, 3));
    EXPECT_TRUE(controllerHasAudioInput(4, 2));
    EXPECT_FALSE(controllerHasAudioInput(4, 1));
    EXPECT_TRUE(controllerHasAudioInput(2, 4));
    EXPECT_FALSE(controllerHasAudioInput(1, 9));
}

TEST(ProductCatalogue, ScreensAndFirmware)
{
    EXPECT_EQ(touchStationModelForResolution(272, 480), 116);
    EXPECT_EQ(touchStationModelForResolution(1024, 768), 118);
    EXPECT_EQ(touchStationModelForResolution(640, 480), 0);
    EXPECT_EQ(touchScreenResolution(6), std::make_pair(-1, -1));
    EXPECT_EQ(touchScreenResolution(3), std::make_pair(480, 272));
    EXPECT_EQ(touchScreenModelText(480, 272, 0), QStringLiteral("WNF/WNQ"));
    EXPECT_EQ(touchScreenModelText(480, 272, 255), QStringLiteral("Controller/Device"));
    EXPECT_EQ(touchScreenModelText(480, 800, 1), QStringLiteral("O-WQ5"));
    EXPECT_EQ(touchScreenModelText(10, 10, 0), QString());

    struct Case { int model; int generation; const char* name; };
    const Case cases[] = {
        {4, 4, ""}, {1, 0, ""}, {119, 7, "zek84.app"}, {1, 1, "kvd.app"}, {2, 0, "kvdx.app"},
        {5, 4, "qmz.app"}, {102, 2, "zek2.app"}, {107, 1, "huy.app"}, {106, 2, "zekd.app"},
        {106, 3, ""}, {116, 1, "wnq-legacy.app"}, {118, 1, "wnq.app"}, {113, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firmwareApplicationName(quint8(c.model), c.generation), QString::fromLatin1(c.name))
            << c.model << "/" << c.generation;
}

TEST(ProductCatalogue, Editions)
{
    EXPECT_EQ(editionName(255), QStringLiteral("Unknown"));
    EXPECT_EQ(editionName(0), QStringLiteral("Velmar"));
    EXPECT_EQ(editionName(77), QStringLiteral("Velmar"));
    EXPECT_EQ(editionFirmIdentifier(0), QStringLiteral("velmar"));
    EXPECT_EQ(editionFirmIdentifier(255), QStringLiteral("velmar"));
    EXPECT_EQ(editionManufacturerName(9, 0), QStringLiteral("Unknown Manufacturer"));
    EXPECT_EQ(editionManufacturerName(0, 0), QStringLiteral("Velmar Controls"));
    EXPECT_EQ(editionManufacturerName(0, 1), QStringLiteral("Velmar"));
    EXPECT_EQ(editionManufacturerName(3, 0), QString());
    for (quint8 e = 0; e < 6; ++e)
        EXPECT_EQ(editionFromName(editionName(e)), e);
    EXPECT_EQ(editionFromName(QStringLiteral("velmar")), 0);
    EXPECT_EQ(editionFromManufacturerName(editionManufacturerName(1, 0)), 1);
    EXPECT_EQ(editionFromManufacturerName(QStringLiteral("Velmar Controls")), 0);
}

TEST(ProductCatalogue, RunningEditionNamesTheProduct)
{
    EXPECT_EQ(runningEdition(), 0);
    EXPECT_EQ(editionProductName(), QStringLiteral("Velmar"));
    setRunningEdition(2);
    EXPECT_EQ(editionProductName(), editionName(2));
    setRunningEdition(200); // past the table: the first edition
    EXPECT_EQ(runningEdition(), 0);
    EXPECT_EQ(editionProductName(), QStringLiteral("Velmar"));
}

} // namespace
