#include "widgets/RecurrenceMaskEditor.h"

#include "painting/DpiScaled.h"

#include <QtCore/QLocale>
#include <QtCore/QSignalBlocker>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace {
constexpr int CellWidth = 30;
constexpr int CellHeight = 20;
} // namespace

RecurrenceMaskEditor::RecurrenceMaskEditor(QWidget* parent) : QWidget(parent) {}

void RecurrenceMaskEditor::setButtonChecked(int index, bool checked)
{
    if (index < 0 || index >= MaxCells || m_selection.test(std::size_t(index)) == checked)
        return;
    m_selection.set(std::size_t(index), checked);
    update();
    emit buttonStateChanged(index, checked);
}

bool RecurrenceMaskEditor::isButtonChecked(int index) const
{
    return index >= 0 && index < MaxCells && m_selection.test(std::size_t(index));
}

int RecurrenceMaskEditor::rowCount() const
{
    const int columns = std::max(1, columnCount());
    return (buttonCount() + columns - 1) / columns;
}

QSize RecurrenceMaskEditor::cellSize() const
{
    const int gap = dpiScaled(Gap);
    const int columns = std::max(1, columnCount());
    const int rows = std::max(1, rowCount());
    return {(width() + gap - gap * columns) / columns, (height() + gap - gap * rows) / rows};
}

QSize RecurrenceMaskEditor::sizeHint() const
{
    const int gap = dpiScaled(Gap);
    const int columns = columnCount();
    const int rows = rowCount();
    return {(dpiScaled(CellWidth) + gap) * columns - gap, (dpiScaled(CellHeight) + gap) * rows - gap};
}

QSize RecurrenceMaskEditor::minimumSizeHint() const { return sizeHint(); }

int RecurrenceMaskEditor::buttonAt(const QPoint& point) const
{
    const int gap = dpiScaled(Gap);
    const QSize cell = cellSize();
    const int x = point.x();
    const int y = point.y();
    if (x < 0 || y < 0 || cell.width() + gap <= 0 || cell.height() + gap <= 0)
        return -1;
    const int column = x / (cell.width() + gap);
    const int row = y / (cell.height() + gap);
    if (x > column * (cell.width() + gap) + cell.width() || y > row * (cell.height() + gap) + cell.height())
        return -1;
    if (column >= columnCount())
        return -1;
    const int index = row * columnCount() + column;
    return index < buttonCount() ? index : -1;
}

void RecurrenceMaskEditor::toggle(int index)
{
    m_selection.flip(std::size_t(index));
    update();
    emit buttonStateChanged(index, m_selection.test(std::size_t(index)));
}

void RecurrenceMaskEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    m_pressed = buttonAt(QPoint(int(std::round(position.x())), int(std::round(position.y()))));
    m_pressToggled = false;
    if (m_pressed < 0)
        return;
    if (m_minimumChecked > 0 && isButtonChecked(m_pressed)) {
        int selected = 0;
        for (int i = 0; i < buttonCount(); ++i)
            selected += isButtonChecked(i) ? 1 : 0;
        if (selected <= m_minimumChecked)
            return;
    }
    m_pressToggled = true;
    toggle(m_pressed);
}

void RecurrenceMaskEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed < 0)
        return;
    const int pressed = m_pressed;
    m_pressed = -1;
    const QPointF position = event->position();
    if (buttonAt(QPoint(int(std::round(position.x())), int(std::round(position.y())))) == pressed) {
        emit buttonClicked(pressed, isButtonChecked(pressed));
        return;
    }
    if (m_pressToggled)
        toggle(pressed);
}

void RecurrenceMaskEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette& colours = palette();
    const int gap = dpiScaled(Gap);
    const QSize cell = cellSize();
    const int columns = std::max(1, columnCount());
    for (int k = 0; k < buttonCount(); ++k) {
        const QRect rect((k % columns) * (cell.width() + gap), (k / columns) * (cell.height() + gap),
                         cell.width() - 1, cell.height() - 1);
        const bool selected = isButtonChecked(k);
        painter.setPen(QPen(colours.color(group, QPalette::Dark), 1, Qt::SolidLine));
        painter.setBrush(selected ? QBrush(colours.color(group, QPalette::Highlight)) : QBrush(Qt::NoBrush));
        painter.drawRect(rect);
        painter.setPen(colours.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect, Qt::AlignCenter, label(k));
    }
}

quint32 RecurrenceMaskEditor::maskOf(int count) const
{
    quint32 bits = 0;
    for (int i = 0; i < count; ++i)
        if (isButtonChecked(i))
            bits |= quint32(1) << i;
    return bits;
}

void RecurrenceMaskEditor::setMaskOf(int count, quint32 bits)
{
    const QSignalBlocker blocker(this);
    for (int i = 0; i < count; ++i)
        setButtonChecked(i, (bits >> i) & 1u);
}

QString WeekDayMaskEditor::label(int index) const
{
    return QLocale::system().dayName(index + 1, QLocale::ShortFormat).left(1);
}

QString MonthDayMaskEditor::label(int index) const { return QString::number(index + 1); }

QString MonthMaskEditor::label(int index) const
{
    return QLocale::system().monthName(index + 1, QLocale::ShortFormat);
}
