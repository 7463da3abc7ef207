#include "nimbet_widgets/display/ChipBarWidget.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

bool ChipBarDelegate::isOverRemoveButton(const ChipOption&, const QPointF&) const { return false; }

DefaultChipBarDelegate* DefaultChipBarDelegate::instance()
{
    static DefaultChipBarDelegate* const shared = new DefaultChipBarDelegate;
    return shared;
}

qreal DefaultChipBarDelegate::chipHeight(const ChipOption& option) const { return option.fontMetrics.height(); }

qreal DefaultChipBarDelegate::chipWidth(const ChipOption& option) const
{
    return option.fontMetrics.horizontalAdvance(option.text);
}

void DefaultChipBarDelegate::paint(QPainter* painter, const ChipOption& option) const
{
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignCenter, option.text);
}

ChipBarWidget::ChipBarWidget(QWidget* parent)
    : QWidget(parent)
{
}

ChipBarWidget::~ChipBarWidget() = default;

void ChipBarWidget::setModel(QAbstractItemModel* model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        const auto relayoutBar = [this] { relayout(); };
        m_connections = {
            connect(model, &QAbstractItemModel::modelReset, this, relayoutBar),
            connect(model, &QAbstractItemModel::rowsInserted, this, relayoutBar),
            connect(model, &QAbstractItemModel::rowsRemoved, this, relayoutBar),
            connect(model, &QAbstractItemModel::columnsRemoved, this, relayoutBar),
            connect(model, &QAbstractItemModel::layoutChanged, this, relayoutBar),
            connect(model, &QAbstractItemModel::dataChanged, this, relayoutBar),
        };
    }
    relayout();
}

void ChipBarWidget::setModelColumn(int column)
{
    if (column == m_modelColumn)
        return;
    m_modelColumn = column;
    relayout();
}

void ChipBarWidget::setDelegate(ChipBarDelegate* delegate)
{
    if (delegate == m_delegate)
        return;
    m_delegate = delegate;
    relayout();
}

ChipBarDelegate* ChipBarWidget::delegate() const
{
    return m_delegate ? m_delegate : DefaultChipBarDelegate::instance();
}

void ChipBarWidget::setHideWhenEmpty(bool hide)
{
    if (hide == m_hideWhenEmpty)
        return;
    m_hideWhenEmpty = hide;
    updateVisibility();
}

void ChipBarWidget::updateVisibility()
{
    const bool hasRows = m_model && m_model->rowCount() != 0;
    const bool visible = !m_hideWhenEmpty || hasRows;
    if (isHidden() == visible)
        setVisible(visible);
}

std::optional<std::pair<int, QRectF>> ChipBarWidget::chipAt(const QPointF& point) const
{
    for (const auto& [row, rect] : m_chips) {
        if (rect.contains(point))
            return std::make_pair(row, rect);
    }
    return std::nullopt;
}

ChipOption ChipBarWidget::optionFor(int row, const QRectF& rect, const QPalette& palette) const
{
    ChipOption option;
    option.rect = rect;
    option.palette = palette;
    option.index = m_model->index(row, m_modelColumn);
    option.text = option.index.data(Qt::DisplayRole).toString();
    const QVariant font = option.index.data(Qt::FontRole);
    option.font = font.canConvert<QFont>() ? font.value<QFont>() : QFont();
    option.fontMetrics = QFontMetricsF(option.font);
    const QVariant decoration = option.index.data(Qt::DecorationRole);
    option.icon = decoration.value<QIcon>();
    if (option.icon.isNull()) {
        const QPixmap pixmap = decoration.value<QPixmap>();
        if (!pixmap.isNull())
            option.icon = QIcon(pixmap);
    }
    option.removable = true;
    return option;
}

void ChipBarWidget::relayout()
{
    m_sizeHintsValid = false;
    layoutChips(width());
    updateVisibility();
    updateGeometry();
    update();
}

void ChipBarWidget::layoutChips(qreal available)
{
    m_chips.clear();
    if (!m_model)
        return;
    m_widestChip = 0;
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    const ChipBarDelegate* look = delegate();
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const ChipOption option = optionFor(row, QRectF(), QPalette());
        const qreal w = look->chipWidth(option);
        const qreal h = look->chipHeight(option);
        if (!(w > 0) || !(h > 0))
            continue;
        if (x + w > available) {
            y += lineHeight;
            x = 0;
            lineHeight = 0;
        }
        m_widestChip = std::max(m_widestChip, w);
        m_chips.emplace(row, QRectF(x, y, w, h));
        x += w;
        lineHeight = std::max(lineHeight, h);
    }
}

QSize ChipBarWidget::sizeForWidth(int available) const
{
    if (minimumWidth() > 0)
        available = std::max(available, minimumWidth());
    if (available < 0)
        available = std::min(int(std::ceil(m_widestChip)), maximumWidth());
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal right = 0;
    for (const auto& [row, rect] : m_chips) {
        if (x + rect.width() > available) {
            y += lineHeight;
            x = 0;
            lineHeight = 0;
        }
        x += rect.width();
        right = std::max(right, x);
        lineHeight = std::max(lineHeight, rect.height());
    }
    const QSize size(int(std::ceil(right)), int(std::ceil(y + lineHeight)));
    return size.expandedTo(minimumSize());
}

void ChipBarWidget::ensureSizeHints() const
{
    if (m_sizeHintsValid)
        return;
    m_cachedSizeHint = sizeForWidth(-1);
    m_cachedMinimumSizeHint =
        QSize(int(m_widestChip), std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), m_cachedSizeHint.height()));
    m_sizeHintsValid = true;
}

QSize ChipBarWidget::sizeHint() const
{
    ensureSizeHints();
    return m_cachedSizeHint;
}

QSize ChipBarWidget::minimumSizeHint() const
{
    ensureSizeHints();
    return m_cachedMinimumSizeHint;
}

int ChipBarWidget::heightForWidth(int width) const { return sizeForWidth(width).height(); }

void ChipBarWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_model)
        return;
    const QPointF position(event->position().toPoint());
    const auto chip = chipAt(position);
    if (!chip)
        return;
    const ChipOption option = optionFor(chip->first, chip->second, palette());
    if (delegate()->isOverRemoveButton(option, position))
        m_model->removeRows(chip->first, 1, QModelIndex());
}

void ChipBarWidget::paintEvent(QPaintEvent*)
{
    if (!m_model)
        return;
    QPainter painter(this);
    const ChipBarDelegate* look = delegate();
    for (const auto& [row, rect] : m_chips) {
        painter.save();
        look->paint(&painter, optionFor(row, rect, palette()));
        painter.restore();
    }
}

void ChipBarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}
