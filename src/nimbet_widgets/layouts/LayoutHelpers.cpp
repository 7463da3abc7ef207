#include "nimbet_widgets/layouts/LayoutHelpers.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QWidget>

#include <algorithm>

void clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
            // The nested layout is the item itself: deleting it once is all.
            delete nested;
            continue;
        }
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

namespace {
// The item of a grid cell, or null.
QLayoutItem* cellItem(QGridLayout* grid, int row, int column)
{
    return column < grid->columnCount() ? grid->itemAtPosition(row, column) : nullptr;
}
} // namespace

void alignFormLabelsRight(QGridLayout* grid)
{
    if (!grid)
        return;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem* label = cellItem(grid, row, 0);
        if (!label || label == cellItem(grid, row, 1))
            continue;
        if (auto* widget = qobject_cast<QLabel*>(label->widget()))
            widget->setAlignment(Qt::AlignRight | Qt::AlignCenter); // 134
    }
}

void alignFormFields(QGridLayout* grid)
{
    if (!grid)
        return;
    constexpr Qt::Alignment fieldAlignment = Qt::AlignLeft | Qt::AlignCenter; // 133
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem* field = cellItem(grid, row, 1);
        if (!field || field == cellItem(grid, row, 0))
            continue;
        if (QWidget* widget = field->widget()) {
            if (!(widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag))
                grid->setAlignment(widget, fieldAlignment);
        } else if (QLayout* nested = field->layout()) {
            grid->setAlignment(nested, fieldAlignment);
        }
    }
    grid->setColumnStretch(1, 1);
}

void addFormStretchRow(QGridLayout* grid)
{
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), grid->rowCount(),
                  std::max(0, grid->columnCount() - 1), 1, 1);
}

int alignFormLabels(const std::vector<QGridLayout*>& grids, int startWidth)
{
    int width = startWidth;
    for (QGridLayout* grid : grids) {
        if (!grid)
            continue;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem* label = cellItem(grid, row, 0);
            if (!label || label == cellItem(grid, row, 1))
                continue;
            width = std::max(width, label->minimumSize().width());
            break;
        }
    }
    for (QGridLayout* grid : grids) {
        if (grid)
            grid->setColumnMinimumWidth(0, width);
    }
    return width;
}

void setUniformMargins(QWidget* widget, int margin)
{
    if (widget)
        widget->setContentsMargins(margin, margin, margin, margin);
}

void setUniformMargins(QLayout* layout, int margin)
{
    if (layout)
        layout->setContentsMargins(margin, margin, margin, margin);
}

void removeMargins(QLayout* layout)
{
    setUniformMargins(layout, 0);
}

void retainSizeWhenHidden(QWidget* widget)
{
    if (!widget)
        return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

namespace {
int effectiveMinimum(int minimum, QSizePolicy::Policy policy, int hint, int minimumHint, int maximum)
{
    int result;
    if (minimum > 0)
        result = minimum;
    else if (policy == QSizePolicy::Ignored)
        result = 0;
    else if (policy & QSizePolicy::ShrinkFlag)
        result = minimumHint;
    else
        result = std::max(hint, minimumHint);
    return std::max(0, std::min(result, maximum));
}

int effectiveMaximum(int maximum, QSizePolicy::Policy policy, int hint, int minimumHint, int minimum)
{
    if (maximum == QWIDGETSIZE_MAX && !(policy & QSizePolicy::GrowFlag))
        return std::max({hint, minimumHint, minimum});
    return maximum;
}
} // namespace

QSize effectiveMinimumSize(const QWidget* widget)
{
    if (!widget)
        return {};
    const QSize hint = widget->sizeHint();
    const QSize minimumHint = widget->minimumSizeHint();
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    const QSizePolicy policy = widget->sizePolicy();
    return {effectiveMinimum(minimum.width(), policy.horizontalPolicy(), hint.width(), minimumHint.width(),
                             maximum.width()),
            effectiveMinimum(minimum.height(), policy.verticalPolicy(), hint.height(), minimumHint.height(),
                             maximum.height())};
}

QSize effectiveMaximumSize(const QWidget* widget)
{
    if (!widget)
        return {};
    const QSize hint = widget->sizeHint();
    const QSize minimumHint = widget->minimumSizeHint();
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    const QSizePolicy policy = widget->sizePolicy();
    return {effectiveMaximum(maximum.width(), policy.horizontalPolicy(), hint.width(), minimumHint.width(),
                             minimum.width()),
            effectiveMaximum(maximum.height(), policy.verticalPolicy(), hint.height(), minimumHint.height(),
                             minimum.height())};
}
