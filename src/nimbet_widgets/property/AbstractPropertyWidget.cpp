#include "nimbet_widgets/property/AbstractPropertyWidget.h"

#include "nimbet_widgets/input/DeltaSpinBox.h"
#include "nimbet_widgets/input/LengthSpinBox.h"
#include "nimbet_widgets/input/NaturalTimeEditWidget.h"
#include "nimbet_widgets/input/NimbetSlider.h"
#include "nimbet_widgets/input/SegmentedControl.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>

#include <limits>

namespace {

QMetaType durationType()
{
    static const QMetaType type = [] {
        qRegisterMetaType<AbstractPropertyWidget::MillisecondDuration>("MillisecondDuration");
        return QMetaType::fromType<AbstractPropertyWidget::MillisecondDuration>();
    }();
    return type;
}

bool fitsInInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

AbstractPropertyWidget::AbstractPropertyWidget(QWidget* parent) : QWidget(parent) {}

AbstractPropertyWidget::~AbstractPropertyWidget()
{
    if (m_model)
        disconnect(m_model.data(), nullptr, this, nullptr);
}

void AbstractPropertyWidget::modelChanged(AbstractPropertyModel*, AbstractPropertyModel*) {}

void AbstractPropertyWidget::setModel(AbstractPropertyModel* model)
{
    AbstractPropertyModel* previous = m_model.data();
    if (previous == model)
        return;
    if (previous) {
        disconnect(previous, nullptr, this, nullptr);
        const QList<int> ids = previous->propertyIds();
        for (const int id : ids) {
            onValueChanged(id, QVariant());
            onFlagsChanged(id, AbstractPropertyModel::Flags());
        }
    }
    m_model = model;
    if (model) {
        const QList<int> ids = model->propertyIds();
        for (const int id : ids) {
            onValueChanged(id, model->value(id));
            onFlagsChanged(id, model->flags(id));
        }
        connect(model, &AbstractPropertyModel::valueChanged, this,
                [this](int id, const QVariant& value) { onValueChanged(id, value); });
        connect(model, &AbstractPropertyModel::flagsChanged, this,
                [this](int id, AbstractPropertyModel::Flags flags) { onFlagsChanged(id, flags); });
    }
    modelChanged(previous, m_model.data());
}

bool AbstractPropertyWidget::setValue(int propertyId, const QVariant& value)
{
    return m_model ? m_model->setValue(propertyId, value) : false;
}

bool AbstractPropertyWidget::applyDelta(int propertyId, const QVariant& difference)
{
    return m_model ? m_model->applyDelta(propertyId, difference) : false;
}

void AbstractPropertyWidget::refreshValue(int propertyId)
{
    if (m_model)
        onValueChanged(propertyId, m_model->value(propertyId));
}

void AbstractPropertyWidget::refreshFlags(int propertyId)
{
    if (m_model)
        onFlagsChanged(propertyId, m_model->flags(propertyId));
}

void AbstractPropertyWidget::setEditorValue(QSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setValue(value.toInt());
    } else {
        editor->setValue(editor->minimum());
        editor->clear();
    }
}

void AbstractPropertyWidget::setEditorValue(DeltaSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setMultipleValues(false);
        editor->setValue(value.toInt());
    } else {
        editor->setMultipleValues(true);
    }
}

void AbstractPropertyWidget::setEditorValue(QDoubleSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setValue(value.toDouble());
    } else {
        editor->setValue(editor->minimum());
        editor->clear();
    }
}

void AbstractPropertyWidget::setEditorValue(LengthSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid())
        editor->setValue(value.toDouble());
    else
        editor->clear();
}

void AbstractPropertyWidget::setEditorValue(DeltaDoubleSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setMultipleValues(false);
        editor->setValue(double(value.toFloat()));
    } else {
        editor->setMultipleValues(true);
    }
}

void AbstractPropertyWidget::setEditorValue(QAbstractButton* editor, const QVariant& value)
{
    if (!value.isValid() || !editor->isCheckable())
        return;
    const QSignalBlocker blocker(editor);
    editor->setChecked(value.toBool());
}

void AbstractPropertyWidget::setEditorValue(QCheckBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setTristate(false);
        editor->setChecked(value.toBool());
    } else {
        editor->setCheckState(Qt::PartiallyChecked);
    }
}

void AbstractPropertyWidget::setEditorValue(QComboBox* editor, const QVariant& value, int role)
{
    const QSignalBlocker blocker(editor);
    if (!value.isValid()) {
        editor->setCurrentIndex(-1);
        return;
    }
    editor->setCurrentIndex(editor->findData(value, role, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void AbstractPropertyWidget::setEditorValue(SegmentedControl* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    editor->setCurrentIndex(value.isValid() ? editor->findData(value) : -1);
}

void AbstractPropertyWidget::setEditorValue(NaturalTimeEditWidget* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    // Times outside 32 bits cannot be shown; they show no value rather than a wrapped time.
    if (value.isValid()) {
        const QMetaType duration = durationType();
        if (value.metaType() == duration || value.canConvert(duration)) {
            QVariant converted = value;
            if (converted.convert(duration)) {
                const qint64 count = converted.value<MillisecondDuration>().count();
                if (fitsInInt(count)) {
                    editor->setTime(int(count));
                    return;
                }
            }
        } else if (value.canConvert<qlonglong>()) {
            bool ok = false;
            const qlonglong count = value.toLongLong(&ok);
            if (ok && fitsInInt(count)) {
                editor->setTime(int(count));
                return;
            }
        }
    }
    editor->clear();
}

void AbstractPropertyWidget::setEditorValue(NimbetSlider* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setMultipleValues(false);
        editor->setValue(value.toInt());
    } else {
        editor->showMultipleValues();
    }
}

void AbstractPropertyWidget::setEditorValue(QLineEdit* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid())
        editor->setText(value.toString());
    else
        editor->clear();
}

void AbstractPropertyWidget::setEditorValue(QTextEdit* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid())
        editor->setPlainText(value.toString());
    else
        editor->clear();
}
