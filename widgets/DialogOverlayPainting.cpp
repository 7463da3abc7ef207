#include "widgets/DialogOverlayPainting.h"

#include "painting/DpiScaled.h"
#include "widgets/AppWidgetImages.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include <QtWidgets/qdrawutil.h>

namespace DialogOverlay {

void paint(QPainter& painter, const QWidget& overlay, const QRect& content, QPalette::ColorRole dimRole)
{
    initialiseAppWidgetImages();
    QColor dim = overlay.palette().color(QPalette::Current, dimRole);
    dim.setAlpha(128);
    painter.fillRect(overlay.rect(), dim);

    static const QString frameName = QStringLiteral("vlmr:/theme/images/brevix_dialog_overlay.png");
    const QPixmap frame(frameName);
    if (frame.isNull())
        return;
    const int outset = dpiScaled(FrameOutset);
    const int border = dpiScaled(FrameBorder);
    const QMargins margins(border, border, border, border);
    qDrawBorderPixmap(&painter, content.adjusted(-outset, -outset, outset, outset), margins, frame, frame.rect(),
                      margins);
}

} // namespace DialogOverlay
