#include "nimbet_widgets/colour/ColourButton.h"

#include "painting/CheckerBrush.h"
#include "painting/DpiScaled.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

ColourButton::ColourButton(QWidget* parent)
    : TranslatableWidget<QPushButton, Ui::NoForm>(parent)
{
    RGBData::registerMetaTypes();
    retranslate();
    update();
}

QString ColourButton::colourToolTip(const char* context, const RGBData& colour)
{
    const QColor c = colour.toColor();
    const bool valid = c.isValid();
    return QCoreApplication::translate(context, "rgb(%1,%2,%3)")
        .arg(valid ? c.red() : 0)
        .arg(valid ? c.green() : 0)
        .arg(valid ? c.blue() : 0);
}

void ColourButton::retranslate()
{
    setToolTip(colourToolTip("ColourButton", m_colour));
}

void ColourButton::setColour(const RGBData& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    retranslate();
    update();
}

void ColourButton::setBorderWidth(int width)
{
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    update();
}

void ColourButton::nextCheckState()
{
    emit clicked(m_colour);
    QPushButton::nextCheckState();
}

void ColourButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!m_colour.isComplete())
        return;
    QPainter painter(this);
    const int b = dpiScaled(m_borderWidth);
    const QRect patch(b, b, width() - 2 * b, height() - 2 * b);
    if (m_colour.alpha != 255)
        painter.fillRect(patch, CheckerBrush(10));
    painter.fillRect(patch, m_colour.toColor());
}
