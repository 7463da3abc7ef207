#include "widgets/AbstractPropertiesWidget.h"

#include "nimbet_widgets/input/DeltaSpinBox.h"
#include "nimbet_widgets/property/AbstractPropertyWidget.h"
#include "nimbet_widgets/property/DeprecatedPropertyModel.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

AbstractPropertiesWidget::AbstractPropertiesWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

AbstractPropertiesWidget::~AbstractPropertiesWidget()
{
    for (const QMetaObject::Connection& c : m_modelConnections)
        disconnect(c);
}

void AbstractPropertiesWidget::setModel(Deprecated::AbstractPropertyModel* model)
{
    if (model == m_model)
        return;
    if (m_model) {
        for (const QMetaObject::Connection& c : m_modelConnections)
            disconnect(c);
        m_modelConnections.clear();
        const int rows = m_model->propertyCount();
        for (int row = 0; row < rows; ++row) {
            updateValue(row, QVariant());
            updateFlags(row, 0);
        }
    }
    m_model = model;
    if (!model)
        return;
    const int rows = model->propertyCount();
    for (int row = 0; row < rows; ++row) {
        updateValue(row, model->value(row));
        updateFlags(row, int(model->flags(row)));
    }
    m_modelConnections.push_back(connect(model, &Deprecated::AbstractPropertyModel::valueChanged, this,
                                         [this](int row, const QVariant& value) { updateValue(row, value); }));
    m_modelConnections.push_back(connect(model, &Deprecated::AbstractPropertyModel::flagsChanged, this,
                                         [this](int row, Deprecated::AbstractPropertyModel::Flags flags) {
                                             updateFlags(row, int(flags));
                                         }));
}

// The kit's property widgets show values the same way; the panels share their functions.

void AbstractPropertiesWidget::setSpinBoxValue(QSpinBox* editor, const QVariant& value)
{
    AbstractPropertyWidget::setEditorValue(editor, value);
}

void AbstractPropertiesWidget::setSpinBoxValue(DeltaSpinBox* editor, const QVariant& value)
{
    AbstractPropertyWidget::setEditorValue(editor, value);
}

void AbstractPropertiesWidget::setDoubleSpinBoxValue(QDoubleSpinBox* editor, const QVariant& value)
{
    AbstractPropertyWidget::setEditorValue(editor, value);
}

void AbstractPropertiesWidget::setDoubleSpinBoxValue(DeltaDoubleSpinBox* editor, const QVariant& value)
{
    AbstractPropertyWidget::setEditorValue(editor, value);
}

void AbstractPropertiesWidget::setCheckBoxValue(QCheckBox* editor, const QVariant& value)
{
    AbstractPropertyWidget::setEditorValue(editor, value);
}

void AbstractPropertiesWidget::send(int row, const QVariant& value)
{
    if (m_model)
        m_model->setValue(row, value);
}

void AbstractPropertiesWidget::connectLineEdit(QLineEdit* editor, int row, bool immediate)
{
    if (immediate)
        connect(editor, &QLineEdit::textChanged, this, [this, row](const QString& text) { send(row, text); });
    else
        connect(editor, &QLineEdit::editingFinished, this, [this, editor, row] { send(row, editor->text()); });
}

void AbstractPropertiesWidget::connectSpinBox(QSpinBox* editor, int row, bool immediate)
{
    if (immediate)
        connect(editor, &QSpinBox::valueChanged, this, [this, row](int value) { send(row, value); });
    else
        connect(editor, &QSpinBox::editingFinished, this, [this, editor, row] { send(row, editor->value()); });
}

void AbstractPropertiesWidget::connectDoubleSpinBox(QDoubleSpinBox* editor, int row, bool immediate)
{
    if (immediate)
        connect(editor, &QDoubleSpinBox::valueChanged, this, [this, row](double value) { send(row, value); });
    else
        connect(editor, &QDoubleSpinBox::editingFinished, this, [this, editor, row] { send(row, editor->value()); });
}

void AbstractPropertiesWidget::connectCheckBox(QCheckBox* editor, int row)
{
    connect(editor, &QCheckBox::toggled, this, [this, row](bool checked) { send(row, checked); });
}

void AbstractPropertiesWidget::connectComboBox(QComboBox* editor, int row, int role)
{
    connect(editor, &QComboBox::activated, this, [this, editor, row, role](int) { send(row, editor->currentData(role)); });
}
