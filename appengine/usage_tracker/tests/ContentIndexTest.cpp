// Compositions and adjustments per controller, next numbers, live-video and text-slot counts,
// the touch-interface indexes and the eDMX pass-through bus scans.

#include "UsageTestSupport.h"

#include "interface/InterfaceControl.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "programming/DynamicText.h"

#include <gtest/gtest.h>

namespace {

class ContentIndexes : public UsageTest::UsageDatabase {};

TEST_F(ContentIndexes, ControllerCompositionsAndAdjustments)
{
    edit([] {
        UsageTracker::setControllerComposition(5, 2, true);
        UsageTracker::setControllerComposition(6, 2, true);
        UsageTracker::setControllerAdjustment(1, 3, true);
    });
    EXPECT_EQ(UsageTracker::controllerCompositions(2).get(), (Usage::IdSet{5, 6}));
    EXPECT_EQ(UsageTracker::controllerAdjustments(3).get(), (Usage::IdSet{1}));
    EXPECT_TRUE(UsageTracker::controllerAdjustments(2).empty());
    edit([] {
        UsageTracker::setControllerComposition(5, 2, false);
        UsageTracker::setControllerComposition(6, 2, false);
        UsageTracker::setControllerComposition(6, 4, false);
    });
    EXPECT_TRUE(UsageTracker::controllerCompositions(2).empty());
    // The controller's entry stays, even one made by a removal.
    EXPECT_EQ(UsageTracker::committedRecord<CompositionUsage>()->controllerCompositions.size(), 2u);
}

TEST_F(ContentIndexes, NextNumbersNeverHandOutZero)
{
    edit([] {
        EXPECT_EQ(UsageTracker::takeNextPixelMatrixNumber(), 1u);
        UsageTracker::editRecord<PixelMatrixUsage>()->nextNumber.set(10);
        EXPECT_EQ(UsageTracker::takeNextPixelMatrixNumber(), 10u);
        EXPECT_EQ(UsageTracker::takeNextPixelMatrixNumber(), 11u);

        UsageTracker::editRecord<MediaClipUsage>()->nextNumber.set(0xFFFFFFFFu);
        EXPECT_EQ(UsageTracker::takeNextMediaClipNumber(), 0xFFFFFFFFu);
        EXPECT_EQ(UsageTracker::takeNextMediaClipNumber(), 1u);
        UsageTracker::editRecord<FontUsage>()->nextNumber.set(0);
        EXPECT_EQ(UsageTracker::takeNextFontNumber(), 1u);
        EXPECT_EQ(UsageTracker::takeNextFontNumber(), 2u);

        EXPECT_EQ(UsageTracker::takeNextInterfaceSerial(), 1u);
        EXPECT_EQ(UsageTracker::takeNextInterfaceSerial(), 2u);
        EXPECT_EQ(UsageTracker::takeNextInterfaceFontSerial(), 1u);
    });
    EXPECT_EQ(UsageTracker::committedRecord<PixelMatrixUsage>()->nextNumber.value(), 12u);
}

TEST_F(ContentIndexes, LiveVideoAndTextSlotCounts)
{
    DynamicText text;
    text.setText(QStringLiteral("Now <Artist> - <Title>, <Artist>"));
    edit([&] {
        UsageTracker::addPixelMatrixLiveVideoUse(4, true);
        UsageTracker::addPixelMatrixLiveVideoUse(4, true);
        UsageTracker::addPixelMatrixLiveVideoUse(4, false);
        UsageTracker::addPixelMatrixLiveVideoUse(8, false); // absent: ignored
        UsageTracker::updateTextSlotUses(text, true);
        UsageTracker::updateTextSlotUses(text, true);
        UsageTracker::updateTextSlotUses(text, false);
    });
    EXPECT_EQ(UsageTracker::pixelMatrixLiveVideoUses().get(), (std::map<quint32, qint32>{{4, 1}}));
    EXPECT_EQ(UsageTracker::textSlotUses().get(),
              (std::map<QString, qint32>{{QStringLiteral("Artist"), 2}, {QStringLiteral("Title"), 1}}));
    edit([&] { UsageTracker::updateTextSlotUses(text, false); });
    EXPECT_TRUE(UsageTracker::textSlotUses().empty());
}

TEST_F(ContentIndexes, TouchInterfaceIndexes)
{
    InterfaceSlider a; // parts 2 and 3
    a.objectId = 40;
    a.setIrSlot(2, 4);
    a.setIrSlot(3, 7);
    InterfaceButton b;
    b.objectId = 41;
    b.setIrSlot(1, 4);
    edit([&] {
        UsageTracker::setPageSwitcherPage(2, 10, true);
        UsageTracker::setPageSwitcherPage(2, 11, true);
        UsageTracker::setFontOwnerConfiguration(3, 2);
        UsageTracker::setFontOwnerConfiguration(3, 6); // the first owner stays
        UsageTracker::addControlKey(1, QStringLiteral("Go"), 40);
        UsageTracker::addControlKey(1, QStringLiteral("go"), 41);
        UsageTracker::addControlKey(2, QStringLiteral("Go"), 42);
        UsageTracker::addControlIrSlots(1, a);
        UsageTracker::addControlIrSlots(1, b);
    });
    EXPECT_EQ(UsageTracker::pageSwitcherPageCount(2), 2);
    EXPECT_EQ(UsageTracker::pageSwitcherPageCount(3), 0);
    EXPECT_EQ(UsageTracker::fontOwnerConfiguration(3), 2);
    EXPECT_EQ(UsageTracker::fontOwnerConfiguration(4), -1);
    EXPECT_EQ(UsageTracker::controlsWithKey(1, QStringLiteral("Go")), (Usage::IdSet{40}));
    EXPECT_EQ(UsageTracker::controlKeysOfConfiguration(1).size(), 2u);
    EXPECT_EQ(UsageTracker::irSlotOwner(1, 4), std::make_pair(40, 2));
    EXPECT_EQ(UsageTracker::irSlotOwner(1, 7), std::make_pair(40, 3));
    EXPECT_EQ(UsageTracker::irSlotOwner(1, 255), std::make_pair(-1, 0));
    EXPECT_EQ(UsageTracker::committedRecord<InterfaceControlUsage>()->irSlots.size(), 2u);

    edit([&] {
        UsageTracker::removeControlKey(1, QStringLiteral("go"), 41);
        // b lost its claim on slot 4: removing b leaves a's slot with a.
        UsageTracker::removeControlIrSlots(1, b);
        UsageTracker::forgetFontOwnerConfiguration(3);
        UsageTracker::setPageSwitcherPage(2, 10, false);
    });
    EXPECT_EQ(UsageTracker::controlKeysOfConfiguration(1),
              (std::map<QString, Usage::IdSet>{{QStringLiteral("Go"), {40}}}));
    EXPECT_EQ(UsageTracker::irSlotOwner(1, 4), std::make_pair(40, 2));
    EXPECT_EQ(UsageTracker::fontOwnerConfiguration(3), -1);
    EXPECT_EQ(UsageTracker::pagesOfPageSwitcher(2).get(), (Usage::IdSet{11}));
    edit([&] { UsageTracker::removeControlIrSlots(1, a); });
    EXPECT_EQ(UsageTracker::irSlotOwner(1, 4), std::make_pair(-1, 0));
    EXPECT_EQ(UsageTracker::irSlotOwner(1, 7), std::make_pair(-1, 0));
}

TEST_F(ContentIndexes, EdmxBusScans)
{
    EdmxPassThroughBus bus;
    bus.addOutputUniverse(12);
    bus.addOutputUniverse(13);
    const quint32 busA = add(EdmxPassThroughBus::ArrayId, bus);
    bus.removeOutputUniverse(12);
    add(EdmxPassThroughBus::ArrayId, bus);
    Controller controller;
    controller.setEdmxPassThroughBus(busA, true);
    const quint32 c = add(Controller::ArrayId, controller);
    EXPECT_EQ(UsageTracker::controllerOfEdmxBus(busA), qint32(c));
    EXPECT_EQ(UsageTracker::controllerOfEdmxBus(busA + 1), -1);
    EXPECT_EQ(UsageTracker::controllerOfEdmxBus(1u << 20), -1);
    EXPECT_EQ(UsageTracker::edmxBusOfUniverse(13), qint32(busA));
    EXPECT_EQ(UsageTracker::edmxBusOfUniverse(14), -1);
}

} // namespace
