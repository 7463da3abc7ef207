// The application's chips: their size from the font, and a close button that answers exactly
// where its icon is drawn.

#include "widgets/BrevixChipBarDelegate.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

ChipOption option(const QString& text, bool removable)
{
    ChipOption o;
    o.text = text;
    o.font = QFont();
    o.fontMetrics = QFontMetricsF(o.font);
    o.removable = removable;
    return o;
}

} // namespace

TEST(BrevixChipBarDelegate, SizesFollowTheFont)
{
    const BrevixChipBarDelegate delegate;
    const ChipOption plain = option(QString(), false);
    const qreal h = plain.fontMetrics.height();
    EXPECT_DOUBLE_EQ(delegate.chipHeight(plain), h + 8);
    EXPECT_DOUBLE_EQ(delegate.chipWidth(plain), h + 8);
    EXPECT_DOUBLE_EQ(delegate.chipWidth(option(QString(), true)), h + 8 + h);
    const ChipOption text = option(QStringLiteral("Colour"), true);
    EXPECT_DOUBLE_EQ(delegate.chipWidth(text), h + 8 + h + text.fontMetrics.horizontalAdvance(text.text));
}

TEST(BrevixChipBarDelegate, CloseHitAreaIsTheDrawnIcon)
{
    const BrevixChipBarDelegate delegate;
    ChipOption o = option(QStringLiteral("Red"), true);
    o.rect = QRectF(10, 20, delegate.chipWidth(o), delegate.chipHeight(o));
    const QRect icon = BrevixChipBarDelegate::closeIconRect(o);
    const qreal h = o.fontMetrics.height();
    EXPECT_EQ(icon.top(), 24);
    EXPECT_EQ(icon.left(), int(o.rect.right() - 4 - h));

    EXPECT_TRUE(delegate.isOverRemoveButton(o, QPointF(icon.left(), icon.top())));
    EXPECT_TRUE(delegate.isOverRemoveButton(o, QPointF(icon.left() + 1, icon.center().y())));
    EXPECT_TRUE(delegate.isOverRemoveButton(o, QPointF(icon.right() + 0.5, icon.bottom() + 0.5)));
    // Beside the icon: to its right (the chip's last pixels), above, below and left of it.
    EXPECT_FALSE(delegate.isOverRemoveButton(o, QPointF(icon.left() + icon.width() + 1, icon.center().y())));
    EXPECT_FALSE(delegate.isOverRemoveButton(o, QPointF(icon.center().x(), icon.top() - 1)));
    EXPECT_FALSE(delegate.isOverRemoveButton(o, QPointF(icon.center().x(), icon.top() + icon.height())));
    EXPECT_FALSE(delegate.isOverRemoveButton(o, QPointF(icon.left() - 1, icon.center().y())));
    o.removable = false;
    EXPECT_FALSE(delegate.isOverRemoveButton(o, QPointF(icon.center())));
}

TEST(BrevixChipBarDelegate, PaintsAPillInTheLinkColour)
{
    const BrevixChipBarDelegate delegate;
    ChipOption o = option(QStringLiteral("Red"), false);
    o.palette.setColor(QPalette::Link, QColor(10, 200, 30));
    o.rect = QRectF(0, 0, delegate.chipWidth(o), delegate.chipHeight(o));
    QImage image(o.rect.size().toSize() + QSize(2, 2), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        delegate.paint(&painter, o);
    }
    EXPECT_EQ(image.pixelColor(5, int(o.rect.height() / 2)), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "outside the rounded end";
}
