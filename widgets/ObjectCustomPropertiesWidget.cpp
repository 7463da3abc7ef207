#include "widgets/ObjectCustomPropertiesWidget.h"

#include "widgets/CustomPropertiesPropertyModel.h"

#include "nimbet_widgets/display/ElidedLabel.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>

ObjectCustomPropertiesWidget::ObjectCustomPropertiesWidget(QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    hide();
}

// An editor that loses the focus while the widget goes away finishes its edit: it must no longer
// reach this widget then.
ObjectCustomPropertiesWidget::~ObjectCustomPropertiesWidget()
{
    for (const Row& row : m_rows)
        disconnect(row.editor, nullptr, this, nullptr);
}

void ObjectCustomPropertiesWidget::setModel(CustomPropertiesPropertyModel* model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (!m_model) {
        clearValues();
        return;
    }
    for (const Row& row : m_rows) {
        const QSignalBlocker blocker(row.editor);
        row.editor->setText(m_model->value(row.label->text()));
    }
    connect(m_model, &CustomPropertiesPropertyModel::namesChanged, this, &ObjectCustomPropertiesWidget::rebuildRows);
    connect(m_model, &CustomPropertiesPropertyModel::valueChanged, this, &ObjectCustomPropertiesWidget::updateValue);
}

void ObjectCustomPropertiesWidget::setLabelColumnWidth(int width) { m_grid->setColumnMinimumWidth(0, width); }

void ObjectCustomPropertiesWidget::clearValues()
{
    for (const Row& row : m_rows) {
        const QSignalBlocker blocker(row.editor);
        row.editor->clear();
    }
}

void ObjectCustomPropertiesWidget::focusFirstEditor(Qt::FocusReason reason)
{
    if (!m_rows.empty())
        m_rows.front().editor->setFocus(reason);
}

void ObjectCustomPropertiesWidget::focusLastEditor(Qt::FocusReason reason)
{
    if (!m_rows.empty())
        m_rows.back().editor->setFocus(reason);
}

bool ObjectCustomPropertiesWidget::firstEditorHasFocus() const
{
    return !m_rows.empty() && m_rows.front().editor->hasFocus();
}

bool ObjectCustomPropertiesWidget::lastEditorHasFocus() const
{
    return !m_rows.empty() && m_rows.back().editor->hasFocus();
}

QString ObjectCustomPropertiesWidget::rowName(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].label->text() : QString();
}

QLineEdit* ObjectCustomPropertiesWidget::rowEditor(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].editor : nullptr;
}

ElidedLabel* ObjectCustomPropertiesWidget::rowLabel(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].label : nullptr;
}

void ObjectCustomPropertiesWidget::rebuildRows(const QStringList& names)
{
    for (int i = 0; i < names.size(); ++i) {
        if (std::size_t(i) < m_rows.size()) {
            ElidedLabel* label = m_rows[std::size_t(i)].label;
            if (label->text() != names[i])
                label->setText(names[i]);
            continue;
        }
        auto* label = new ElidedLabel(names[i], this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setElideMode(Qt::ElideMiddle);
        // Long names are shortened rather than widening the panel.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* editor = new QLineEdit(this);
        editor->setObjectName(QStringLiteral("custom.") + names[i]);
        connect(editor, &QLineEdit::editingFinished, this, &ObjectCustomPropertiesWidget::commit);
        m_grid->addWidget(label, i, 0);
        m_grid->addWidget(editor, i, 1);
        m_rows.push_back({label, editor});
    }
    while (m_rows.size() > std::size_t(names.size())) {
        const Row row = m_rows.back();
        m_rows.pop_back();
        m_grid->removeWidget(row.label);
        m_grid->removeWidget(row.editor);
        row.label->hide();
        row.editor->hide();
        row.label->deleteLater();
        row.editor->deleteLater();
    }
    setVisible(!m_rows.empty());
}

const ObjectCustomPropertiesWidget::Row* ObjectCustomPropertiesWidget::rowOfName(const QString& name) const
{
    for (const Row& row : m_rows)
        if (row.label->text() == name)
            return &row;
    return nullptr;
}

void ObjectCustomPropertiesWidget::updateValue(const QString& name, const QString& value)
{
    if (const Row* row = rowOfName(name)) {
        const QSignalBlocker blocker(row->editor);
        row->editor->setText(value);
    }
}

void ObjectCustomPropertiesWidget::commit()
{
    if (!m_model)
        return;
    for (const Row& row : m_rows) {
        if (row.editor == sender()) {
            m_model->setValue(row.label->text(), row.editor->text());
            return;
        }
    }
}
