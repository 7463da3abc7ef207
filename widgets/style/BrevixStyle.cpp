#include "widgets/style/BrevixStyle.h"

#include "nimbet_widgets/functions/StyleAnimation.h"
#include "nimbet_widgets/functions/WidgetFunctions.h"
#include "painting/DpiScaled.h"

#include <QtCore/QtMath>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>

QFont BrevixStyle::titleFont;
QFont BrevixStyle::headingFont;
QFont BrevixStyle::subheadingFont;
QFont BrevixStyle::largeFont;
QFont BrevixStyle::normalFont;
QFont BrevixStyle::smallFont;
QFont BrevixStyle::monospaceFont;
QPalette BrevixStyle::secondaryTextPalette;

static void initThemeResources()
{
    Q_INIT_RESOURCE(brevix_theme);
}

namespace {

QFont sized(const QFont& base, int points)
{
    QFont font = base;
    font.setPointSize(points);
    return font;
}

QFont makeMonospaceFont()
{
    QFont font(QStringLiteral("Menlo"));
    font.setStyleHint(QFont::Monospace);
    if (!QFontInfo(font).fixedPitch()) {
        // Menlo belongs to another platform; the system's own fixed-pitch family stands in.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::Monospace);
        if (!QFontInfo(font).fixedPitch()) {
            for (const QString& family : QFontDatabase::families()) {
                if (QFontDatabase::isFixedPitch(family)) {
                    font = QFont(family);
                    break;
                }
            }
        }
    }
    font.setPointSize(11);
    return font;
}

int truncated(double value)
{
    return int(value);
}

} // namespace

BrevixStyle::BrevixStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    initThemeResources();
    readThemePalette(m_palette.palette());

    const QFont application = QApplication::font();
    titleFont = sized(application, 19);
    headingFont = sized(application, 16);
    subheadingFont = sized(application, 15);
    largeFont = sized(application, 12);
    normalFont = sized(application, 11);
    smallFont = sized(application, 9);
    monospaceFont = makeMonospaceFont();

    QPalette secondary;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor colour = group == QPalette::Disabled ? QColor(0x78, 0x78, 0x78) : QColor(0x99, 0x99, 0x99);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            secondary.setBrush(group, role, QBrush(colour));
    }
    secondaryTextPalette = secondary;

    const QString arrow = QStringLiteral("vlmr:/theme/images/brevix_arrow.png");
    m_leftArrow = QIcon(rotatedPixmap(arrow, 90));
    m_rightArrow = QIcon(rotatedPixmap(arrow, -90));
}

BrevixStyle::~BrevixStyle()
{
    for (const QPointer<ProgressStyleAnimation>& animation : std::as_const(m_animations)) {
        if (animation) {
            animation->stop();
            delete animation.data();
        }
    }
}

QPalette BrevixStyle::standardPalette() const
{
    return m_palette.palette();
}

int BrevixStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_DefaultFrameWidth:
        return 1;
    case PM_ScrollBarExtent:
        return truncated(dpiScaled(14.0));
    case PM_ScrollBarSliderMin:
        return truncated(dpiScaled(10.0));
    case PM_TabBarTabOverlap:
        return -2;
    case PM_TabBarTabHSpace:
        return 12;
    case PM_TabBarTabVSpace:
        return 17;
    case PM_TabBarBaseHeight:
        return 0;
    case PM_TabBarBaseOverlap:
        return 4;
    case PM_SplitterWidth:
        return truncated(dpiScaled(4.0));
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        return 0;
    case PM_TabCloseIndicatorWidth:
    case PM_TabCloseIndicatorHeight:
        return 12;
    default:
        break;
    }
    if (metric == PM_TabIndicatorWidth)
        return 14;
    if (metric == PM_TabIndicatorHeight)
        return 8;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int BrevixStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
    case SH_Menu_SubMenuPopupDelay:
        return 0;
    case SH_TabBar_Alignment:
        return Qt::AlignCenter;
    case SH_TabBar_PreferNoArrows:
        return 1;
    case SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QSize BrevixStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_SpinBox)
        result.rheight() -= 1;
    return result;
}

QIcon BrevixStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    switch (icon) {
    case SP_MessageBoxInformation:
        return QIcon(QStringLiteral("vlmr:/theme/images/brevix_mb_information.svg"));
    case SP_MessageBoxWarning:
        return QIcon(QStringLiteral("vlmr:/icons/issue_warning.svg"));
    case SP_MessageBoxCritical:
        return QIcon(QStringLiteral("vlmr:/theme/images/brevix_mb_critical.svg"));
    case SP_MessageBoxQuestion:
        return QIcon(QStringLiteral("vlmr:/icons/help_questionmark.svg"));
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(QStringLiteral("vlmr:/icons/view_more.svg"));
    case SP_ArrowLeft:
        return m_leftArrow;
    case SP_ArrowRight:
        return m_rightArrow;
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

void BrevixStyle::polish(QWidget* widget)
{
    const bool firstPolish = !widget->testAttribute(Qt::WA_WState_Polished);
    QProxyStyle::polish(widget);
    const QPalette& theme = m_palette.palette();
    if (widget->inherits("SegmentedControl")) {
        QPalette palette = widget->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, theme.color(QPalette::Base));
            palette.setColor(group, QPalette::Highlight, theme.color(QPalette::Link));
            palette.setColor(group, QPalette::Button, theme.color(QPalette::Link));
            palette.setColor(group, QPalette::Light, QColor(0xe6, 0xe6, 0xe6));
            palette.setColor(group, QPalette::Text, theme.color(QPalette::Link));
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::Button, QPalette::Text})
            palette.setColor(QPalette::Disabled, role, QColor(0xc0, 0xc0, 0xc0));
        palette.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(0xfd, 0xfd, 0xfd));
        widget->setPalette(palette);
    } else if (widget->inherits("QToolButton")) {
        widget->setFocusPolicy(Qt::StrongFocus);
    } else if (widget->inherits("QTabBar")) {
        widget->setAttribute(Qt::WA_Hover);
    } else if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
        calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
            QTextCharFormat format = calendar->weekdayTextFormat(day);
            format.setForeground(theme.color(QPalette::Dark));
            calendar->setWeekdayTextFormat(day, format);
        }
    } else if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(widget)) {
        if (firstPolish && !spinBox->specialValueText().isEmpty())
            installSpecialValueTextSelector(spinBox);
    }
}

void BrevixStyle::unpolish(QWidget* widget)
{
    QProxyStyle::unpolish(widget);
    if (widget->inherits("QTabBar"))
        widget->setAttribute(Qt::WA_Hover, false);
}

QPixmap BrevixStyle::rotatedPixmap(const QString& path, int angle)
{
    const QString key = QStringLiteral("$brevix-rotated-") + path + QString::number(angle);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image(path);
    if (image.isNull())
        return QPixmap();
    if (angle != 0)
        image = image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap BrevixStyle::viewModePixmap(int mode, const QColor& background, const QColor& foreground)
{
    if (mode != 0 && mode != 1)
        return QPixmap();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(background);
    const QRgb set = foreground.rgba();
    if (mode == 0) {
        for (int top : {3, 7, 11})
            for (int y = top; y <= top + 1; ++y)
                for (int x = 2; x <= 13; ++x)
                    image.setPixel(x, y, set);
    } else {
        for (int left : {2, 9})
            for (int top : {2, 9})
                for (int i = 0; i < 5; ++i) {
                    image.setPixel(left + i, top, set);
                    image.setPixel(left + i, top + 4, set);
                    image.setPixel(left, top + i, set);
                    image.setPixel(left + 4, top + i, set);
                }
    }
    return QPixmap::fromImage(image);
}

QPixmap BrevixStyle::colourisedBitmapPixmap(const QBitmap& bitmap, const QColor& background, const QColor& foreground)
{
    QPixmap pixmap(bitmap.size());
    pixmap.fill(background);
    QPainter painter(&pixmap);
    painter.setPen(foreground);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawPixmap(0, 0, bitmap);
    return pixmap;
}

QPixmap BrevixStyle::colourisedPixmap(const QPixmap& pixmap, const QColor& background, const QColor& foreground)
{
    return colourisedBitmapPixmap(QBitmap::fromPixmap(pixmap), background, foreground);
}

QString BrevixStyle::cacheKey(const QString& key, const QStyleOption* option, const QSize& size)
{
    QString text = key + QString::number(uint(option->state), 16) + QString::number(int(option->direction), 16);
    if (const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(option))
        text += QString::number(uint(complex->activeSubControls));
    else
        text += QStringLiteral("0u");
    text += QString::number(option->palette.cacheKey(), 16) + QString::number(size.width(), 16) +
            QString::number(size.height(), 16);
    if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
        text += QString::number(int(spin->buttonSymbols), 16) + QString::number(uint(spin->stepEnabled), 16) +
                (spin->frame ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return text;
}

void BrevixStyle::tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect, QRect* iconRect) const
{
    const QStyle* style = proxy();
    const bool vertical = option->shape == QTabBar::RoundedEast || option->shape == QTabBar::RoundedWest ||
                          option->shape == QTabBar::TriangularEast || option->shape == QTabBar::TriangularWest;
    const bool south = option->shape == QTabBar::RoundedSouth || option->shape == QTabBar::TriangularSouth;
    QRect tr = option->rect;
    if (vertical)
        tr.setRect(0, 0, tr.height(), tr.width());
    // Text and icon sit on the tab body, not on the pointer strip below it.
    const int strip = style->pixelMetric(PM_TabIndicatorHeight, option, widget) + 1;
    if (south)
        tr.setTop(tr.top() + strip);
    else
        tr.setBottom(tr.bottom() - strip);
    int verticalShift = style->pixelMetric(PM_TabBarTabShiftVertical, option, widget);
    const int horizontalShift = style->pixelMetric(PM_TabBarTabShiftHorizontal, option, widget);
    const int hpadding = style->pixelMetric(PM_TabBarTabHSpace, option, widget) / 2;
    const int vpadding = style->pixelMetric(PM_TabBarTabVSpace, option, widget) / 2;
    if (south)
        verticalShift = -verticalShift;
    tr.adjust(hpadding, verticalShift - vpadding, horizontalShift - hpadding, vpadding);
    if (option->state & State_Selected) {
        tr.setTop(tr.top() - verticalShift);
        tr.setRight(tr.right() - horizontalShift);
    }
    if (!option->leftButtonSize.isEmpty())
        tr.setLeft(tr.left() + 4 + (vertical ? option->leftButtonSize.height() : option->leftButtonSize.width()));
    if (!option->rightButtonSize.isEmpty())
        tr.setRight(tr.right() - 4 - (vertical ? option->rightButtonSize.height() : option->rightButtonSize.width()));
    if (!option->icon.isNull()) {
        QSize iconSize = option->iconSize;
        if (!iconSize.isValid()) {
            const int extent = style->pixelMetric(PM_SmallIconSize, option, widget);
            iconSize = QSize(extent, extent);
        }
        QSize actual = option->icon.actualSize(iconSize, (option->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled,
                                               (option->state & State_Selected) ? QIcon::On : QIcon::Off);
        actual = QSize(qMin(actual.width(), iconSize.width()), qMin(actual.height(), iconSize.height()));
        const int offsetX = (iconSize.width() - actual.width()) / 2;
        *iconRect = QRect(tr.left() + offsetX, tr.center().y() - actual.height() / 2, actual.width(), actual.height());
        if (!vertical)
            *iconRect = visualRect(option->direction, option->rect, *iconRect);
        tr.setLeft(tr.left() + actual.width() + 4);
    }
    if (!vertical)
        tr = visualRect(option->direction, option->rect, tr);
    *textRect = tr;
}

QRect BrevixStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
        return option->rect;
    case SE_TabWidgetTabPane:
    case SE_TabWidgetTabContents:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option)) {
            const int overlap = frame->lineWidth > 0 ? pixelMetric(PM_TabBarBaseOverlap, option, widget) : 0;
            QRect pane = frame->rect;
            const QSize bar = frame->tabBarSize;
            switch (frame->shape) {
            case QTabBar::RoundedNorth:
            case QTabBar::TriangularNorth:
                pane.setTop(pane.top() + qMax(0, bar.height() - overlap));
                break;
            case QTabBar::RoundedSouth:
            case QTabBar::TriangularSouth:
                pane.setBottom(pane.bottom() - qMax(0, bar.height() - overlap));
                break;
            case QTabBar::RoundedWest:
            case QTabBar::TriangularWest:
                pane.setLeft(pane.left() + qMax(0, bar.width() - overlap));
                break;
            default:
                pane.setRight(pane.right() - qMax(0, bar.width() - overlap));
                break;
            }
            pane = pane.intersected(frame->rect);
            if (element == SE_TabWidgetTabPane)
                return pane;
            if (frame->lineWidth > 0)
                return pane.adjusted(5, 2, -5, -5);
            return pane;
        }
        break;
    case SE_TabBarTabLeftButton:
    case SE_TabBarTabRightButton:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            const bool left = element == SE_TabBarTabLeftButton;
            const QSize size = left ? tab->leftButtonSize : tab->rightButtonSize;
            const QRect r = tab->rect;
            const bool vertical = tab->shape == QTabBar::RoundedEast || tab->shape == QTabBar::RoundedWest ||
                                  tab->shape == QTabBar::TriangularEast || tab->shape == QTabBar::TriangularWest;
            const int strip = pixelMetric(PM_TabIndicatorHeight, option, widget);
            if (!vertical) {
                const bool south = tab->shape == QTabBar::RoundedSouth || tab->shape == QTabBar::TriangularSouth;
                const int x = left ? r.left() + 6 : r.right() - 6 - size.width() + 1;
                const double free = south ? (r.height() + strip - 1 - size.height()) / 2.0
                                          : (r.height() - strip - 1 - size.height()) / 2.0;
                const QRect button(x, r.top() + int(std::ceil(free)), size.width(), size.height());
                return visualRect(tab->direction, r, button);
            }
            const int x = r.left() + (r.width() - size.width()) / 2;
            const bool atTop = (tab->shape == QTabBar::RoundedWest || tab->shape == QTabBar::TriangularWest) ? !left : left;
            const int y = atTop ? r.top() + 6 : r.bottom() - 6 - size.height() + 1;
            return QRect(x, y, size.width(), size.height());
        }
        break;
    case SE_TabBarTabText:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            QRect text, icon;
            tabLayout(tab, widget, &text, &icon);
            return text;
        }
        break;
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect BrevixStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                  const QWidget* widget) const
{
    const QRect base = QProxyStyle::subControlRect(control, option, sub, widget);
    if (control == CC_ScrollBar) {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!bar)
            return base;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? bar->rect.width() : bar->rect.height();
        const int usable = length - 4;
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        int slider;
        if (range == 0) {
            slider = usable;
        } else {
            const int minimum = pixelMetric(PM_ScrollBarSliderMin, bar, widget);
            const double exact = double(usable) * bar->pageStep / double(range + bar->pageStep);
            // A range past 2^30 - 1 would overflow the proportion: the slider takes its minimum.
            slider = range > (1 << 30) - 1 ? minimum : qMax(int(exact), minimum);
            slider = qMin(slider, usable);
        }
        slider = qMax(slider, 0);
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  qMax(0, usable - slider), bar->upsideDown);
        QRect along;
        switch (sub) {
        case SC_ScrollBarSlider:
            along = QRect(start + 2, 0, slider, 0);
            break;
        case SC_ScrollBarSubPage:
            along = QRect(0, 0, start + 2, 0);
            break;
        case SC_ScrollBarAddPage:
            along = QRect(start + slider + 2, 0, length - 5 - (start + slider + 2) + 1, 0);
            break;
        case SC_ScrollBarGroove:
            along = QRect(0, 0, length, 0);
            break;
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
            return QRect();
        default:
            return base;
        }
        const QRect r = horizontal ? QRect(bar->rect.left() + along.left(), bar->rect.top(), along.width(), bar->rect.height())
                                   : QRect(bar->rect.left(), bar->rect.top() + along.left(), bar->rect.width(), along.width());
        return visualRect(bar->direction, bar->rect, r);
    }
    if (control == CC_GroupBox) {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!box)
            return base;
        const QFontMetrics metrics = box->fontMetrics;
        const int indicatorWidth = pixelMetric(PM_IndicatorWidth, option, widget);
        const int indicatorHeight = pixelMetric(PM_IndicatorHeight, option, widget);
        const int top = 6 + qMax(metrics.height(), pixelMetric(PM_ExclusiveIndicatorHeight, option, widget));
        const QRect rect = box->rect;
        QRect r;
        switch (sub) {
        case SC_GroupBoxFrame:
            r = rect.adjusted(6, top, -6, -6);
            break;
        case SC_GroupBoxLabel: {
            const int x = (box->subControls & SC_GroupBoxCheckBox) ? indicatorWidth + 12 : 7;
            r = QRect(rect.left() + x, rect.top() + 1, metrics.horizontalAdvance(box->text) + 2, metrics.height() + 2);
            break;
        }
        case SC_GroupBoxCheckBox: {
            const int labelHeight = metrics.height() + 2;
            r = QRect(rect.left() + 7, rect.top() + 1 + (labelHeight - indicatorHeight) / 2, indicatorWidth, indicatorHeight);
            break;
        }
        default:
            return base;
        }
        return visualRect(box->direction, rect, r);
    }
    return base;
}

QColor BrevixStyle::focusColour() const
{
    QColor colour = m_palette.palette().color(QPalette::Highlight).darker(125);
    if (colour.value() > 160)
        colour = QColor::fromHsl(colour.hue(), colour.hsvSaturation(), 160, 255);
    return colour;
}

ProgressStyleAnimation* BrevixStyle::busyAnimation(const QObject* target) const
{
    return m_animations.value(target).data();
}

int BrevixStyle::busyAnimationCount() const
{
    int count = 0;
    for (const QPointer<ProgressStyleAnimation>& animation : std::as_const(m_animations))
        count += animation ? 1 : 0;
    return count;
}

void BrevixStyle::startBusyAnimation(QObject* target, ProgressStyleAnimation* animation) const
{
    stopBusyAnimation(target);
    // The animation is a child of the bar and goes with it; the guarded pointer then reads null
    // and a later bar at the same address starts afresh.
    m_animations.insert(target, animation);
    animation->start();
}

void BrevixStyle::stopBusyAnimation(QObject* target) const
{
    const QPointer<ProgressStyleAnimation> animation = m_animations.take(target);
    if (animation) {
        animation->stop();
        animation->deleteLater();
    }
}
