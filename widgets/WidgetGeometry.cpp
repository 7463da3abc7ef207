#include "widgets/WidgetGeometry.h"

#include "nimbet_core/VersionedSettings.h"
#include "nimbet_widgets/ScreenGeometry.h"

#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

QString widgetGeometryPrefix(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("Geometry/") : QStringLiteral("Geometry/") + name + u'/';
}

void restoreWidgetGeometry(VersionedSettings& settings, QWidget* widget, const QString& name, const QRect& defaultRect,
                           const QWidget* anchor)
{
    const QString prefix = widgetGeometryPrefix(name);
    QRect rect = defaultRect;
    if (rect.right() < rect.left() || rect.bottom() < rect.top()) {
        QSize size = widget->sizeHint();
        if (size.width() < 0 || size.height() < 0)
            size = QSize(1024, 768);
        const QWidget* screenOf = anchor ? anchor : widget->parentWidget();
        rect = centreRectOnScreen(QRect(QPoint(0, 0), size), screenOf);
    }
    const QPoint position = settings.value(prefix + QStringLiteral("Position"), rect.topLeft()).toPoint();
    const QSize size = settings.value(prefix + QStringLiteral("Size"), rect.size()).toSize();
    const bool maximised = settings.value(prefix + QStringLiteral("Maximised"), false).toBool();
    const QRect placed = ensureRectOnScreen(QRect(position, size));
    widget->move(placed.topLeft());
    widget->resize(placed.size());
    if (const QWidget* parent = widget->parentWidget()) {
        const QWidget* parentWindow = parent->window();
        const QScreen* screen = parentWindow->screen();
        if (screen && !screen->availableGeometry().intersects(widget->geometry())) {
            QRect centred = widget->geometry();
            centred.moveCenter(parentWindow->mapToGlobal(parentWindow->rect().center()));
            widget->move(centred.topLeft());
        }
    }
    if (maximised)
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
}

void saveWidgetGeometry(VersionedSettings& settings, const QWidget* widget, const QString& name)
{
    const QString prefix = widgetGeometryPrefix(name);
    settings.setValue(prefix + QStringLiteral("Position"), widget->pos());
    settings.setValue(prefix + QStringLiteral("Size"), widget->geometry().size());
    settings.setValue(prefix + QStringLiteral("Maximised"), widget->isMaximized());
}
