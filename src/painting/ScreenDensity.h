#pragma once
// Screen density and double-density images. The densities are the primary screen's logical dots
// per inch; each answers 96 when the application asks for 96 dpi (Qt::AA_Use96Dpi) or has no
// screen. Images named "name.png" may have a twin "name@2x.png" for dense screens; the choice of
// twin is made once per process, at first use.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

class QPainter;

// The horizontal and vertical density snapped to a multiple of 96 (96, 192, 288 ...; 1.5 x 96
// rounds up).
int screenDpiX();
int screenDpiY();
// The density rounded to a whole number, not snapped.
int screenDpi();

// The "@2x" twin of the path (folder, base name up to the first dot, "@2x.", the rest) when the
// screen is denser than 1.5 x 96 dpi and the twin exists; the path unchanged otherwise.
QString hiDpiImagePath(const QString& path);
// An icon of every existing file of the list, each with its existing double-density twin.
QIcon hiDpiIcon(const QStringList& paths);
QPixmap hiDpiIconPixmap(const QString& path, int size);
QPixmap hiDpiIconPixmap(const QString& path, int width, int height);
// The pixmap of the path's twin for this screen (the path itself when there is none).
QPixmap hiDpiPixmap(const QString& path);

// The whole pixmap at its natural size, its top-left at the point.
void drawPixmapAt(QPainter* painter, const QPixmap& pixmap, const QPointF& point);
void drawPixmapAt(QPainter* painter, const QPixmap& pixmap, qreal x, qreal y);
// The whole pixmap scaled into the target.
void drawPixmapInRect(QPainter* painter, const QRectF& target, const QPixmap& pixmap);
