#include "nimbet_widgets/ScreenGeometry.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace {

QRect availableOf(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QRect centreRectOnScreen(const QRect& rect, const QWidget* widget)
{
    const QRect area = availableOf(widget);
    if (area.isEmpty())
        return rect;
    QRect result(QPoint(0, 0), rect.size().boundedTo(area.size()));
    result.moveCenter(area.center());
    return result;
}

QRect ensureRectOnScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return rect;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return rect;
    QRect moved = rect;
    moved.moveCenter(primary->availableGeometry().center());
    return moved;
}
