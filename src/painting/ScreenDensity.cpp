#include "painting/ScreenDensity.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <cmath>

namespace {

// The primary screen's logical density along x, along y, or their mean; 96 when there is none.
enum class Axis { X, Y, Mean };

double logicalDpi(Axis axis)
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    switch (axis) {
    case Axis::X: return screen->logicalDotsPerInchX();
    case Axis::Y: return screen->logicalDotsPerInchY();
    case Axis::Mean: break;
    }
    return screen->logicalDotsPerInch();
}

int snappedTo96(double dpi)
{
    return int(std::round(dpi / 96.0)) * 96;
}

// Decided once: a process does not move to a screen of another density mid-run.
bool useDoubleDensity()
{
    static const bool dense = screenDpi() / 96.0 > 1.5;
    return dense;
}

// "folder/base@2x.suffix" of "folder/base.suffix", the base ending at the first dot.
QString twinPath(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.completeSuffix();
    return info.path() + u'/' + info.baseName() + QStringLiteral("@2x.") + suffix;
}

} // namespace

int screenDpiX()
{
    return snappedTo96(logicalDpi(Axis::X));
}

int screenDpiY()
{
    return snappedTo96(logicalDpi(Axis::Y));
}

int screenDpi()
{
    return int(std::round(logicalDpi(Axis::Mean)));
}

QString hiDpiImagePath(const QString& path)
{
    if (!useDoubleDensity())
        return path;
    const QString twin = twinPath(path);
    return QFileInfo::exists(twin) ? twin : path;
}

QIcon hiDpiIcon(const QStringList& paths)
{
    QIcon icon;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
        const QString twin = hiDpiImagePath(path);
        if (twin != path)
            icon.addFile(twin, QSize(), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

QPixmap hiDpiIconPixmap(const QString& path, int size)
{
    return hiDpiIconPixmap(path, size, size);
}

QPixmap hiDpiIconPixmap(const QString& path, int width, int height)
{
    return hiDpiIcon({path}).pixmap(QSize(width, height), QIcon::Normal, QIcon::Off);
}

QPixmap hiDpiPixmap(const QString& path)
{
    return QPixmap(hiDpiImagePath(path));
}

void drawPixmapAt(QPainter* painter, const QPixmap& pixmap, const QPointF& point)
{
    painter->drawPixmap(QRectF(point, QSizeF(pixmap.size())), pixmap, QRectF(pixmap.rect()));
}

void drawPixmapAt(QPainter* painter, const QPixmap& pixmap, qreal x, qreal y)
{
    drawPixmapAt(painter, pixmap, QPointF(x, y));
}

void drawPixmapInRect(QPainter* painter, const QRectF& target, const QPixmap& pixmap)
{
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
