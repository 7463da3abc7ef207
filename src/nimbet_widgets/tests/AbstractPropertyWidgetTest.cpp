#include "nimbet_widgets/input/DeltaSpinBox.h"
#include "nimbet_widgets/input/LengthSpinBox.h"
#include "nimbet_widgets/input/NaturalTimeEditWidget.h"
#include "nimbet_widgets/input/NimbetSlider.h"
#include "nimbet_widgets/input/SegmentedControl.h"
#include "nimbet_widgets/property/AbstractPropertyWidget.h"

#include <QtCore/QLocale>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

class MapModel : public AbstractPropertyModel {
public:
    std::map<int, QVariant> values;
    QVariant value(int id) const override
    {
        const auto it = values.find(id);
        return it == values.end() ? QVariant() : it->second;
    }
    bool setValue(int id, const QVariant& v) override
    {
        values[id] = v;
        emit valueChanged(id, v);
        return true;
    }
    Flags flags(int id) const override { return id == 2 ? Flags(Editable) : Flags(Editable | Enabled); }
    QList<int> propertyIds() const override
    {
        QList<int> ids;
        for (const auto& entry : values)
            ids.append(entry.first);
        return ids;
    }
};

struct Call {
    int id;
    QVariant value;
    int flags;
    bool isValue;
};

class RecordingWidget : public AbstractPropertyWidget {
public:
    std::vector<Call> calls;
    std::vector<std::pair<AbstractPropertyModel*, AbstractPropertyModel*>> changes;

protected:
    void onValueChanged(int id, const QVariant& value) override { calls.push_back({id, value, 0, true}); }
    void onFlagsChanged(int id, AbstractPropertyModel::Flags flags) override
    {
        calls.push_back({id, {}, int(flags), false});
    }
    void modelChanged(AbstractPropertyModel* previous, AbstractPropertyModel* current) override
    {
        changes.emplace_back(previous, current);
    }
};

} // namespace

TEST(AbstractPropertyWidget, BindsUnbindsAndForwards)
{
    MapModel model;
    model.values = {{1, 10}, {2, QStringLiteral("x")}};
    RecordingWidget widget;
    widget.setModel(&model);
    ASSERT_EQ(widget.calls.size(), 4u);
    EXPECT_EQ(widget.calls[0].value.toInt(), 10);
    EXPECT_EQ(widget.calls[1].flags, 3);
    EXPECT_EQ(widget.calls[3].flags, 1);
    ASSERT_EQ(widget.changes.size(), 1u);
    EXPECT_EQ(widget.changes[0].first, nullptr);

    // The same model again: no new connections, no modelChanged.
    widget.setModel(&model);
    EXPECT_EQ(widget.changes.size(), 1u);
    widget.calls.clear();
    EXPECT_TRUE(widget.setValue(1, 11));
    ASSERT_EQ(widget.calls.size(), 1u);
    EXPECT_EQ(widget.calls[0].value.toInt(), 11);

    widget.calls.clear();
    widget.setModel(nullptr);
    ASSERT_EQ(widget.calls.size(), 4u);
    for (const Call& call : widget.calls) {
        if (call.isValue)
            EXPECT_FALSE(call.value.isValid());
        else
            EXPECT_EQ(call.flags, 0);
    }
    ASSERT_EQ(widget.changes.size(), 2u);
    EXPECT_EQ(widget.changes[1].first, &model);
    EXPECT_EQ(widget.changes[1].second, nullptr);
    widget.calls.clear();
    model.setValue(1, 12);
    EXPECT_TRUE(widget.calls.empty());
    EXPECT_FALSE(widget.setValue(1, 5));
    EXPECT_FALSE(widget.applyDelta(1, 5));

    // A model destroyed while bound simply stops.
    {
        MapModel shortLived;
        widget.setModel(&shortLived);
    }
    EXPECT_EQ(widget.model(), nullptr);
    EXPECT_FALSE(widget.setValue(1, 5));
    widget.refreshValue(1);
    const size_t changes = widget.changes.size();
    widget.setModel(nullptr);
    EXPECT_EQ(widget.changes.size(), changes);

    // An empty model connects but calls nothing until it emits.
    MapModel empty;
    widget.calls.clear();
    widget.setModel(&empty);
    EXPECT_TRUE(widget.calls.empty());
    empty.setValue(7, 1);
    EXPECT_EQ(widget.calls.size(), 1u);
}

TEST(AbstractPropertyWidget, SetEditorValueNeverMakesAnEditorEmit)
{
    QLocale::setDefault(QLocale::c());
    int emitted = 0;
    const auto count = [&emitted] { ++emitted; };

    QSpinBox spin;
    spin.setRange(-5, 50);
    QObject::connect(&spin, &QSpinBox::valueChanged, count);
    AbstractPropertyWidget::setEditorValue(&spin, 7);
    EXPECT_EQ(spin.value(), 7);
    AbstractPropertyWidget::setEditorValue(&spin, QVariant());
    EXPECT_EQ(spin.value(), -5);
    EXPECT_TRUE(spin.text().isEmpty());

    DeltaSpinBox delta;
    delta.setSuffix(QStringLiteral(" u"));
    QObject::connect(&delta, &QSpinBox::valueChanged, count);
    AbstractPropertyWidget::setEditorValue(&delta, QVariant());
    EXPECT_TRUE(delta.hasMultipleValues());
    EXPECT_TRUE(delta.text().isEmpty());
    AbstractPropertyWidget::setEditorValue(&delta, 3);
    EXPECT_FALSE(delta.hasMultipleValues());
    EXPECT_EQ(delta.text(), QStringLiteral("3 u"));

    DeltaDoubleSpinBox deltaReal;
    QObject::connect(&deltaReal, &QDoubleSpinBox::valueChanged, count);
    AbstractPropertyWidget::setEditorValue(&deltaReal, 1.25);
    EXPECT_EQ(deltaReal.value(), 1.25);

    LengthSpinBox length(std::make_shared<Nimbet::DefaultLengthStrategy>(Nimbet::LengthUnit::Centimeters));
    QObject::connect(&length, &LengthSpinBox::valueChanged, count);
    AbstractPropertyWidget::setEditorValue(&length, 125.0);
    EXPECT_EQ(length.spinBox()->value(), 12.5);
    AbstractPropertyWidget::setEditorValue(&length, QVariant());
    EXPECT_TRUE(length.spinBox()->isEmpty());

    QPushButton plain;
    QObject::connect(&plain, &QPushButton::toggled, count);
    AbstractPropertyWidget::setEditorValue(static_cast<QAbstractButton*>(&plain), true);
    EXPECT_FALSE(plain.isChecked());
    QPushButton toggle;
    toggle.setCheckable(true);
    QObject::connect(&toggle, &QPushButton::toggled, count);
    AbstractPropertyWidget::setEditorValue(static_cast<QAbstractButton*>(&toggle), true);
    EXPECT_TRUE(toggle.isChecked());

    QCheckBox check;
    QObject::connect(&check, &QCheckBox::stateChanged, count);
    AbstractPropertyWidget::setEditorValue(&check, QVariant());
    EXPECT_EQ(check.checkState(), Qt::PartiallyChecked);
    AbstractPropertyWidget::setEditorValue(&check, true);
    EXPECT_EQ(check.checkState(), Qt::Checked);
    EXPECT_FALSE(check.isTristate());

    QComboBox combo;
    combo.addItem(QStringLiteral("a"), QStringLiteral("A"));
    combo.addItem(QStringLiteral("b"), QStringLiteral("B"));
    QObject::connect(&combo, &QComboBox::currentIndexChanged, count);
    AbstractPropertyWidget::setEditorValue(&combo, QStringLiteral("B"), Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), 1);
    AbstractPropertyWidget::setEditorValue(&combo, QStringLiteral("b"), Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), -1);

    SegmentedControl segments;
    segments.addSegment(QStringLiteral("x"), 10);
    segments.addSegment(QStringLiteral("y"), 20);
    QObject::connect(&segments, &SegmentedControl::currentIndexChanged, count);
    AbstractPropertyWidget::setEditorValue(&segments, 20);
    EXPECT_EQ(segments.currentIndex(), 1);
    AbstractPropertyWidget::setEditorValue(&segments, QVariant());
    EXPECT_EQ(segments.currentIndex(), -1);

    NaturalTimeEditWidget time;
    QObject::connect(&time, &NaturalTimeEditWidget::timeChanged, count);
    QObject::connect(&time, &QLineEdit::textChanged, count);
    AbstractPropertyWidget::setEditorValue(&time, QVariant::fromValue(std::chrono::milliseconds(90000)));
    EXPECT_EQ(time.time(), 90000);
    AbstractPropertyWidget::setEditorValue(&time, 5000);
    EXPECT_EQ(time.time(), 5000);
    // A duration beyond 32 bits shows no value rather than a wrapped time.
    AbstractPropertyWidget::setEditorValue(&time, QVariant::fromValue(std::chrono::milliseconds(4294967296LL + 5000)));
    EXPECT_FALSE(time.hasTime());
    EXPECT_TRUE(time.text().isEmpty());
    AbstractPropertyWidget::setEditorValue(&time, QVariant::fromValue(qint64(-4294967296LL)));
    EXPECT_FALSE(time.hasTime());
    AbstractPropertyWidget::setEditorValue(&time, QVariant::fromValue(QStringLiteral("abc")));
    EXPECT_FALSE(time.hasTime());

    NimbetSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    QObject::connect(&slider, &QSlider::valueChanged, count);
    AbstractPropertyWidget::setEditorValue(&slider, QVariant());
    EXPECT_TRUE(slider.hasMultipleValues());
    AbstractPropertyWidget::setEditorValue(&slider, 40);
    EXPECT_EQ(slider.value(), 40);
    EXPECT_FALSE(slider.hasMultipleValues());

    QLineEdit line;
    QObject::connect(&line, &QLineEdit::textChanged, count);
    AbstractPropertyWidget::setEditorValue(&line, 12);
    EXPECT_EQ(line.text(), QStringLiteral("12"));
    QTextEdit text;
    QObject::connect(&text, &QTextEdit::textChanged, count);
    AbstractPropertyWidget::setEditorValue(&text, QStringLiteral("hello"));
    EXPECT_EQ(text.toPlainText(), QStringLiteral("hello"));
    AbstractPropertyWidget::setEditorValue(&text, QVariant());
    EXPECT_TRUE(text.toPlainText().isEmpty());

    EXPECT_EQ(emitted, 0);
}

TEST(AbstractPropertyWidget, SignalBlockingReturnsToItsPreviousState)
{
    QLineEdit line;
    line.blockSignals(true);
    AbstractPropertyWidget::setEditorValue(&line, QStringLiteral("a"));
    EXPECT_TRUE(line.signalsBlocked());
    line.blockSignals(false);
    AbstractPropertyWidget::setEditorValue(&line, QStringLiteral("b"));
    EXPECT_FALSE(line.signalsBlocked());

    // An exception leaving an editor's setter unblocks its signals again.
    class ThrowingSpinBox : public QSpinBox {
    public:
        bool armed = false;

    protected:
        QString textFromValue(int value) const override
        {
            if (armed)
                throw std::runtime_error("no text");
            return QSpinBox::textFromValue(value);
        }
    };
    ThrowingSpinBox spin;
    spin.setRange(0, 10);
    spin.armed = true;
    EXPECT_THROW(AbstractPropertyWidget::setEditorValue(static_cast<QSpinBox*>(&spin), 3), std::runtime_error);
    spin.armed = false;
    EXPECT_FALSE(spin.signalsBlocked());
}
