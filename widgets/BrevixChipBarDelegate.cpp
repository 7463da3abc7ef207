#include "widgets/BrevixChipBarDelegate.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

// Margin around the pill and spacing inside it.
constexpr qreal Margin = 2;
constexpr qreal Spacing = 2;

qreal lineHeight(const ChipOption& option)
{
    return option.fontMetrics.height();
}

} // namespace

BrevixChipBarDelegate::BrevixChipBarDelegate(QObject* parent)
    : ChipBarDelegate(parent)
{
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_normal.svg"), QSize(), QIcon::Normal, QIcon::Off);
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_down.svg"), QSize(), QIcon::Normal, QIcon::On);
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_hover.svg"), QSize(), QIcon::Active, QIcon::Off);
}

qreal BrevixChipBarDelegate::chipHeight(const ChipOption& option) const
{
    return lineHeight(option) + 2 * (Margin + Spacing);
}

qreal BrevixChipBarDelegate::chipWidth(const ChipOption& option) const
{
    const qreal h = lineHeight(option);
    return 2 * (Margin + h / 2 + Spacing) + option.fontMetrics.horizontalAdvance(option.text)
           + (option.removable ? h : 0);
}

QRect BrevixChipBarDelegate::closeIconRect(const ChipOption& option)
{
    const qreal h = lineHeight(option);
    const int size = int(std::lround(h));
    const QRectF& r = option.rect;
    return QRect(int(r.x() + r.width() - Margin - Spacing - h), int(r.y() + Margin + Spacing), size, size);
}

bool BrevixChipBarDelegate::isOverRemoveButton(const ChipOption& option, const QPointF& position) const
{
    if (!option.removable)
        return false;
    // The drawn icon itself: a click beside it must not remove the chip.
    const QRect icon = closeIconRect(option);
    return position.x() >= icon.left() && position.x() < icon.left() + icon.width() && position.y() >= icon.top()
           && position.y() < icon.top() + icon.height();
}

void BrevixChipBarDelegate::paint(QPainter* painter, const ChipOption& option) const
{
    const qreal h = lineHeight(option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QRectF pill = option.rect.adjusted(Margin, Margin, -Margin, -Margin);
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2, Qt::AbsoluteSize);
    painter->fillPath(path, option.palette.color(QPalette::Link));

    const qreal x = option.rect.x();
    const qreal y = option.rect.y();
    const QRectF textRect(x + Margin + h / 2 + Spacing, y + Margin + Spacing,
                          option.rect.width() - 2 * (Margin + h / 2 + Spacing) - (option.removable ? h : 0),
                          option.rect.height() - 2 * (Margin + Spacing));
    painter->setPen(option.palette.color(QPalette::Window));
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignCenter, option.text);

    if (option.removable) {
        const QRect icon = closeIconRect(option);
        painter->drawPixmap(icon.topLeft(), m_closeIcon.pixmap(icon.size(), QIcon::Normal, QIcon::Off));
    }
    painter->restore();
}
