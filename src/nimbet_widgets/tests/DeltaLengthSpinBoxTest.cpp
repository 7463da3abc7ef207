#include "nimbet_widgets/input/DeltaSpinBox.h"
#include "nimbet_widgets/input/LengthSpinBox.h"

#include <QtCore/QLocale>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace {

QLineEdit* fieldOf(QWidget* box)
{
    return box->findChild<QLineEdit*>();
}

// Types a value into a spin box's field and commits it with Return.
template <typename Box>
void typeAndCommit(Box* box, const QString& text)
{
    box->setFocus();
    fieldOf(box)->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

template <typename Box>
void checkMultipleValues(Box& box, const char* name)
{
    SCOPED_TRACE(name);
    box.setRange(-100, 100);
    box.setValue(5);
    box.setSuffix(QStringLiteral(" px"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setFocus();

    QSignalSpy changed(&box, qOverload<decltype(box.value())>(&Box::valueChanged));
    QSignalSpy stepped(&box, &Box::valueStepped);
    box.setMultipleValues(true);
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_TRUE(fieldOf(&box)->text().isEmpty());
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_PageDown);
    ASSERT_EQ(stepped.count(), 2);
    EXPECT_EQ(stepped.at(0).at(0).toDouble(), 1.0);
    EXPECT_EQ(stepped.at(1).at(0).toDouble(), -10.0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(fieldOf(&box)->text().isEmpty());
    EXPECT_EQ(box.stepEnabled(), QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);

    box.setMultipleValues(false);
    EXPECT_EQ(box.suffix(), QStringLiteral(" px"));
    EXPECT_TRUE(fieldOf(&box)->text().endsWith(QStringLiteral(" px")));
    EXPECT_EQ(changed.count(), 0);

    // Typing a value in the multiple-values state is an ordinary change.
    box.setMultipleValues(true);
    typeAndCommit(&box, QStringLiteral("7"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 7.0);
}

// Gives access to the protected step state.
class OpenDeltaSpinBox : public DeltaSpinBox {
public:
    using DeltaSpinBox::stepEnabled;
};
class OpenDeltaDoubleSpinBox : public DeltaDoubleSpinBox {
public:
    using DeltaDoubleSpinBox::stepEnabled;
};

} // namespace

TEST(DeltaSpinBox, MultipleValuesReportStepsAndRestoreTheSuffix)
{
    QLocale::setDefault(QLocale::c());
    OpenDeltaSpinBox whole;
    checkMultipleValues(whole, "DeltaSpinBox");
    OpenDeltaDoubleSpinBox real;
    checkMultipleValues(real, "DeltaDoubleSpinBox");
}

TEST(RotationSpinBox, ShowsOneTurnAroundZero)
{
    QLocale::setDefault(QLocale::c());
    RotationSpinBox box;
    const QString deg = QStringLiteral("\u00B0");
    struct {
        int value;
        const char* shown;
    } const shown[] = {{181, "-179"}, {360, "0"}, {-360, "0"}, {180, "180"}, {-180, "180"}, {-90, "-90"}};
    for (const auto& c : shown) {
        box.setValue(c.value);
        EXPECT_EQ(box.text(), QString::fromLatin1(c.shown) + deg) << c.value;
    }
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setValue(0);
    QSignalSpy changed(&box, &QSpinBox::valueChanged);
    typeAndCommit(&box, QStringLiteral("270"));
    EXPECT_EQ(box.value(), -90);
    typeAndCommit(&box, QStringLiteral("-180"));
    EXPECT_EQ(box.value(), 180);
    EXPECT_EQ(changed.count(), 2);
}

TEST(RotationDoubleSpinBox, StoresTypedAnglesInOnePositiveTurn)
{
    QLocale::setDefault(QLocale::c());
    RotationDoubleSpinBox box;
    box.setDecimals(1);
    box.setValue(270);
    EXPECT_EQ(box.text(), QStringLiteral("-90.0\u00B0"));
    box.setValue(-180);
    EXPECT_EQ(box.text(), QStringLiteral("180.0\u00B0"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    typeAndCommit(&box, QStringLiteral("-90"));
    EXPECT_EQ(box.value(), 270.0);
    typeAndCommit(&box, QStringLiteral("-180"));
    EXPECT_EQ(box.value(), 180.0);
}

TEST(LengthSpinBox, ConvertsBetweenDisplayUnitAndMillimetres)
{
    QLocale::setDefault(QLocale::c());
    auto strategy = std::make_shared<Nimbet::DefaultLengthStrategy>(Nimbet::LengthUnit::Centimeters);
    LengthSpinBox box(strategy);
    LengthSpinBox sharing(strategy);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &LengthSpinBox::valueChanged);
    typeAndCommit(box.spinBox(), QStringLiteral("12.3"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 123.0);
    EXPECT_EQ(box.value(), 123.0);

    strategy->setUnit(Nimbet::LengthUnit::Millimeters);
    box.setValue(254);
    sharing.spinBox()->clear();
    EXPECT_EQ(changed.count(), 1);
    strategy->setUnit(Nimbet::LengthUnit::Inches);
    EXPECT_EQ(box.spinBox()->text(), QStringLiteral("10\u2033"));
    EXPECT_EQ(box.value(), 254.0);
    EXPECT_EQ(changed.count(), 1);
    // An empty field stays empty across the change.
    EXPECT_TRUE(sharing.spinBox()->isEmpty());
    EXPECT_EQ(fieldOf(sharing.spinBox())->text(), QStringLiteral("\u2033"));

    // A coarse unit rounds what is shown, never the stored length.
    box.setValue(255);
    strategy->setUnit(Nimbet::LengthUnit::Meters);
    strategy->setUnit(Nimbet::LengthUnit::Inches);
    EXPECT_EQ(box.value(), 255.0);
    EXPECT_EQ(box.spinBox()->maximum(), 39.0); // rounded to the unit's decimals

    strategy->setUnit(Nimbet::LengthUnit::Meters);
    EXPECT_EQ(box.spinBox()->minimum(), 0.0);
    EXPECT_EQ(box.spinBox()->maximum(), 1.0);
    EXPECT_EQ(box.spinBox()->decimals(), 3);
    EXPECT_EQ(box.spinBox()->singleStep(), 0.001);
    EXPECT_EQ(changed.count(), 1);

    // Steps from an empty field are reported in millimetres of the unit's step.
    QSignalSpy stepped(&box, &LengthSpinBox::valueStepped);
    box.spinBox()->setOption(NimbetDoubleSpinBox::StepWhenEmpty, true);
    box.clear();
    box.spinBox()->stepBy(2);
    ASSERT_EQ(stepped.count(), 1);
    EXPECT_EQ(stepped.at(0).at(0).toDouble(), 200.0);
    strategy->setUnit(Nimbet::LengthUnit::Feet);
    box.spinBox()->stepBy(-1);
    EXPECT_EQ(stepped.at(1).at(0).toDouble(), -25.4);
    EXPECT_EQ(box.sizeHint(), box.spinBox()->sizeHint());
}
