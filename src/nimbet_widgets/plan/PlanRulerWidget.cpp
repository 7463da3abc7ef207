#include "nimbet_widgets/plan/PlanRulerWidget.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

PlanRulerWidget::PlanRulerWidget(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation)
{
    QFont small = font();
    small.setPointSize(7);
    setFont(small);
    const QFontMetrics metrics(small);
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("0000"));
    m_minimumLabelDistance = orientation == Qt::Horizontal ? textWidth : metrics.height();
    m_thickness = std::max(metrics.height(), textWidth) + 2;
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
}

QSize PlanRulerWidget::sizeHint() const
{
    return QSize(m_thickness, m_thickness);
}

void PlanRulerWidget::setRange(double start, double end)
{
    if (start == m_rangeStart && end == m_rangeEnd)
        return;
    m_rangeStart = start;
    m_rangeEnd = end;
    update();
}

void PlanRulerWidget::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void PlanRulerWidget::setFactor(double factor)
{
    if (factor == m_factor)
        return;
    m_factor = factor;
    update();
}

void PlanRulerWidget::setSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    update();
}

void PlanRulerWidget::setSubdivisions(int subdivisions)
{
    if (subdivisions == m_subdivisions)
        return;
    m_subdivisions = subdivisions;
    update();
}

void PlanRulerWidget::setCursorPosition(double position)
{
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    update();
}

QVector<PlanRulerWidget::Label> PlanRulerWidget::labels() const
{
    QVector<Label> result;
    const double p = m_spacing * m_scale;
    // A ruler without a positive step has nothing to count (and would never advance).
    if (!(p > 0) || !std::isfinite(p) || !std::isfinite(m_rangeStart) || !std::isfinite(m_rangeEnd))
        return result;
    double m = std::max(1, m_subdivisions);
    while (qint64(m * p) < m_minimumLabelDistance && m <= 32)
        m *= 2;
    if (qint64(m * p) < m_minimumLabelDistance)
        return result;
    const double labelStep = qint64(p) < m_minimumLabelDistance ? m : 1;
    const double pixelStep = p < m_minimumLabelDistance ? m * p : p;
    const QFontMetrics metrics(font());
    const int fontHeight = metrics.height();
    // Only labels that can reach the widget are made: a zoomed-in plan spans millions of pixels.
    const int length = m_orientation == Qt::Horizontal ? width() : height();
    const double skipped = std::max(0.0, std::floor((-pixelStep - m_rangeStart) / pixelStep));
    const double end = std::min(m_rangeEnd + p - 1, length + pixelStep);
    double index = skipped * labelStep;
    for (double position = m_rangeStart + skipped * pixelStep; position < end; position += pixelStep, index += labelStep) {
        const QString text = QString::number(index * m_spacing * m_factor, 'g', 6);
        QRect rect;
        if (m_orientation == Qt::Horizontal) {
            const int textWidth = metrics.horizontalAdvance(text);
            rect = QRect(int(position - textWidth / 2), 0, textWidth, height() - 2);
        } else {
            rect = QRect(0, int(position - fontHeight / 2), width() - 2, fontHeight);
        }
        result.append({rect, text});
    }
    return result;
}

QRect PlanRulerWidget::pointerBox() const
{
    if (m_cursorPosition == NoCursor)
        return {};
    const QFontMetrics metrics(font());
    const int a = metrics.horizontalAdvance(QStringLiteral("0000"));
    const int f = metrics.height();
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int box = horizontal ? a + 4 : f + 4;
    const int length = horizontal ? width() : height();
    const double centre = m_cursorPosition * m_scale + m_rangeStart;
    int start;
    if (centre < box / 2.0)
        start = 0;
    else
        start = std::min(int(centre - box / 2.0), length - box);
    start = std::max(0, start);
    if (horizontal) {
        const int y = height() - f - 4;
        return QRect(QPoint(start, y), QPoint(start + a + 2, y + f + 2));
    }
    return QRect(QPoint(0, start), QPoint(width() - 2, start + f + 2));
}

void PlanRulerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Current, QPalette::Button));
    painter.setPen(palette().color(QPalette::Current, QPalette::WindowText));
    const Qt::Alignment alignment = m_orientation == Qt::Horizontal ? (Qt::AlignHCenter | Qt::AlignBottom)
                                                                    : (Qt::AlignRight | Qt::AlignVCenter);
    const QVector<Label> all = labels();
    for (const Label& label : all)
        painter.drawText(label.rect, int(alignment), label.text);
    const QRect box = pointerBox();
    if (box.isValid()) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, QString::number(qint64(m_cursorPosition * m_factor)));
    }
}
