#include "nimbet_widgets/views/DecoratedDelegate.h"

#include "painting/DpiScaled.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdlib>

namespace DecoratedDelegate {

bool Decoration::clicked(QMouseEvent*, const QModelIndex&) { return false; }

HoverIcon::HoverIcon(const QIcon& icon, const QSize& size)
    : pixmap(icon.pixmap(size, QIcon::Normal, QIcon::Off))
{
    width = size.width();
    height = size.height();
}

void HoverIcon::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&)
{
    if (option.state & QStyle::State_MouseOver)
        painter->drawPixmap(0, 0, pixmap);
}

namespace {

const QStyle* styleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

int widthOf(const Decorations& decorations, int spacing)
{
    if (decorations.empty())
        return 0;
    int width = int(decorations.size() + 1) * spacing;
    for (const auto& decoration : decorations)
        width += decoration->width;
    return width;
}

} // namespace

Delegate::Delegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_spacing(int(dpiScaled(2.0)))
    , m_margin(int(dpiScaled(2.0)))
{
}

Delegate::~Delegate()
{
    m_rightDecorations.clear();
    m_leftDecorations.clear();
}

void Delegate::setLeftDecorations(Decorations decorations)
{
    m_leftDecorations = std::move(decorations);
    updateMetrics();
}

void Delegate::setRightDecorations(Decorations decorations)
{
    m_rightDecorations = std::move(decorations);
    updateMetrics();
}

void Delegate::setLeftDecoration(std::unique_ptr<Decoration> decoration)
{
    Decorations decorations;
    decorations.push_back(std::move(decoration));
    setLeftDecorations(std::move(decorations));
}

void Delegate::setRightDecoration(std::unique_ptr<Decoration> decoration)
{
    Decorations decorations;
    decorations.push_back(std::move(decoration));
    setRightDecorations(std::move(decorations));
}

void Delegate::setSpacing(int spacing, int margin)
{
    m_spacing = spacing;
    m_margin = margin;
    updateMetrics();
}

void Delegate::updateMetrics()
{
    m_leftWidth = widthOf(m_leftDecorations, m_spacing);
    m_rightWidth = widthOf(m_rightDecorations, m_spacing);
    int tallest = 0;
    for (const Decorations* side : {&m_leftDecorations, &m_rightDecorations})
        for (const auto& decoration : *side)
            tallest = std::max(tallest, decoration->height);
    m_minimumHeight = tallest + 2 * m_margin;
}

QSize Delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(std::max(size.width(), 0));
    size.setHeight(std::max(size.height(), m_minimumHeight));
    return size;
}

void Delegate::drawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
}

void Delegate::paintDecorations(QPainter* painter, const Decorations& decorations, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    for (const auto& decoration : decorations) {
        const int yOffset = (option.rect.height() - decoration->height) / 2;
        painter->translate(m_spacing, yOffset);
        decoration->paint(painter, option, index);
        painter->translate(decoration->width, -yOffset);
    }
}

void Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    if (m_leftDecorations.empty() && m_rightDecorations.empty()) {
        drawItem(painter, row, index);
        return;
    }
    // Background and selection cover the whole row, decorations included.
    styleOf(row)->proxy()->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, row.widget);
    QStyleOptionViewItem content(row);
    content.rect.adjust(m_leftWidth, 0, -m_rightWidth, 0);
    drawItem(painter, content, index);

    const QTransform saved = painter->transform();
    painter->translate(row.rect.topLeft());
    paintDecorations(painter, m_leftDecorations, row, index);
    painter->translate(row.rect.width() - m_leftWidth - m_rightWidth + (m_leftDecorations.empty() ? 0 : m_spacing),
                       0);
    paintDecorations(painter, m_rightDecorations, row, index);
    painter->setTransform(saved);
}

Decoration* Delegate::hit(const Decorations& decorations, int edge, int dx, int dy) const
{
    for (const auto& decoration : decorations) {
        if (dx <= edge)
            return nullptr;
        edge += decoration->width;
        if (dx <= edge && dy <= decoration->height / 2)
            return decoration.get();
        edge += m_spacing;
    }
    return nullptr;
}

bool Delegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                           const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->position().toPoint();
    const int dx = position.x() - option.rect.left();
    const int dy = std::abs(position.y() - (option.rect.top() + option.rect.bottom()) / 2);
    Decoration* decoration = dx < m_leftWidth
                                 ? hit(m_leftDecorations, m_spacing, dx, dy)
                                 : hit(m_rightDecorations, option.rect.width() - m_rightWidth + m_spacing, dx, dy);
    return decoration ? decoration->clicked(mouse, index) : false;
}

} // namespace DecoratedDelegate
