// The painting of the application style: frames, indicators, themed arrows, tabs, progress bars,
// tool button labels, splitters, tool bars, group boxes, scroll bars and combo boxes.

#include "widgets/style/BrevixStyle.h"

#include "nimbet_widgets/functions/StyleAnimation.h"
#include "painting/DpiScaled.h"

#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QApplication>
#include <QtWidgets/qdrawutil.h>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>

#include <cmath>

namespace {

// x / 255 in integers, as the colourising is specified.
inline int div255(int x)
{
    return (x + x / 256 + 128) / 256;
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

const QIcon& tabCloseIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        i.addFile(QStringLiteral("vlmr:/theme/images/close_tab_normal.svg"), QSize(), QIcon::Normal, QIcon::Off);
        i.addFile(QStringLiteral("vlmr:/theme/images/close_tab_down.svg"), QSize(), QIcon::Normal, QIcon::On);
        i.addFile(QStringLiteral("vlmr:/theme/images/close_tab_hover.svg"), QSize(), QIcon::Active, QIcon::Off);
        return i;
    }();
    return icon;
}

bool isVertical(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest ||
           shape == QTabBar::TriangularEast;
}

} // namespace

QPixmap BrevixStyle::themedArrow(const QColor& colour, int angle)
{
    const QString path = QStringLiteral("vlmr:/theme/images/brevix_arrow_disabled.png");
    const QString key = QStringLiteral("$brevix-colourised-") + path + QString::number(colour.rgba(), 16) +
                        QString::number(angle);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image(path);
    if (image.isNull())
        return QPixmap();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int ta = colour.alpha(), tr = colour.red(), tg = colour.green(), tb = colour.blue();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = div255(qAlpha(p) * ta);
            // The image is drawn in blue over grey: blue minus red carries the shape.
            const int d = qBlue(p) - qRed(p);
            const int g = qGreen(p);
            const int r2 = qMin((g + div255(tr * d)) & 0xff, a);
            const int g2 = qMin((g + div255(tg * d)) & 0xff, a);
            const int b2 = qMin((g + div255(tb * d)) & 0xff, a);
            line[x] = qRgba(r2, g2, b2, a);
        }
    }
    if (angle != 0)
        image = image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void BrevixStyle::drawThemedArrow(const QStyleOption* option, QPainter* painter, int angle) const
{
    const QRect r = option->rect;
    if (r.width() < 2 || r.height() < 2)
        return;
    const QPixmap pixmap = themedArrow(option->palette.color(QPalette::WindowText), angle);
    if (pixmap.isNull())
        return;
    const int s = qMin(qMin(pixmap.width(), pixmap.height()), qMin(r.width(), r.height()));
    const int longer = qMax(pixmap.width(), pixmap.height());
    const int shorter = qMin(pixmap.width(), pixmap.height());
    const int scaledShort = s * shorter / longer;
    const QSize size = pixmap.width() >= pixmap.height() ? QSize(s, scaledShort) : QSize(scaledShort, s);
    const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    const QRect target(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, pixmap);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void BrevixStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const QPalette& pal = option->palette;
    const QRectF smaller = QRectF(option->rect).adjusted(0, 0, -1, -1);
    const bool keyboardFocus = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    switch (element) {
    case PE_Frame:
        if (widget && (widget->inherits("QComboBoxPrivateContainer") || widget->inherits("ShowMoreComboBoxPopup"))) {
            QStyleOption raised(*option);
            raised.state |= State_Raised;
            drawPrimitive(PE_PanelMenu, &raised, painter, widget);
        } else {
            painter->fillRect(option->rect, pal.color(QPalette::Midlight));
        }
        return;
    case PE_FrameDefaultButton:
    case PE_FrameTabBarBase:
        return;
    case PE_FrameFocusRect:
        if (qstyleoption_cast<const QStyleOptionFocusRect*>(option) && (option->state & State_KeyboardFocusChange)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->translate(0.5, 0.5);
            painter->setPen(withAlpha(pal.color(QPalette::LinkVisited), 80));
            painter->setBrush(withAlpha(pal.color(QPalette::Highlight), 30));
            painter->drawRect(smaller);
            painter->restore();
        }
        return;
    case PE_FrameLineEdit: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(0.5, 0.5);
        const bool focus = option->state & State_HasFocus;
        painter->setPen(focus ? focusColour() : themePalette().color(QPalette::Disabled, QPalette::WindowText));
        painter->setBrush(pal.color(QPalette::Base));
        painter->drawRoundedRect(smaller, 2, 2);
        if (focus) {
            painter->setPen(withAlpha(focusColour(), 40));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(smaller.adjusted(1, 1, -1, -1), 1.7, 1.7);
        }
        painter->setPen(QColor(0, 0, 0, 18));
        const QRect r = option->rect;
        painter->drawLine(QPointF(r.x() + 2, r.y() + 1), QPointF(r.right() - 2, r.y() + 1));
        painter->restore();
        return;
    }
    case PE_FrameMenu:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(0.5, 0.5);
        painter->setPen(pal.color(QPalette::Dark));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(smaller);
        painter->restore();
        return;
    case PE_PanelMenu:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(0.5, 0.5);
        painter->setPen(pal.color(QPalette::Dark));
        painter->setBrush(pal.color(QPalette::Base));
        painter->drawRect(smaller);
        painter->restore();
        return;
    case PE_FrameTabWidget: {
        const QPixmap frame(QStringLiteral("vlmr:/theme/images/brevix_frame_tab_north.png"));
        if (!frame.isNull())
            qDrawBorderPixmap(painter, option->rect, QMargins(66, 2, 66, 6), frame, frame.rect(), QMargins(66, 2, 66, 6));
        return;
    }
    case PE_IndicatorArrowDown:
    case PE_IndicatorSpinDown:
        drawThemedArrow(option, painter, 0);
        return;
    case PE_IndicatorArrowLeft:
        drawThemedArrow(option, painter, 90);
        return;
    case PE_IndicatorArrowRight:
        drawThemedArrow(option, painter, -90);
        return;
    case PE_IndicatorArrowUp:
    case PE_IndicatorSpinUp:
        drawThemedArrow(option, painter, 180);
        return;
    case PE_IndicatorCheckBox:
        if (qstyleoption_cast<const QStyleOptionButton*>(option)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->translate(0.5, 0.5);
            painter->setBrush(pal.color((option->state & State_Sunken) ? QPalette::Button : QPalette::Base));
            painter->setPen(pal.color(keyboardFocus ? QPalette::Shadow : QPalette::Dark));
            painter->drawRect(smaller);
            if (option->state & State_NoChange) {
                painter->setPen(QPen(pal.color(QPalette::Highlight), 1));
                painter->setBrush(pal.color(QPalette::ButtonText));
                painter->drawRect(smaller.adjusted(3, 3, -3, -3));
            } else if (option->state & State_On) {
                const double w = smaller.width(), h = smaller.height();
                const QPointF origin = smaller.topLeft();
                painter->translate(-0.8, 0.5);
                painter->setPen(QPen(pal.color(QPalette::ButtonText), 2));
                painter->setBrush(Qt::NoBrush);
                const QPointF tick[3] = {origin + QPointF(5, h / 2), origin + QPointF(w / 2, h - 3),
                                         origin + QPointF(w - 2.5, 3)};
                painter->drawPolyline(tick, 3);
            }
            painter->restore();
            return;
        }
        break;
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(option->rect).center();
        painter->setBrush(pal.color((option->state & State_Sunken) ? QPalette::Button : QPalette::Base));
        painter->setPen(pal.color(keyboardFocus ? QPalette::Shadow : QPalette::Dark));
        const double outer = dpiScaled(6.5);
        painter->drawEllipse(centre, outer, outer);
        if (option->state & State_On) {
            const double inner = dpiScaled(2.8);
            painter->setPen(pal.color(QPalette::Highlight));
            painter->setBrush(pal.color(QPalette::ButtonText));
            painter->drawEllipse(centre, inner, inner);
        }
        painter->restore();
        return;
    }
    case PE_IndicatorTabClose: {
        const int extent = qMin(pixelMetric(PM_SmallIconSize, option, widget), qMin(option->rect.width(), option->rect.height()));
        QIcon::Mode mode = QIcon::Disabled;
        if ((option->state & State_Enabled) && (option->state & (State_Raised | State_Sunken | State_Selected)))
            mode = (option->state & State_Raised) ? QIcon::Active : QIcon::Normal;
        const QIcon::State state = (option->state & State_Sunken) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = tabCloseIcon().pixmap(QSize(extent, extent), painter->device()->devicePixelRatioF(), mode, state);
        proxy()->drawItemPixmap(painter, option->rect, Qt::AlignCenter, pixmap);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void BrevixStyle::drawTabShape(const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget) const
{
    const QRect r = tab->rect;
    const bool vertical = isVertical(tab->shape);
    painter->save();
    // Every tab is drawn as a north tab in a frame turned to the bar's side.
    QTransform transform;
    switch (tab->shape) {
    case QTabBar::RoundedSouth:
        transform = QTransform(1, 0, 0, -1, r.left(), r.bottom() + 1);
        break;
    case QTabBar::RoundedWest:
        transform = QTransform(0, 1, 1, 0, r.left(), r.top());
        break;
    case QTabBar::RoundedEast:
        transform = QTransform(0, 1, -1, 0, r.right() + 1, r.top());
        break;
    default:
        transform = QTransform::fromTranslate(r.left(), r.top());
        break;
    }
    painter->setTransform(transform, true);
    int width = vertical ? r.height() : r.width();
    const int height = vertical ? r.width() : r.height();
    const bool rightToLeftBar = tab->direction == Qt::RightToLeft && !vertical;
    const bool last = rightToLeftBar ? tab->position == QStyleOptionTab::Beginning : tab->position == QStyleOptionTab::End;
    if (!last && tab->position != QStyleOptionTab::OnlyOneTab)
        width += pixelMetric(PM_TabBarTabOverlap, tab, widget);
    const int strip = pixelMetric(PM_TabIndicatorHeight, tab, widget);
    const QRect body(0, 0, width, height - strip);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPalette& pal = tab->palette;
    if (!(tab->state & State_Selected)) {
        const bool hover = (tab->state & State_Enabled) && (tab->state & State_MouseOver);
        painter->setBrush(pal.color(hover ? QPalette::Midlight : QPalette::Button));
        painter->drawRect(body);
    } else {
        const double half = pixelMetric(PM_TabIndicatorWidth, tab, widget) / 2.0;
        const double centre = body.width() / 2.0;
        const double bottom = body.height();
        const QPointF points[7] = {QPointF(0, 0),
                                   QPointF(body.width(), 0),
                                   QPointF(body.width(), bottom),
                                   QPointF(centre + half, bottom),
                                   QPointF(centre, bottom + strip),
                                   QPointF(centre - half, bottom),
                                   QPointF(0, bottom)};
        painter->setBrush(pal.color(QPalette::Dark));
        painter->drawPolygon(points, 7);
    }
    painter->restore();
}

void BrevixStyle::drawTabLabel(const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget) const
{
    painter->save();
    QStyleOptionTab option(*tab);
    const QRect r = tab->rect;
    if (isVertical(tab->shape)) {
        const bool east = tab->shape == QTabBar::RoundedEast || tab->shape == QTabBar::TriangularEast;
        QTransform turn;
        if (east)
            turn = QTransform(0, 1, -1, 0, r.right() + 1, r.top());
        else
            turn = QTransform(0, -1, 1, 0, r.left(), r.bottom() + 1);
        painter->setTransform(turn, true);
    }
    QRect textRect, iconRect;
    tabLayout(&option, widget, &textRect, &iconRect);
    if (!tab->icon.isNull()) {
        const QIcon::Mode mode = (tab->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        const QIcon::State state = (tab->state & State_Selected) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = tab->icon.pixmap(iconRect.size(), painter->device()->devicePixelRatioF(), mode, state);
        painter->drawPixmap(iconRect.topLeft(), pixmap);
    }
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (!proxy()->styleHint(SH_UnderlineShortcut, tab, widget))
        flags |= Qt::TextHideMnemonic;
    const QPalette::ColorRole role = (tab->state & State_Selected) ? QPalette::Light : QPalette::WindowText;
    proxy()->drawItemText(painter, textRect, flags, tab->palette, tab->state & State_Enabled, tab->text, role);
    painter->restore();
}

void BrevixStyle::drawProgressContents(const QStyleOption* option, QPainter* painter, const QWidget*) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar)
        return;
    const bool vertical = !(bar->state & State_Horizontal);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(0.5, 0.5);
    QRect r = bar->rect;
    if (vertical) {
        painter->translate(r.left() + r.width(), r.top());
        painter->rotate(90);
        r = QRect(0, 0, r.height(), r.width());
    }
    const QRectF track = QRectF(r).adjusted(0, 0, -1, -1);
    const double radius = track.height() / 2.0;
    const QColor dark = bar->palette.color(QPalette::Dark);
    const QColor grey(0xc0, 0xc0, 0xc0);
    QLinearGradient gradient(track.topLeft(), track.bottomLeft());
    gradient.setColorAt(0, dark);
    const double a = dark.valueF(), b = grey.valueF();
    for (double k : {0.2, 0.4, 0.6, 0.8}) {
        QColor c = QColor::fromHsvF(dark.hsvHueF() < 0 ? 0 : dark.hsvHueF(), dark.hsvSaturationF(), a + (b - a) * std::sqrt(k));
        gradient.setColorAt(k * k / 2.0, c);
    }
    gradient.setColorAt(0.5, grey);
    gradient.setColorAt(1, grey);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(track, radius, radius);

    const bool busy = bar->minimum == 0 && bar->maximum == 0;
    QObject* target = bar->styleObject;
    if (busy || bar->progress > bar->minimum) {
        const double length = track.width();
        const double span = qMax<qint64>(qint64(bar->maximum) - bar->minimum, 1);
        const double filled = busy ? length : double(qint64(bar->progress) - bar->minimum) * length / span;
        const bool reversed = vertical || bar->direction == Qt::RightToLeft;
        const bool fromLeft = bar->invertedAppearance == reversed;
        QRectF fill = track;
        fill.setWidth(filled);
        if (!fromLeft)
            fill.moveRight(track.right());
        QPainterPath shape;
        shape.addRoundedRect(track, radius, radius);
        painter->setClipPath(shape);
        const QColor link = themePalette().color(QPalette::Link);
        if (!busy) {
            painter->setClipRect(fill, Qt::IntersectClip);
            painter->fillRect(fill, link);
            if (target)
                stopBusyAnimation(target);
        } else {
            int step = 0;
            if (target) {
                ProgressStyleAnimation* animation = m_animations.value(target).data();
                if (!animation) {
                    animation = new ProgressStyleAnimation(60, target);
                    startBusyAnimation(target, animation);
                } else {
                    step = animation->animationStep() % 22;
                }
            }
            QPen pen(link, 9, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            painter->setPen(pen);
            const double y1 = track.top(), y2 = track.bottom(), t = y2 - y1;
            for (double x = track.left() - t; x < track.right(); x += 22)
                painter->drawLine(QPointF(x + step, y2), QPointF(x + t + step, y1 - 2));
        }
        painter->setClipping(false);
    } else if (target) {
        stopBusyAnimation(target);
    }
    painter->setPen(grey);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(track, radius, radius);
    painter->restore();
}

void BrevixStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    case CE_TabBarTabShape:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            if (tab->shape == QTabBar::TriangularNorth || tab->shape == QTabBar::TriangularSouth ||
                tab->shape == QTabBar::TriangularWest || tab->shape == QTabBar::TriangularEast) {
                // Fusion's base, the common style, draws triangular tabs.
                QCommonStyle::drawControl(element, option, painter, widget);
                return;
            }
            drawTabShape(tab, painter, widget);
            return;
        }
        break;
    case CE_TabBarTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            drawTabLabel(tab, painter, widget);
            return;
        }
        break;
    case CE_ProgressBarGroove:
        return;
    case CE_ProgressBarContents:
        drawProgressContents(option, painter, widget);
        return;
    case CE_ProgressBarLabel:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            painter->save();
            QRect r = bar->rect;
            if (!(bar->state & State_Horizontal)) {
                painter->translate(r.left() + r.width(), r.top());
                painter->rotate(90);
                r = QRect(0, 0, r.height(), r.width());
            }
            painter->setPen(Qt::white);
            painter->drawText(r, Qt::AlignCenter | Qt::AlignAbsolute, bar->text);
            painter->restore();
            return;
        }
        break;
    case CE_ToolButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            if (button->state & (State_Sunken | State_On)) {
                QStyleOptionToolButton copy(*button);
                copy.palette.setColor(QPalette::ButtonText, themePalette().color(QPalette::LinkVisited));
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
        break;
    case CE_Splitter:
        if (option->state & State_Enabled) {
            const bool hover = option->state & State_MouseOver;
            painter->fillRect(option->rect, option->palette.color(hover ? QPalette::Midlight : QPalette::Button));
        }
        return;
    case CE_ToolBar: {
        QProxyStyle::drawControl(element, option, painter, widget);
        const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
        bool top = true;
        if (const auto* toolBar = qobject_cast<const QToolBar*>(widget)) {
            if (const auto* window = qobject_cast<const QMainWindow*>(toolBar->parentWidget()))
                top = window->toolBarArea(const_cast<QToolBar*>(toolBar)) == Qt::TopToolBarArea;
        } else if (bar) {
            top = bar->toolBarArea == Qt::TopToolBarArea || bar->toolBarArea == Qt::NoToolBarArea;
        }
        if (top) {
            painter->save();
            painter->setPen(themePalette().color(QPalette::Button));
            const QRect r = option->rect;
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->restore();
        }
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void BrevixStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo) {
        QProxyStyle::drawComplexControl(CC_ComboBox, option, painter, widget);
        return;
    }
    const QRect rect = combo->rect;
    QString key = cacheKey(QStringLiteral("combobox"), combo, rect.size());
    const bool frameRequested = combo->subControls & SC_ComboBoxFrame;
    if (frameRequested)
        key += QStringLiteral("-raised");
    else if (combo->state & State_On)
        key += QStringLiteral("-sunken");
    if (combo->editable)
        key += QStringLiteral("-editable");
    if (combo->state & State_Enabled)
        key += QStringLiteral("-enabled");
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        const qreal ratio = painter->device()->devicePixelRatioF();
        cached = QPixmap(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
        cached.setDevicePixelRatio(ratio);
        cached.fill(Qt::transparent);
        QPainter p(&cached);
        QStyleOptionComboBox local(*combo);
        local.rect.moveTo(0, 0);
        const QRect arrow = proxy()->subControlRect(CC_ComboBox, &local, SC_ComboBoxArrow, widget);
        const State keep = local.state & (State_Enabled | State_HasFocus | State_KeyboardFocusChange);
        if (local.editable) {
            QStyleOptionFrame frame;
            frame.QStyleOption::operator=(local);
            frame.rect = local.rect;
            frame.state = (local.state & (State_Enabled | State_HasFocus)) | State_KeyboardFocusChange;
            frame.state |= (local.state & State_On) ? State_Sunken : (local.state & State_MouseOver);
            frame.lineWidth = 1;
            proxy()->drawPrimitive(PE_FrameLineEdit, &frame, &p, widget);
            p.save();
            p.setClipRect(arrow.adjusted(0, 0, 1, 0));
            QStyleOptionButton button;
            button.QStyleOption::operator=(local);
            button.rect = QRect(arrow.left() - 6, local.rect.top(), arrow.width() + 6, local.rect.height());
            button.state = keep | ((local.state & State_On) ? State_Sunken : (local.state & State_MouseOver));
            proxy()->drawPrimitive(PE_PanelButtonCommand, &button, &p, widget);
            p.restore();
            QColor separator;
            if (local.state & State_HasFocus && local.state & State_KeyboardFocusChange) {
                separator = local.palette.color(QPalette::Highlight);
            } else {
                const QBrush window = local.palette.window();
                separator = (window.texture().isNull() ? window.color().darker(140) : QColor(0, 0, 0, 160)).lighter(110);
            }
            p.setPen(QPen(separator, 1));
            const int inset = (local.state & State_On) ? 2 : 1;
            const int x = local.direction == Qt::RightToLeft ? arrow.right() - 1 : arrow.left();
            p.drawLine(x, arrow.top() + inset, x, arrow.bottom() - inset);
        } else if (frameRequested) {
            QStyleOptionButton button;
            button.QStyleOption::operator=(local);
            if (local.state & State_On)
                button.state = keep | State_Sunken;
            else
                button.state = keep | (local.state & State_MouseOver);
            proxy()->drawPrimitive(PE_PanelButtonCommand, &button, &p, widget);
        }
        if (local.subControls & SC_ComboBoxArrow) {
            const QPixmap image((local.state & State_Enabled) ? QStringLiteral("vlmr:/theme/images/brevix_arrow.png")
                                                              : QStringLiteral("vlmr:/theme/images/brevix_arrow_disabled.png"));
            if (!image.isNull()) {
                const QPointF centre = QRectF(arrow).center();
                const QRectF target(centre.x() - image.width() / 4.0 + 1, centre.y() - image.height() / 4.0 + 1,
                                    image.width() / 2.0, image.height() / 2.0);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawPixmap(target, image, QRectF(image.rect()));
            }
        }
        p.end();
        QPixmapCache::insert(key, cached);
    }
    painter->drawPixmap(rect.topLeft(), cached);
}

void BrevixStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    switch (control) {
    case CC_GroupBox:
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            painter->save();
            if ((box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty()) {
                const QRect label = proxy()->subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
                int flags = int(box->textAlignment) | Qt::TextShowMnemonic | Qt::AlignLeft;
                if (!proxy()->styleHint(SH_UnderlineShortcut, box, widget))
                    flags |= Qt::TextHideMnemonic;
                painter->setPen(QPen(box->palette.color(QPalette::WindowText), 1));
                painter->drawText(label, flags, box->text);
                if (box->state & State_HasFocus) {
                    QStyleOptionFocusRect focus;
                    focus.QStyleOption::operator=(*box);
                    focus.rect = label.adjusted(-2, -1, 2, 1);
                    proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
                }
            }
            if (box->subControls & SC_GroupBoxCheckBox) {
                QStyleOptionButton check;
                check.QStyleOption::operator=(*box);
                check.rect = proxy()->subControlRect(CC_GroupBox, box, SC_GroupBoxCheckBox, widget);
                proxy()->drawPrimitive(PE_IndicatorCheckBox, &check, painter, widget);
            }
            painter->restore();
            return;
        }
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            painter->save();
            if (bar->subControls & SC_ScrollBarGroove)
                painter->fillRect(proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget),
                                  bar->palette.color(QPalette::Midlight));
            if (bar->subControls & SC_ScrollBarSlider) {
                QRectF slider = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
                const bool horizontal = bar->orientation == Qt::Horizontal;
                slider = horizontal ? slider.adjusted(0, 2, -1, -2) : slider.adjusted(2, 0, -2, -1);
                const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                                    (bar->state & (State_Sunken | State_MouseOver));
                painter->setRenderHint(QPainter::Antialiasing);
                painter->translate(0.5, 0.5);
                painter->setPen(Qt::NoPen);
                painter->setBrush(active ? QColor(0xc0, 0xc0, 0xc0) : bar->palette.color(QPalette::Mid));
                const double radius = (horizontal ? slider.height() : slider.width()) / 2.0;
                painter->drawRoundedRect(slider, radius, radius);
            }
            painter->restore();
            return;
        }
        break;
    case CC_ComboBox:
        painter->save();
        drawComboBox(option, painter, widget);
        painter->restore();
        return;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
