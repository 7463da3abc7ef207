// The property panel base with real editors offscreen: the order of the calls when a model is
// bound, rebound and unbound, the display functions (which never feed back into the model), and
// when the binding functions hand a value to the model.

#include "widgets/AbstractPropertiesWidget.h"

#include "nimbet_widgets/input/DeltaSpinBox.h"
#include "nimbet_widgets/property/DeprecatedPropertyModel.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Three rows: a name (line edit), a count (spin box), a flag (check box).
class RowModel : public Deprecated::AbstractPropertyModel {
public:
    RowModel() { resizeProperties(3); }
    QVariant value(int row) const override { return values.value(row); }
    Flags flags(int row) const override { return Flags(row == 1 ? 0 : 3); }
    bool setValue(int row, const QVariant& value) override
    {
        sets.push_back({row, value});
        return true;
    }
    QVariantList values{QStringLiteral("Front"), 7, true};
    std::vector<std::pair<int, QVariant>> sets;
};

class Panel : public AbstractPropertiesWidget {
public:
    Panel()
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{name, count, flag, ratio, delta, combo})
            layout->addWidget(w);
        connectLineEdit(name, 0, false);
        connectSpinBox(count, 1, true);
        connectCheckBox(flag, 2);
        combo->addItem(QStringLiteral("a"), 10);
        combo->addItem(QStringLiteral("b"), 20);
        connectComboBox(combo, 1, Qt::UserRole);
    }
    void updateValue(int row, const QVariant& value) override
    {
        calls << QStringLiteral("value %1 %2").arg(row).arg(value.isValid() ? value.toString() : QStringLiteral("-"));
        switch (row) {
        case 0: name->setText(value.toString()); break;
        case 1: setSpinBoxValue(count, value); break;
        case 2: setCheckBoxValue(flag, value); break;
        default: break;
        }
    }
    void updateFlags(int row, int flags) override
    {
        calls << QStringLiteral("flags %1 %2").arg(row).arg(flags);
        QWidget* editors[] = {name, count, flag};
        if (row >= 0 && row < 3)
            editors[row]->setEnabled(flags & 1);
    }

    QLineEdit* name = new QLineEdit;
    QSpinBox* count = new QSpinBox;
    QCheckBox* flag = new QCheckBox;
    QDoubleSpinBox* ratio = new QDoubleSpinBox;
    DeltaSpinBox* delta = new DeltaSpinBox;
    QComboBox* combo = new QComboBox;
    QStringList calls;
};

TEST(AbstractPropertiesWidget, BindingRebindingAndUnbindingCallRowByRow)
{
    RowModel first;
    RowModel second;
    second.values = {QStringLiteral("Back"), QVariant(), false};
    Panel panel;
    panel.setModel(&first);
    EXPECT_EQ(panel.calls, (QStringList{"value 0 Front", "flags 0 3", "value 1 7", "flags 1 0", "value 2 true", "flags 2 3"}));
    EXPECT_FALSE(panel.count->isEnabled());

    panel.calls.clear();
    panel.setModel(&first);
    EXPECT_TRUE(panel.calls.isEmpty());

    // Rebinding empties everything of the old model first.
    panel.setModel(&second);
    EXPECT_EQ(panel.calls, (QStringList{"value 0 -", "flags 0 0", "value 1 -", "flags 1 0", "value 2 -", "flags 2 0",
                                        "value 0 Back", "flags 0 3", "value 1 -", "flags 1 0", "value 2 false", "flags 2 3"}));
    EXPECT_TRUE(panel.count->text().isEmpty());

    // Later changes arrive row by row, from the bound model only.
    panel.calls.clear();
    emit first.valueChanged(0, QStringLiteral("ignored"));
    emit second.valueChanged(1, 12);
    emit second.flagsChanged(1, Deprecated::AbstractPropertyModel::Flags(3));
    EXPECT_EQ(panel.calls, (QStringList{"value 1 12", "flags 1 3"}));
    EXPECT_EQ(panel.count->value(), 12);

    panel.calls.clear();
    panel.setModel(nullptr);
    EXPECT_EQ(panel.calls, (QStringList{"value 0 -", "flags 0 0", "value 1 -", "flags 1 0", "value 2 -", "flags 2 0"}));
    EXPECT_FALSE(panel.name->isEnabled());
    // Nothing of the unbound model arrives any more.
    emit second.valueChanged(0, QStringLiteral("late"));
    EXPECT_EQ(panel.calls.size(), 6);
}

TEST(AbstractPropertiesWidget, ShowingValuesNeverReachesTheModel)
{
    RowModel model;
    Panel panel;
    panel.setModel(&model);
    emit model.valueChanged(1, 3);
    emit model.valueChanged(1, QVariant());
    emit model.valueChanged(2, QVariant());
    emit model.valueChanged(2, true);
    EXPECT_TRUE(model.sets.empty());

    // The display functions themselves, on every kind of editor.
    AbstractPropertiesWidget::setCheckBoxValue(panel.flag, QVariant());
    EXPECT_EQ(panel.flag->checkState(), Qt::PartiallyChecked);
    AbstractPropertiesWidget::setCheckBoxValue(panel.flag, true);
    EXPECT_EQ(panel.flag->checkState(), Qt::Checked);
    EXPECT_FALSE(panel.flag->isTristate());
    AbstractPropertiesWidget::setDoubleSpinBoxValue(panel.ratio, 2.5);
    EXPECT_DOUBLE_EQ(panel.ratio->value(), 2.5);
    AbstractPropertiesWidget::setDoubleSpinBoxValue(panel.ratio, QVariant());
    EXPECT_TRUE(panel.ratio->text().isEmpty());
    AbstractPropertiesWidget::setSpinBoxValue(panel.delta, QVariant());
    EXPECT_TRUE(panel.delta->hasMultipleValues());
    AbstractPropertiesWidget::setSpinBoxValue(panel.delta, 4);
    EXPECT_FALSE(panel.delta->hasMultipleValues());
    EXPECT_EQ(panel.delta->value(), 4);
    EXPECT_TRUE(model.sets.empty());
}

TEST(AbstractPropertiesWidget, EditorsHandTheirValuesToTheModel)
{
    RowModel model;
    Panel panel;
    panel.setModel(&model);
    panel.show();
    panel.name->setFocus();
    panel.name->clear();
    QTest::keyClicks(panel.name, QStringLiteral("Stage"));
    // Not per keystroke: once, when editing finishes.
    EXPECT_TRUE(model.sets.empty());
    QTest::keyClick(panel.name, Qt::Key_Return);
    ASSERT_EQ(model.sets.size(), 1u);
    EXPECT_EQ(model.sets[0], std::make_pair(0, QVariant(QStringLiteral("Stage"))));

    model.sets.clear();
    panel.count->setValue(9); // immediate
    panel.flag->setChecked(false);
    panel.combo->setCurrentIndex(1);
    EXPECT_EQ(model.sets.size(), 2u); // a programmatic index change is no activation
    emit panel.combo->activated(1);
    ASSERT_EQ(model.sets.size(), 3u);
    EXPECT_EQ(model.sets[0], std::make_pair(1, QVariant(9)));
    EXPECT_EQ(model.sets[1], std::make_pair(2, QVariant(false)));
    EXPECT_EQ(model.sets[2], std::make_pair(1, QVariant(20)));
}

} // namespace
