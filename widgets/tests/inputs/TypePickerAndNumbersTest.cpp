// The type picker popover over a plain item model inside a real popover, and the number inputs
// over real user-number pools and the real usage index of a project database.

#include "widgets/NumberInputs.h"
#include "widgets/TypePickerPopover.h"

#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "model/FreeUserNumbers.h"
#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/popover/Popover.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"
#include "model/RemoteDevice.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// ---- Type picker

class TypePicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [text, value] : std::vector<std::pair<QString, QVariant>>{
                 {QStringLiteral("Scene"), 11}, {QStringLiteral("Timeline"), 12},
                 {QStringLiteral("Trigger"), 13}, {QStringLiteral("Broken"), QStringLiteral("x")}}) {
            auto* item = new QStandardItem(text);
            item->setData(value, Qt::UserRole);
            model.appendRow(item);
        }
        window.resize(400, 300);
        anchor = new QPushButton(QStringLiteral("anchor"), &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        Popover::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens the picker in a popover on the anchor, as its callers do.
    TypePickerPopover* open(bool searchable)
    {
        picker = std::make_unique<TypePickerPopover>(&model, searchable, int(Qt::UserRole));
        Popover::show(picker.get(), anchor, anchor->rect(), Qt::BottomEdge, false);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        return picker.get();
    }
    void pressRow(int row)
    {
        ShrinkWrappedListView* list = picker->listView();
        const QModelIndex index = picker->listModel()->index(row, 0);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    int currentRow() const { return picker->listView()->currentIndex().row(); }
    bool currentSelected() const
    {
        return picker->listView()->selectionModel()->isSelected(picker->listView()->currentIndex());
    }

    QStandardItemModel model;
    QWidget window;
    QPushButton* anchor = nullptr;
    std::unique_ptr<TypePickerPopover> picker;
};

TEST_F(TypePicker, PressActivatesAfterThePopoverClosed)
{
    open(false);
    ASSERT_EQ(Popover::openCount(), 1);
    std::vector<std::pair<int, int>> activated; // value, popovers open when it arrived
    std::vector<int> indexRows;
    QObject::connect(picker.get(), &TypePickerPopover::activated,
                     [&](int value) { activated.emplace_back(value, Popover::openCount()); });
    QObject::connect(picker.get(), &TypePickerPopover::indexActivated, [&](const QModelIndex& index) {
        indexRows.push_back(index.row());
        EXPECT_EQ(Popover::openCount(), 0);
    });
    pressRow(1); // a press alone, no release
    EXPECT_EQ(activated, (std::vector<std::pair<int, int>>{{12, 0}}));
    EXPECT_EQ(indexRows, std::vector<int>{1});
}

TEST_F(TypePicker, ValueThatIsNotAnIntegerReportsZero)
{
    open(false);
    QSignalSpy spy(picker.get(), &TypePickerPopover::activated);
    pressRow(3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
}

TEST_F(TypePicker, KeyboardWalkFromTheSearchField)
{
    open(true);
    SearchField* search = picker->searchField();
    ASSERT_TRUE(search);
    QSignalSpy spy(picker.get(), &TypePickerPopover::activated);

    // Return with no current row does nothing.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 0);

    // "t" keeps Timeline and Trigger (case-insensitive, anywhere in the text).
    QTest::keyClicks(search, QStringLiteral("T"));
    ASSERT_EQ(picker->listModel()->rowCount(), 2);
    QTest::keyClick(search, Qt::Key_Up); // no current row: the last visible row
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(currentSelected());
    QTest::keyClick(search, Qt::Key_Down); // already the last: nothing
    EXPECT_EQ(currentRow(), 1);
    QTest::keyClick(search, Qt::Key_Up);
    EXPECT_EQ(currentRow(), 0);
    QTest::keyClick(search, Qt::Key_Up); // row 0: nothing
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(currentSelected());

    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 12);
    EXPECT_EQ(Popover::openCount(), 0);
    // Closed: no row is current any more, and the next opening starts with an empty search.
    EXPECT_FALSE(picker->listView()->currentIndex().isValid());
    Popover::show(picker.get(), anchor, anchor->rect(), Qt::BottomEdge, false);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(picker->listModel()->rowCount(), 4);

    // A search that hides every row: Up and Down do nothing.
    QTest::keyClicks(search, QStringLiteral("zzz"));
    QTest::keyClick(search, Qt::Key_Up);
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_FALSE(picker->listView()->currentIndex().isValid());
}

// ---- FreeNumberSelector

FreeUserNumbers poolWithFree(quint32 capacity, std::initializer_list<std::pair<quint32, quint32>> freeRuns)
{
    FreeUserNumbers pool(capacity);
    for (quint32 n = 1; n < capacity; ++n)
        pool.take(n, false);
    for (const auto& [first, last] : freeRuns)
        for (quint32 n = first; n <= last; ++n)
            pool.release(n);
    return pool;
}

std::vector<int> validNumbers(const FreeNumberSelector& box)
{
    std::vector<int> out;
    const auto& bits = box.validFirstNumbers();
    for (auto n = bits.find_first(); n != FreeNumberSelector::Bits::npos; n = bits.find_next(n))
        out.push_back(int(n));
    return out;
}

QColor baseColour(const QWidget& w)
{
    return w.palette().color(QPalette::Active, QPalette::Base);
}

TEST(FreeNumberSelector, ValidFirstNumbersOfRuns)
{
    struct Case {
        unsigned count;
        std::vector<int> valid;
    };
    // Capacity 10, free 1-3 and 6-9.
    const FreeUserNumbers pool = poolWithFree(10, {{1, 3}, {6, 9}});
    for (const Case& c : {Case{3, {1, 6, 7}}, Case{1, {1, 2, 3, 6, 7, 8, 9}}, Case{0, {1, 2, 3, 6, 7, 8, 9}},
                          Case{4, {6}}, Case{5, {}}}) {
        FreeNumberSelector box;
        box.setFreeNumbers(pool, c.count);
        EXPECT_EQ(validNumbers(box), c.valid) << "count " << c.count;
        if (!c.valid.empty()) {
            EXPECT_EQ(box.minimum(), c.valid.front());
            EXPECT_EQ(box.maximum(), c.valid.back());
            EXPECT_EQ(box.value(), c.valid.front());
            EXPECT_EQ(box.acceptedNumber(), c.valid.front());
        }
    }
}

TEST(FreeNumberSelector, OversizedCountKeepsRangeAndMarksOtherValues)
{
    FreeNumberSelector box;
    box.setFreeNumbers(poolWithFree(10, {{1, 3}, {6, 9}}), 3);
    ASSERT_EQ(box.value(), 1);
    box.setValue(6);
    EXPECT_EQ(box.acceptedNumber(), 6);

    box.setFreeNumbers(poolWithFree(10, {{1, 3}, {6, 9}}), 8);
    EXPECT_TRUE(box.validFirstNumbers().none());
    EXPECT_EQ(box.minimum(), 1);
    EXPECT_EQ(box.maximum(), 7);
    EXPECT_EQ(box.value(), 6);
    EXPECT_EQ(box.acceptedNumber(), 6);

    box.setValue(7); // valid before, not now
    EXPECT_FALSE(box.isValueValid());
    EXPECT_EQ(baseColour(box), QColor(240, 200, 200));
    EXPECT_EQ(box.acceptedNumber(), 6);
    box.setValue(6); // the previously accepted number still counts
    EXPECT_TRUE(box.isValueValid());
    EXPECT_EQ(baseColour(box), QColor(255, 255, 255));
}

TEST(FreeNumberSelector, TypedInvalidNumberIsMarkedAndNotAccepted)
{
    FreeNumberSelector box;
    box.setFreeNumbers(poolWithFree(10, {{1, 3}, {6, 9}}), 3);
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("4"));
    EXPECT_EQ(box.value(), 4);
    EXPECT_EQ(baseColour(box), QColor(240, 200, 200));
    EXPECT_EQ(box.acceptedNumber(), 1);
    box.stepBy(1); // to the nearest valid number above 4
    EXPECT_EQ(box.value(), 6);
    EXPECT_EQ(box.acceptedNumber(), 6);
    EXPECT_EQ(baseColour(box), QColor(255, 255, 255));
}

TEST(FreeNumberSelector, StepsMoveAllOrNothing)
{
    // Valid 1-9 (count 1 over free 1-9 of 100): Page Up from 1 needs ten valid numbers above.
    FreeNumberSelector box;
    box.setFreeNumbers(poolWithFree(100, {{1, 9}}), 1);
    ASSERT_EQ(box.value(), 1);
    box.stepBy(10);
    EXPECT_EQ(box.value(), 1);
    box.stepBy(8);
    EXPECT_EQ(box.value(), 9);
    box.stepBy(1); // nothing above
    EXPECT_EQ(box.value(), 9);
    box.stepBy(-9); // only eight below
    EXPECT_EQ(box.value(), 9);
    box.stepBy(-8);
    EXPECT_EQ(box.value(), 1);
    EXPECT_EQ(box.acceptedNumber(), 1);

    // An empty bitset steps nowhere, in either direction.
    FreeNumberSelector empty;
    empty.stepBy(1);
    empty.stepBy(-1);
    EXPECT_EQ(empty.value(), 0);
}

TEST(FreeNumberSelector, RunReachingTheEndOfThePool)
{
    FreeNumberSelector box;
    box.setFreeNumbers(FreeUserNumbers(100000), 99999);
    EXPECT_EQ(validNumbers(box), std::vector<int>{1});
    box.setFreeNumbers(FreeUserNumbers(100000), 100000); // longer than the pool
    EXPECT_EQ(validNumbers(box), std::vector<int>{});
    EXPECT_EQ(box.value(), 1);
}

// ---- Device numbers and SteppedSpinBox

class DeviceNumbers : public UsageTest::UsageDatabase {
protected:
    void addRemoteDevice(quint8 type, quint8 number)
    {
        RemoteDevice device(RDKey{type, number});
        device.objectId = add(20, device);
        edit([&] { UsageTracker::recordRemoteDevice(device); });
    }
};

TEST_F(DeviceNumbers, RemoteDeviceBoxStepsOverUsedNumbers)
{
    for (quint8 n : {1, 2, 4})
        addRemoteDevice(RemoteDevice::Zek80, n);
    RemoteDeviceNumberSpinBox box(200);
    QSignalSpy finished(&box, &QSpinBox::editingFinished);
    EXPECT_TRUE(box.setDeviceType(NodeKey::TypeVariant(std::in_place_index<0>, quint8(RemoteDevice::Zek80))));
    EXPECT_EQ(box.value(), 3);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(finished.count(), 0);
    box.stepBy(1);
    EXPECT_EQ(box.value(), 5);
    box.stepBy(-10); // only the sign counts
    EXPECT_EQ(box.value(), 3);
    box.stepBy(-1); // 2 and 1 are used: nothing
    EXPECT_EQ(box.value(), 3);
    EXPECT_EQ(finished.count(), 2);

    box.selectFirstFreeFrom(4);
    EXPECT_EQ(box.value(), 5);
    EXPECT_EQ(finished.count(), 3);

    // Another type letter does not see these devices.
    EXPECT_TRUE(box.setDeviceType(NodeKey::TypeVariant(std::in_place_index<0>, quint8(RemoteDevice::Zek44))));
    EXPECT_EQ(box.value(), 1);
}

TEST_F(DeviceNumbers, NoTypeOrNoFreeNumberDisablesTheBox)
{
    for (const auto& type : {NodeKey::TypeVariant(std::in_place_index<0>, quint8(255)),
                             NodeKey::TypeVariant(std::in_place_index<1>, quint16(0xFFFF))}) {
        RemoteDeviceNumberSpinBox box(200);
        EXPECT_FALSE(box.setDeviceType(type));
        EXPECT_FALSE(box.isEnabled());
        EXPECT_TRUE(box.text().isEmpty());
        EXPECT_EQ(box.value(), 1);
    }

    for (int n = 1; n <= 200; ++n)
        addRemoteDevice(RemoteDevice::Zek80, quint8(n));
    RemoteDeviceNumberSpinBox full(200);
    full.setValue(50);
    EXPECT_FALSE(full.setDeviceTypes(std::vector<quint8>{RemoteDevice::Zek80}));
    EXPECT_FALSE(full.isEnabled());
    EXPECT_TRUE(full.text().isEmpty());
    EXPECT_EQ(full.value(), 1);
    unsigned number = 7;
    EXPECT_FALSE(full.stepToFreeNumber(number, true));
}

TEST(SteppedSpinBox, ArrowsReportStepsTypingDoesNot)
{
    SteppedSpinBox box;
    box.setSingleStep(5);
    QSignalSpy stepped(&box, &SteppedSpinBox::stepped);
    QSignalSpy finished(&box, &QSpinBox::editingFinished);
    box.setValue(10);
    QTest::keyClick(&box, Qt::Key_Up); // one number per step, whatever the single step
    EXPECT_EQ(box.value(), 11);
    EXPECT_EQ(stepped.count(), 1);

    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("42"));
    EXPECT_EQ(stepped.count(), 1);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.value(), 42);
    EXPECT_EQ(finished.count(), 1);

    box.setValue(box.maximum());
    box.stepBy(3); // clamped, and still reported
    EXPECT_EQ(box.value(), box.maximum());
    EXPECT_EQ(stepped.count(), 2);
}

} // namespace
