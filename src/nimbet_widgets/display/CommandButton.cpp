#include "nimbet_widgets/display/CommandButton.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>

#include <cmath>

namespace {
constexpr int TitleLeft = 13;
constexpr int TitleTop = 10;
constexpr int RightMargin = 5;
constexpr int BottomMargin = 11;
constexpr int TextPadding = 17; // left and right of the text together
constexpr int MinimumTitleWidth = 135;
} // namespace

CommandButton::CommandButton(QWidget* parent)
    : QPushButton(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum, QSizePolicy::PushButton);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont CommandButton::titleFont() const
{
    QFont font = this->font();
    font.setWeight(QFont::Bold);
    return font;
}

int CommandButton::titleHeight() const { return QFontMetrics(titleFont()).height() + 10; }

QRect CommandButton::titleRect() const
{
    return QRect(QPoint(TitleLeft, TitleTop), QPoint(width() - RightMargin, height() - 1));
}

QRect CommandButton::descriptionRect() const
{
    return QRect(QPoint(TitleLeft, titleHeight()), QPoint(width() - RightMargin, height() - BottomMargin));
}

int CommandButton::descriptionHeight(int width) const
{
    if (m_description.isEmpty())
        return 0;
    QTextLayout layout(m_description, font());
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width - TextPadding);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

int CommandButton::heightForWidth(int width) const
{
    return std::max(20, titleHeight() + descriptionHeight(width) + 10);
}

QSize CommandButton::sizeHint() const
{
    const int textWidth =
        std::max(QFontMetrics(titleFont()).horizontalAdvance(text()), MinimumTitleWidth) + TextPadding;
    const int width = std::max(QPushButton::sizeHint().width(), textWidth);
    const int height =
        std::max(titleHeight() + descriptionHeight(textWidth) + 10, m_description.isEmpty() ? 41 : 60);
    return QSize(width, height);
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.features |= QStyleOptionButton::CommandLinkButton;

    const QStyle* style = this->style();
    int shiftX = 0;
    int shiftY = 0;
    if (isDown()) {
        shiftX = style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this);
        shiftY = style->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this);
    }
    int textFlags = Qt::TextShowMnemonic;
    if (!style->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        textFlags |= Qt::TextHideMnemonic;

    style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    painter.setFont(titleFont());
    style->drawItemText(&painter, titleRect().translated(shiftX, shiftY), textFlags, option.palette, isEnabled(),
                        text(), QPalette::ButtonText);
    painter.setFont(font());
    style->drawItemText(&painter, descriptionRect().translated(shiftX, shiftY),
                        textFlags | Qt::TextWordWrap | Qt::AlignLeft, option.palette, isEnabled(), m_description,
                        QPalette::ButtonText);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
