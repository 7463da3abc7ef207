#include "nimbet_widgets/functions/WidgetFunctions.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

namespace {

// Centres rect on area in inclusive coordinates, the halves truncated toward zero.
void centreOn(QRect& rect, const QRect& area)
{
    const int width = rect.right() - rect.left();
    const int height = rect.bottom() - rect.top();
    const int left = (area.left() + area.right()) / 2 - width / 2;
    const int top = (area.top() + area.bottom()) / 2 - height / 2;
    rect.setCoords(left, top, left + width, top + height);
}

} // namespace

void ensureRectOnScreen(QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(rect))
            return;
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        centreOn(rect, primary->availableGeometry());
}

void centreRectOnScreen(QRect& rect, const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (rect.width() > area.width())
        rect.setWidth(area.width());
    if (rect.height() > area.height())
        rect.setHeight(area.height());
    centreOn(rect, area);
}

QColor blendColours(const QColor& a, const QColor& b, double t)
{
    if (a == b || t <= 0)
        return a;
    if (t >= 1)
        return b;
    if (!a.isValid()) {
        QColor result = b;
        if (result.isValid())
            result.setAlphaF(float(t));
        return result;
    }
    if (!b.isValid()) {
        QColor result = a;
        result.setAlphaF(float(1 - t));
        return result;
    }
    const auto mix = [t](float from, float to) { return float(from + (to - from) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

void setLayoutItemAlignment(QLayout* layout, QWidget* widget, Qt::Alignment alignment)
{
    if (!layout || !widget)
        return;
    const int index = layout->indexOf(widget);
    if (index < 0)
        return;
    if (QLayoutItem* item = layout->itemAt(index))
        item->setAlignment(alignment);
}

void loadApplicationFont(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QFontDatabase::addApplicationFontFromData(file.readAll());
}

void setWidgetPointSize(QWidget* widget, qreal pointSize)
{
    if (!widget || pointSize <= 0)
        return;
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    widget->setFont(font);
}

void installSpecialValueTextSelector(QAbstractSpinBox* spinBox)
{
    if (spinBox)
        new SpecialValueTextSelector(spinBox);
}

const QKeySequence& nextTabKeySequence()
{
    static const QKeySequence keys(Qt::CTRL | Qt::Key_Tab);
    return keys;
}

const QKeySequence& previousTabKeySequence()
{
    static const QKeySequence keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab);
    return keys;
}

SpecialValueTextSelector::SpecialValueTextSelector(QAbstractSpinBox* spinBox)
    : QObject(spinBox), m_spinBox(spinBox)
{
    for (QObject* child : spinBox->children()) {
        if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            m_lineEdit = edit;
            edit->installEventFilter(this);
            break;
        }
    }
}

bool SpecialValueTextSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_lineEdit || watched != m_lineEdit || !m_lineEdit->isEnabled())
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    if (m_lineEdit->text() != m_spinBox->specialValueText())
        return false;
    m_lineEdit->selectAll();
    return true;
}
