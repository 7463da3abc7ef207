#include "widgets/BrevixViewTabBar.h"

#include "painting/DpiScaled.h"
#include "widgets/style/BrevixStyle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/qdrawutil.h>

namespace {

constexpr int kIcon = 32;
constexpr int kMargin = 12; // above the first and below the last row
constexpr int kLeft = 18;   // where the tab contents start
constexpr int kEdge = 24;   // border of the column images

int px(int length)
{
    return dpiScaled(length);
}

std::array<QString, BrevixViewTabBar::ModeCount>& names()
{
    static std::array<QString, BrevixViewTabBar::ModeCount> list;
    return list;
}

struct ModeTab {
    const char* name;
    const char* icon;
    Qt::Key key;
    bool visible;
};

const ModeTab kModes[BrevixViewTabBar::ModeCount] = {
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Project"), "vlmr:/vendor_glyph.svg", Qt::Key_F1, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Layout"), "vlmr:/icons/tab_layout.svg", Qt::Key_F2, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Mapping"), "vlmr:/icons/tab_mapping.svg", Qt::Key_F3, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Patch"), "vlmr:/icons/tab_patch.svg", Qt::Key_F4, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "DALI"), "vlmr:/icons/tab_dali.svg", Qt::Key_F5, false},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Scene"), "vlmr:/icons/tab_scene.svg", Qt::Key_F6, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Timeline"), "vlmr:/icons/tab_timeline.svg", Qt::Key_F7, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Interface"), "vlmr:/icons/tab_interface.svg", Qt::Key_F8, false},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Trigger"), "vlmr:/icons/tab_trigger.svg", Qt::Key_F9, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Simulate"), "vlmr:/icons/tab_simulate.svg", Qt::Key_F10, true},
    {QT_TRANSLATE_NOOP("BrevixViewTabBar", "Network"), "vlmr:/icons/tab_network.svg", Qt::Key_F11, true},
};

} // namespace

// ---- pop-out button -------------------------------------------------------------------------

BrevixViewTabBarPopupButton::BrevixViewTabBarPopupButton(QWidget* parent)
    : QPushButton(parent), m_animation(new QPropertyAnimation(this, "opacity", this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QPropertyAnimation::finished, this, &BrevixViewTabBarPopupButton::animationFinished);
}

void BrevixViewTabBarPopupButton::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void BrevixViewTabBarPopupButton::show()
{
    m_animation->stop();
    m_animation->setEndValue(1.0);
    m_animation->setDuration(200);
    m_animation->start();
    QPushButton::show();
}

void BrevixViewTabBarPopupButton::hide()
{
    m_animation->stop();
    m_animation->setEndValue(0.0);
    m_animation->setDuration(350);
    m_animation->start();
}

void BrevixViewTabBarPopupButton::animationFinished()
{
    if (m_opacity == 0.0)
        QPushButton::hide();
}

void BrevixViewTabBarPopupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width() - 1, h = height() - 1;
    QPainterPath path(QPointF(0, 0));
    path.lineTo(w - 11, 0);
    path.arcTo(QRectF(w - 11, 0, 12, 12), 90, -90);
    path.lineTo(w + 1, h - 11);
    path.arcTo(QRectF(w - 11, h - 11, 12, 12), 0, -90);
    path.lineTo(0, h + 1);
    QColor fill = palette().color(QPalette::AlternateBase);
    fill.setAlpha(192);
    painter.fillPath(path, fill);
    const QIcon icon(QStringLiteral("vlmr:/icons/popout.svg"));
    icon.paint(&painter, QRect(int(w + 1 - kIcon) / 2, int(h + 1 - kIcon) / 2, kIcon, kIcon), Qt::AlignCenter,
               QIcon::Normal, QIcon::Off);
}

// ---- the bar --------------------------------------------------------------------------------

void BrevixViewTabBar::setModeNames(const std::array<QString, ModeCount>& list)
{
    names() = list;
}

QString BrevixViewTabBar::modeName(int mode)
{
    return valid(mode) ? names()[std::size_t(mode)] : QString();
}

BrevixViewTabBar::BrevixViewTabBar(QWidget* parent) : QWidget(parent)
{
    setFont(BrevixStyle::smallFont.pointSize() > 0 ? BrevixStyle::smallFont : font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    setMouseTracking(true);
    const QFontMetricsF metrics(font());
    m_fontHeight = QFontMetrics(font()).height();
    m_rowHeight = px(kIcon) + m_fontHeight + px(12);
    qreal widest = px(kIcon);
    for (int i = 0; i < ModeCount; ++i) {
        Tab& tab = m_tabs[std::size_t(i)];
        tab.name = QCoreApplication::translate("BrevixViewTabBar", kModes[i].name);
        tab.visible = kModes[i].visible;
        tab.shortcut = new QShortcut(QKeySequence(kModes[i].key), this);
        tab.shortcut->setContext(Qt::WindowShortcut);
        connect(tab.shortcut, &QShortcut::activated, this, [this, i] { setCurrentTab(i); });
        widest = qMax(widest, metrics.horizontalAdvance(tab.name));
    }
    m_labelWidth = int(widest);
    m_sizeHint = QSize(m_labelWidth + px(24), ModeCount * m_rowHeight + px(24));
    loadIcons();
    layoutRows();
}

BrevixViewTabBar::~BrevixViewTabBar()
{
    // The button belongs to the parent widget, which may outlive the bar.
    delete m_popOutButton.data();
}

void BrevixViewTabBar::loadIcons()
{
    for (int i = 0; i < ModeCount; ++i)
        m_tabs[std::size_t(i)].icon = QIcon(QString::fromLatin1(kModes[i].icon));
}

void BrevixViewTabBar::layoutRows()
{
    int row = 0;
    for (Tab& tab : m_tabs)
        tab.row = tab.visible ? row++ : -1;
    m_visibleCount = row;
}

QSize BrevixViewTabBar::sizeHint() const
{
    return minimumSizeHint();
}

QSize BrevixViewTabBar::minimumSizeHint() const
{
    return m_sizeHint;
}

void BrevixViewTabBar::setCurrentTab(int index)
{
    if (!valid(index) || index == m_current || !m_tabs[std::size_t(index)].visible)
        return;
    if (!m_tabs[std::size_t(index)].available) {
        emit activateRequested(index);
        return;
    }
    m_current = index;
    update();
    emit activated(index);
}

void BrevixViewTabBar::choose(int index)
{
    if (index < 0)
        return;
    setCurrentTab(index);
}

bool BrevixViewTabBar::isTabVisible(int index) const
{
    return valid(index) && m_tabs[std::size_t(index)].visible;
}

quint32 BrevixViewTabBar::visibleTabs() const
{
    quint32 mask = 0;
    for (int i = 0; i < ModeCount; ++i)
        if (m_tabs[std::size_t(i)].visible)
            mask |= 1u << i;
    return mask;
}

bool BrevixViewTabBar::isTabAvailable(int index) const
{
    return valid(index) && m_tabs[std::size_t(index)].available;
}

void BrevixViewTabBar::setTabVisible(int index, bool visible)
{
    if (!valid(index))
        return;
    m_tabs[std::size_t(index)].visible = visible;
    visibilityChanged();
}

void BrevixViewTabBar::setVisibleTabs(quint32 mask)
{
    bool changed = false;
    for (int i = 0; i < ModeCount; ++i) {
        const bool visible = mask >> i & 1u;
        changed |= m_tabs[std::size_t(i)].visible != visible;
        m_tabs[std::size_t(i)].visible = visible;
    }
    if (changed)
        visibilityChanged();
}

void BrevixViewTabBar::visibilityChanged()
{
    layoutRows();
    m_hovered = -1;
    if (m_popOutEnabled) {
        stopTimer(m_showTimer);
        if (buttonShown() && !m_hideTimer)
            startHideTimer();
    }
    fadeOutButton();
    update();
}

void BrevixViewTabBar::setTabAvailable(int index, bool available)
{
    if (!valid(index) || m_tabs[std::size_t(index)].available == available)
        return;
    m_tabs[std::size_t(index)].available = available;
    update();
}

void BrevixViewTabBar::setTabsAvailable(quint32 mask, bool available)
{
    for (int i = 0; i < ModeCount; ++i)
        if (mask >> i & 1u)
            m_tabs[std::size_t(i)].available = available;
    update();
}

void BrevixViewTabBar::setPopOutEnabled(bool enabled)
{
    if (enabled == m_popOutEnabled)
        return;
    m_popOutEnabled = enabled;
    if (!enabled) {
        stopTimer(m_showTimer);
        stopTimer(m_hideTimer);
        fadeOutButton();
    }
}

bool BrevixViewTabBar::requestPopOut(int index)
{
    if (!m_popOutEnabled || !valid(index) || index == m_current || !isTabVisible(index) || !isTabAvailable(index))
        return false;
    emit popOutRequested(index);
    return true;
}

int BrevixViewTabBar::tabAt(const QPoint& point) const
{
    if (point.x() < px(kMargin))
        return -1;
    const int row = (point.y() - px(kMargin)) / m_rowHeight;
    for (int i = 0; i < ModeCount; ++i)
        if (m_tabs[std::size_t(i)].visible && m_tabs[std::size_t(i)].row == row)
            return i;
    return -1;
}

// ---- hover and the pop-out button -----------------------------------------------------------

void BrevixViewTabBar::stopTimer(int& id)
{
    if (id) {
        killTimer(id);
        id = 0;
    }
}

void BrevixViewTabBar::startHideTimer()
{
    stopTimer(m_hideTimer);
    m_hideTimer = startTimer(HideDelay);
}

BrevixViewTabBarPopupButton* BrevixViewTabBar::popOutButton() const
{
    return qobject_cast<BrevixViewTabBarPopupButton*>(m_popOutButton.data());
}

bool BrevixViewTabBar::buttonShown() const
{
    return m_popOutButton && m_popOutTab >= 0;
}

void BrevixViewTabBar::fadeOutButton()
{
    if (BrevixViewTabBarPopupButton* button = popOutButton(); button && m_popOutTab >= 0)
        button->hide();
    m_popOutTab = -1;
}

void BrevixViewTabBar::placeButton()
{
    if (!m_popOutButton || m_popOutTab < 0)
        return;
    const int row = m_tabs[std::size_t(m_popOutTab)].row;
    const QPoint corner(width(), px(kMargin) + row * m_rowHeight);
    QWidget* parent = m_popOutButton->parentWidget();
    m_popOutButton->move(parent ? mapTo(parent, corner) : mapToGlobal(corner));
    m_popOutButton->setToolTip(tr("Open %1 in a new window").arg(modeName(m_popOutTab)));
}

void BrevixViewTabBar::setHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    if (!m_popOutEnabled)
        return;
    if (index < 0 || index == m_current) {
        stopTimer(m_showTimer);
        if (buttonShown() && !m_hideTimer)
            startHideTimer();
        return;
    }
    stopTimer(m_hideTimer);
    if (!buttonShown()) {
        stopTimer(m_showTimer);
        m_showTimer = startTimer(ShowDelay);
    } else {
        m_popOutTab = index;
        placeButton();
    }
}

void BrevixViewTabBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_showTimer) {
        stopTimer(m_showTimer);
        if (m_hovered < 0)
            return;
        BrevixViewTabBarPopupButton* button = popOutButton();
        if (!button) {
            button = new BrevixViewTabBarPopupButton(parentWidget());
            button->setFocusProxy(this);
            button->resize(px(44), m_rowHeight);
            button->installEventFilter(this);
            connect(button, &QPushButton::clicked, this, &BrevixViewTabBar::popOutClicked);
            m_popOutButton = button;
        }
        m_popOutTab = m_hovered;
        placeButton();
        button->show();
        button->raise();
    } else if (event->timerId() == m_hideTimer) {
        stopTimer(m_hideTimer);
        fadeOutButton();
    } else {
        QWidget::timerEvent(event);
    }
}

void BrevixViewTabBar::popOutClicked()
{
    if (m_popOutTab < 0)
        return;
    const int tab = m_popOutTab;
    fadeOutButton();
    emit popOutRequested(tab);
}

bool BrevixViewTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popOutButton.data()) {
        if (event->type() == QEvent::Enter)
            stopTimer(m_hideTimer);
        else if (event->type() == QEvent::Leave && !m_hideTimer && m_popOutEnabled)
            startHideTimer();
    }
    return QWidget::eventFilter(watched, event);
}

bool BrevixViewTabBar::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        loadIcons();
        update();
        return true;
    }
    return QWidget::event(event);
}

// ---- mouse ----------------------------------------------------------------------------------

void BrevixViewTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_hovered >= 0) {
        if (m_popOutEnabled && m_hovered != m_current)
            m_pressed = m_hovered;
        stopTimer(m_showTimer);
        fadeOutButton();
        return;
    }
    choose(tabAt(event->position().toPoint()));
}

void BrevixViewTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() == Qt::LeftButton) {
        if (m_pressed >= 0 && qRound(event->position().x()) >= width()) {
            const int tab = m_pressed;
            m_pressed = -1;
            emit popOutRequested(tab);
        }
        return;
    }
    if (event->buttons() != Qt::NoButton)
        return;
    setHovered(tabAt(pos));
}

void BrevixViewTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int under = tabAt(event->position().toPoint());
    if (m_pressed < 0)
        choose(m_hovered >= 0 ? m_hovered : under);
    else if (under == m_pressed)
        choose(under);
    m_pressed = -1;
}

void BrevixViewTabBar::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    stopTimer(m_showTimer);
    if (buttonShown() && !m_hideTimer)
        startHideTimer();
    QWidget::leaveEvent(event);
}

// ---- painting -------------------------------------------------------------------------------

void BrevixViewTabBar::paintTab(QPainter& painter, int index)
{
    const Tab& tab = m_tabs[std::size_t(index)];
    const int w = width();
    const int top = tab.row * m_rowHeight;
    const bool enabled = tab.available && isEnabled();
    tab.icon.paint(&painter, QRect((w - px(56)) / 2 + px(kLeft), top + px(18), px(kIcon), px(kIcon)), Qt::AlignCenter,
                   enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
    painter.setPen(palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRect(QPoint(px(kLeft), top + px(50)), QPoint(w - px(7), top + px(49) + m_fontHeight)),
                     Qt::AlignCenter, tab.name);
}

void BrevixViewTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
    const QPixmap column(QStringLiteral("vlmr:/theme/images/brevix_header_tab_unselected.png"));
    const QPixmap band(QStringLiteral("vlmr:/theme/images/brevix_header_tab_blank.png"));
    const QPixmap selected(QStringLiteral("vlmr:/theme/images/brevix_header_tab_selected.png"));
    if (!column.isNull())
        qDrawBorderPixmap(&painter, QRect(QPoint(0, 0), QPoint(w - 1, m_visibleCount * m_rowHeight + px(23))),
                          QMargins(kEdge, kEdge, 0, kEdge), column, column.rect(), QMargins(kEdge, kEdge, 0, kEdge));
    const bool currentVisible = valid(m_current) && m_tabs[std::size_t(m_current)].visible;
    const int currentRow = currentVisible ? m_tabs[std::size_t(m_current)].row : -2;
    for (int i = 0; i < ModeCount; ++i) {
        const Tab& tab = m_tabs[std::size_t(i)];
        if (!tab.visible || i == m_current)
            continue;
        if (tab.row != 0 && tab.row != currentRow + 1) {
            painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::SolidLine, Qt::SquareCap));
            const int y = tab.row * m_rowHeight + px(kMargin);
            painter.drawLine(px(kLeft), y, w - px(6), y);
        }
        paintTab(painter, i);
    }
    if (!band.isNull())
        qDrawBorderPixmap(&painter, rect(), QMargins(0, 0, kEdge, 0), band, band.rect(), QMargins(0, 0, kEdge, 0));
    if (currentVisible) {
        const int top = currentRow * m_rowHeight;
        if (!selected.isNull())
            qDrawBorderPixmap(&painter, QRect(QPoint(0, top), QPoint(w - 1, top + m_rowHeight + px(23))),
                              QMargins(kEdge, kEdge, 0, kEdge), selected, selected.rect(), QMargins(kEdge, kEdge, 0, kEdge));
        paintTab(painter, m_current);
    }
}

// ---- tab bar button -------------------------------------------------------------------------

BrevixTabBarButton::BrevixTabBarButton(QAction* action, QWidget* parent)
    : QWidget(parent), m_blank(QStringLiteral("vlmr:/theme/images/brevix_tab_blank.png"))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(px(2), 0, px(2), 0);
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    layout->addWidget(button);
}

void BrevixTabBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
    if (!m_blank.isNull())
        qDrawBorderPixmap(&painter, rect(), QMargins(0, 0, 0, 10), m_blank, m_blank.rect(), QMargins(0, 0, 0, 10));
}
