#include "widgets/BrevixTabBar.h"

#include "widgets/BrevixTabBarModel.h"

#include "painting/DpiScaled.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/qdrawutil.h>

namespace {

constexpr int kMinimumText = 40;
constexpr int kPadding = 28;         // text to both tab edges
constexpr int kClosablePadding = 40; // the same with a close button
constexpr int kArrowZone = 20;
constexpr int kEdge = 14;            // border of the tab images
constexpr int kPlaceholderTab = -2;

int px(int length)
{
    return dpiScaled(length);
}

int textWidth(const QFont& font, const QString& text, int padding)
{
    return int(qMax<qreal>(px(kMinimumText), QFontMetricsF(font).horizontalAdvance(text)) + px(padding));
}

} // namespace

BrevixTabBar::BrevixTabBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    m_barHeight = 2 * fontMetrics().height() + px(4);
    loadThemeResources();
}

BrevixTabBar::~BrevixTabBar() = default;

void BrevixTabBar::loadThemeResources()
{
    m_unselected = QPixmap(QStringLiteral("vlmr:/theme/images/brevix_tab_unselected.png"));
    m_selected = QPixmap(QStringLiteral("vlmr:/theme/images/brevix_tab_selected.png"));
    m_blank = QPixmap(QStringLiteral("vlmr:/theme/images/brevix_tab_blank.png"));
    m_closeIcon = QIcon();
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_normal.svg"), QSize(), QIcon::Normal, QIcon::Off);
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_down.svg"), QSize(), QIcon::Normal, QIcon::On);
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_hover.svg"), QSize(), QIcon::Active, QIcon::Off);
}

void BrevixTabBar::setModel(BrevixTabBarModel* model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    discardTabEdit();
    m_model = model;
    m_hoveredTab = m_draggedTab = m_hoveredClose = -1;
    m_scrollOffset = 0;
    if (model) {
        m_connections << connect(model, &BrevixTabBarModel::currentChanged, this, &BrevixTabBar::modelCurrentChanged)
                      << connect(model, &BrevixTabBarModel::tabCountChanged, this, &BrevixTabBar::modelTabCountChanged)
                      << connect(model, &BrevixTabBarModel::tabMoved, this, &BrevixTabBar::modelTabMoved)
                      << connect(model, &BrevixTabBarModel::tabTextChanged, this,
                                 [this](int index, const QString&) { modelTabTextChanged(index); });
    }
    recomputeWidths();
    updateGeometry();
    update();
}

QSize BrevixTabBar::sizeHint() const
{
    return QSize(px(kMinimumText) + contentsMargins().right(), m_barHeight);
}

int BrevixTabBar::measure(int index) const
{
    const bool closable = m_model && m_model->tabsClosable;
    return textWidth(font(), m_model ? m_model->tabText(index) : QString(), closable ? kClosablePadding : kPadding);
}

void BrevixTabBar::recomputeWidths()
{
    m_widths.clear();
    m_totalWidth = 0;
    if (m_model) {
        for (int i = 0; i < m_model->count(); ++i) {
            m_widths << measure(i);
            m_totalWidth += m_widths.last();
        }
    }
    updateArrows();
}

void BrevixTabBar::updateArrows()
{
    m_arrowsShown = m_model && m_model->count() >= 2 && availableWidth() < m_totalWidth;
}

int BrevixTabBar::availableWidth() const
{
    return width() - contentsMargins().right();
}

int BrevixTabBar::arrowWidth() const
{
    return m_arrowsShown ? px(kArrowZone) : 0;
}

int BrevixTabBar::tabWidth(int index) const
{
    if (index == kPlaceholderTab)
        return m_model ? textWidth(font(), m_model->placeholderText, kPadding) : 0;
    return index >= 0 && index < m_widths.size() ? m_widths.at(index) : 0;
}

int BrevixTabBar::stripStart(int index) const
{
    int start = 0;
    for (int i = 0; i < index && i < m_widths.size(); ++i)
        start += m_widths.at(i);
    return start;
}

int BrevixTabBar::tabAtStrip(int position) const
{
    if (position < 0)
        return -1;
    int start = 0;
    for (int i = 0; i < m_widths.size(); ++i) {
        if (position < start + m_widths.at(i))
            return i;
        start += m_widths.at(i);
    }
    return -1;
}

QRect BrevixTabBar::tabRect(int index) const
{
    const int start = index == kPlaceholderTab ? 0 : stripStart(index);
    return QRect(start + arrowWidth() - m_scrollOffset, 0, tabWidth(index), height());
}

// ---- model signals --------------------------------------------------------------------------

void BrevixTabBar::modelCurrentChanged(int)
{
    discardTabEdit();
    ensureTabVisible(-1);
    update();
}

void BrevixTabBar::modelTabCountChanged()
{
    discardTabEdit();
    recomputeWidths();
    // A tab that went may leave the hover or a drag pointing past the list.
    if (m_hoveredTab >= m_widths.size())
        m_hoveredTab = -1;
    if (m_hoveredClose >= m_widths.size())
        m_hoveredClose = -1;
    if (m_draggedTab >= m_widths.size())
        finishDrag();
    ensureTabVisible(-1);
    updateGeometry();
    update();
}

void BrevixTabBar::modelTabMoved(int from, int to)
{
    discardTabEdit();
    // Indexes from the model are checked, so a model out of step with this bar cannot index
    // past the cached widths.
    if (from >= 0 && from < m_widths.size() && to >= 0 && to < m_widths.size())
        m_widths.move(from, to);
    else
        recomputeWidths();
    update();
}

void BrevixTabBar::modelTabTextChanged(int index)
{
    if (index < 0 || index >= m_widths.size())
        return;
    const int width = measure(index);
    if (width != m_widths.at(index)) {
        m_totalWidth += width - m_widths.at(index);
        m_widths[index] = width;
        updateArrows();
        updateGeometry();
    }
    update();
}

// ---- slots ----------------------------------------------------------------------------------

void BrevixTabBar::setCurrentIndex(int index)
{
    if (m_model)
        m_model->setCurrentIndex(index);
}

void BrevixTabBar::nextTab()
{
    commitTabEdit();
    if (m_model && m_model->currentIndex() + 1 < m_model->count())
        m_model->setCurrentIndex(m_model->currentIndex() + 1);
}

void BrevixTabBar::previousTab()
{
    commitTabEdit();
    if (m_model && m_model->currentIndex() > 0)
        m_model->setCurrentIndex(m_model->currentIndex() - 1);
}

void BrevixTabBar::closeAll()
{
    if (m_model)
        m_model->clear();
}

void BrevixTabBar::closeOthers()
{
    if (m_model && m_hoveredTab >= 0)
        m_model->removeOtherTabs(m_hoveredTab);
}

// ---- scrolling ------------------------------------------------------------------------------

void BrevixTabBar::setScrollOffset(int offset)
{
    if (offset == m_scrollOffset)
        return;
    commitTabEdit();
    if (m_draggedTab >= 0) {
        // The dragged tab stays under the pointer.
        const int shift = m_scrollOffset - offset;
        m_pressPoint.rx() += shift;
        QCursor::setPos(QCursor::pos() + QPoint(shift, 0));
    }
    m_scrollOffset = offset;
    update();
}

void BrevixTabBar::ensureTabVisible(int index)
{
    if (!m_model)
        return;
    if (index == -1)
        index = m_model->currentIndex();
    const int available = availableWidth();
    if (m_totalWidth <= available) {
        setScrollOffset(0);
        return;
    }
    if (index < 0 || index >= m_widths.size())
        return;
    const int a = arrowWidth();
    const int left = stripStart(index) + a;
    const int right = left + m_widths.at(index);
    const int zone = available - 2 * px(kArrowZone);
    if (m_widths.at(index) > zone)
        setScrollOffset(left - a);
    else if (right - m_scrollOffset > width() - a)
        setScrollOffset(right - (width() - a));
    else if (left - m_scrollOffset < a)
        setScrollOffset(left - a);
    else if (m_totalWidth < m_scrollOffset + zone)
        setScrollOffset(m_totalWidth - zone);
}

void BrevixTabBar::scrollByArrow(int arrow)
{
    const int position = arrow == 0 ? m_scrollOffset - 1 : m_scrollOffset + width() - 2 * px(kArrowZone);
    const int tab = tabAtStrip(position);
    if (tab >= 0)
        ensureTabVisible(tab);
}

// ---- hit testing ----------------------------------------------------------------------------

bool BrevixTabBar::closeButtonHit(int tab, const QPoint& pos) const
{
    if (tab < 0)
        return false;
    const int right = tabRect(tab).right() + 1;
    return pos.y() >= px(11) && pos.y() < px(23) && pos.x() >= right - px(19) && pos.x() <= right - px(7);
}

void BrevixTabBar::updateHover(const QPoint& pos)
{
    if (!m_model)
        return;
    const bool closable = m_model->tabsClosable;
    const int oldClose = m_hoveredClose;
    m_hoveredArrow = -1;
    if (m_arrowsShown && pos.x() < px(kArrowZone))
        m_hoveredArrow = 0;
    else if (m_arrowsShown && pos.x() >= availableWidth() - px(kArrowZone))
        m_hoveredArrow = 1;
    if (m_hoveredArrow >= 0) {
        m_hoveredTab = -1;
        if (closable)
            m_hoveredClose = -1;
    } else {
        m_hoveredTab = tabAtStrip(pos.x() + m_scrollOffset - arrowWidth());
        if (closable)
            m_hoveredClose = closeButtonHit(m_hoveredTab, pos) ? m_hoveredTab : -1;
    }
    if ((oldClose < 0) != (m_hoveredClose < 0))
        update();
}

// ---- mouse ----------------------------------------------------------------------------------

void BrevixTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() != event->button()) {
        event->ignore();
        return;
    }
    m_pressedButton = event->button();
    if (!m_model || event->button() != Qt::LeftButton)
        return;
    commitTabEdit();
    const QPoint pos = event->position().toPoint();
    updateHover(pos);
    m_pressedTab = -1;
    if (m_hoveredArrow >= 0) {
        scrollByArrow(m_hoveredArrow);
    } else if (m_hoveredClose >= 0) {
        m_closePressed = true;
        m_pressOnClose = true;
        update();
    } else if (m_hoveredTab >= 0) {
        m_pressedTab = m_hoveredTab;
        m_pressPoint = pos;
        m_model->setCurrentIndex(m_hoveredTab);
    }
}

void BrevixTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() != Qt::LeftButton) {
        if (event->buttons() == Qt::NoButton)
            updateHover(pos);
        return;
    }
    if (!m_model)
        return;
    if (m_pressOnClose) {
        const bool inside = closeButtonHit(m_hoveredClose, pos);
        if (inside != m_closePressed) {
            m_closePressed = inside;
            update();
        }
        return;
    }
    if (m_editor || m_pressedTab < 0)
        return;
    if (m_draggedTab < 0) {
        if (!m_model->tabsMovable || m_model->count() < 2 ||
            qAbs(pos.x() - m_pressPoint.x()) < QApplication::startDragDistance())
            return;
        m_draggedTab = m_pressedTab;
        setCursor(Qt::BlankCursor);
    }
    const int last = m_model->count() - 1;
    auto offsetFor = [&](int x) {
        int offset = x - m_pressPoint.x();
        if (m_draggedTab == 0)
            offset = qMax(offset, 0);
        if (m_draggedTab == last)
            offset = qMin(offset, 0);
        const int start = stripStart(m_draggedTab);
        offset = qMax(offset, -start);
        offset = qMin(offset, m_totalWidth - 1 - (start + m_widths.at(m_draggedTab) - 1));
        return offset;
    };
    m_dragOffset = offsetFor(pos.x());
    // The stored exchange and the shown move agree only between neighbours, so a drag that
    // passes several tabs at once moves one neighbour at a time. The target is looked up at
    // the dragged edge itself (strip coordinates, unaffected by the arrows).
    for (int guard = 0; guard <= last && m_dragOffset != 0; ++guard) {
        const int start = stripStart(m_draggedTab);
        int target = -1;
        if (m_dragOffset < 0 && m_draggedTab > 0) {
            target = m_draggedTab - 1;
            const int mid = stripStart(target) + (m_widths.at(target) - 1) / 2;
            if (start + m_dragOffset >= mid)
                target = -1;
        } else if (m_dragOffset > 0 && m_draggedTab < last) {
            target = m_draggedTab + 1;
            const int targetStart = stripStart(target);
            const int mid = targetStart + (m_widths.at(target) - 1) / 2;
            if (start + m_widths.at(m_draggedTab) - 1 + m_dragOffset <= mid)
                target = -1;
        }
        if (target < 0)
            break;
        const int dragged = m_draggedTab;
        m_model->moveTab(dragged, target);
        if (m_draggedTab < 0)
            break; // the model's answer ended the drag
        m_draggedTab = target;
        m_pressPoint.rx() += stripStart(target) - start;
        m_dragOffset = offsetFor(pos.x());
    }
    update();
}

void BrevixTabBar::finishDrag()
{
    if (m_draggedTab >= 0) {
        QCursor::setPos(mapToGlobal(m_pressPoint));
        unsetCursor();
    }
    m_draggedTab = -1;
    m_dragOffset = 0;
}

void BrevixTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != m_pressedButton)
        return;
    m_pressedButton = Qt::NoButton;
    const QPoint pos = event->position().toPoint();
    if (m_model) {
        if (event->button() == Qt::MiddleButton) {
            updateHover(pos);
            if (m_model->tabsClosable && m_hoveredTab >= 0)
                m_model->removeTab(m_hoveredTab);
        } else if (event->button() == Qt::LeftButton && m_pressOnClose && m_hoveredClose >= 0 &&
                   closeButtonHit(m_hoveredClose, pos)) {
            m_model->removeTab(m_hoveredClose);
        }
    }
    finishDrag();
    m_closePressed = false;
    m_pressOnClose = false;
    m_pressedTab = -1;
    updateHover(pos);
    update();
}

void BrevixTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        mouseReleaseEvent(event);
        return;
    }
    if (!m_model)
        return;
    const QPoint pos = event->position().toPoint();
    updateHover(pos);
    if (m_hoveredArrow >= 0)
        scrollByArrow(m_hoveredArrow);
    else if (m_hoveredTab >= 0 && !(m_model->tabsClosable && closeButtonHit(m_hoveredTab, pos)))
        editTab(m_hoveredTab);
}

void BrevixTabBar::wheelEvent(QWheelEvent* event)
{
    if (!m_arrowsShown)
        return;
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return;
    const int limit = qMax(0, m_totalWidth + 2 * px(kArrowZone) - availableWidth());
    setScrollOffset(qBound(0, m_scrollOffset - notches * px(30), limit));
    updateHover(event->position().toPoint());
}

void BrevixTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        commitTabEdit();
        updateArrows();
        ensureTabVisible(-1);
    }
}

QMenu* BrevixTabBar::createContextMenu(QWidget* parent)
{
    if (!m_model || !m_model->tabsClosable)
        return nullptr;
    auto* menu = new QMenu(parent);
    if (m_hoveredTab >= 0)
        menu->addAction(tr("Close Other Tabs"), this, &BrevixTabBar::closeOthers);
    menu->addAction(tr("Close All"), this, &BrevixTabBar::closeAll);
    return menu;
}

void BrevixTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    updateHover(event->pos());
    QMenu* menu = createContextMenu(this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void BrevixTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        loadThemeResources();
        update();
    }
    QWidget::changeEvent(event);
}

// ---- renaming -------------------------------------------------------------------------------

void BrevixTabBar::editTab(int index)
{
    commitTabEdit();
    if (!m_model || index < 0 || index >= m_model->count() || !m_model->tabsEditable || !m_model->isTabEditable(index))
        return;
    m_editingTab = index;
    m_editor = new QLineEdit(this);
    m_editor->setFrame(false);
    m_editor->installEventFilter(this);
    bool isDefault = false;
    const QString text = m_model->tabText(index, &isDefault);
    if (isDefault) {
        m_editor->setPlaceholderText(text);
    } else {
        m_editor->setText(text);
        m_editor->selectAll();
    }
    const QRect tab = tabRect(index);
    const int inset = m_model->tabsClosable ? px(39) : px(26);
    m_editor->setGeometry(tab.left() + px(13), px(4), tab.width() - inset, height() - px(4));
    setFocusProxy(m_editor);
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->show();
}

void BrevixTabBar::commitTabEdit()
{
    if (!m_editor)
        return;
    const int index = m_editingTab;
    const QString text = m_editor->text();
    discardTabEdit();
    if (m_model)
        m_model->setTabText(index, text);
}

void BrevixTabBar::discardTabEdit()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    m_editor = nullptr;
    m_editingTab = -1;
    editor->removeEventFilter(this);
    setFocusProxy(nullptr);
    editor->hide();
    // It may be inside its own event handler now.
    editor->deleteLater();
}

bool BrevixTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitTabEdit();
                return true;
            }
            if (key == Qt::Key_Escape) {
                discardTabEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            commitTabEdit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- painting -------------------------------------------------------------------------------

void BrevixTabBar::initTabOption(TabOption&) const {}

void BrevixTabBar::paintTab(QPainter& painter, int index)
{
    TabOption option;
    option.index = index;
    option.text = index == kPlaceholderTab ? m_model->placeholderText : m_model->tabText(index);
    option.palette = palette();
    initTabOption(option);
    QRect r = tabRect(index);
    if (index == m_draggedTab)
        r.translate(m_dragOffset, 0);
    const int current = m_model->currentIndex();
    if (index == current || index == kPlaceholderTab) {
        if (!m_selected.isNull())
            qDrawBorderPixmap(&painter, r, QMargins(kEdge, kEdge, kEdge, 0), m_selected, m_selected.rect(),
                              QMargins(kEdge, kEdge, kEdge, 0));
    } else if (index != 0 && index != current + 1) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(r.left(), px(8), r.left(), height() - px(5));
    }
    const bool enabled = isEnabled() && (index == kPlaceholderTab || m_model->isTabEnabled(index));
    painter.setPen(option.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const bool closable = m_model->tabsClosable && index != kPlaceholderTab;
    const QRect text(QPoint(r.left() + px(14), r.top() + px(4)),
                     QPoint(r.right() - (closable ? px(26) : px(14)), r.bottom()));
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, option.text);
    if (closable) {
        const bool hovered = index == m_hoveredClose;
        const QIcon::Mode mode = hovered ? QIcon::Active : QIcon::Normal;
        const QIcon::State state = hovered && m_closePressed ? QIcon::On : QIcon::Off;
        m_closeIcon.paint(&painter, QRect(r.right() + 1 - px(19), px(11), px(12), px(12)), Qt::AlignCenter, mode, state);
    }
}

void BrevixTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::AlternateBase);
    painter.fillRect(rect(), background);
    if (!m_model)
        return;
    const int count = m_model->count();
    const int available = availableWidth();
    if (count >= 2 && !m_unselected.isNull())
        qDrawBorderPixmap(&painter, QRect(0, 0, qMin(available, m_totalWidth), height()), QMargins(kEdge, kEdge, kEdge, 0),
                          m_unselected, m_unselected.rect(), QMargins(kEdge, kEdge, kEdge, 0));
    const int a = arrowWidth();
    const QRect zone(a, px(4), m_arrowsShown ? available - 2 * px(kArrowZone) : width(), height() - px(4));
    painter.setClipRect(zone);
    const int current = m_model->currentIndex();
    // Tabs scrolled out of the zone are not laid out at all (long strips hold hundreds).
    int left = a - m_scrollOffset;
    for (int i = 0; i < count; ++i) {
        const int right = left + m_widths.value(i);
        const bool seen = (right > zone.left() && left <= zone.right()) || i == m_draggedTab;
        if (i != current && seen)
            paintTab(painter, i);
        left = right;
    }
    if (!m_blank.isNull())
        qDrawBorderPixmap(&painter, rect(), QMargins(0, 0, 0, 10), m_blank, m_blank.rect(), QMargins(0, 0, 0, 10));
    painter.setClipping(false);
    if (contentsMargins().right() != 0) {
        const QRect margin(available, 0, width() - available, height());
        painter.fillRect(margin, background);
        if (!m_blank.isNull())
            qDrawBorderPixmap(&painter, margin, QMargins(0, 0, 0, 10), m_blank, m_blank.rect(), QMargins(0, 0, 0, 10));
    }
    if (m_arrowsShown) {
        QStyleOption arrow;
        arrow.initFrom(this);
        const bool canLeft = m_scrollOffset > 0;
        const bool canRight = m_scrollOffset < m_totalWidth + 2 * px(kArrowZone) - available;
        arrow.rect = QRect(QPoint(px(5), px(4)), QPoint(px(19), height() - 1));
        arrow.palette.setColor(QPalette::WindowText, canLeft ? palette().color(QPalette::Link) : background);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowLeft, &arrow, &painter, this);
        arrow.rect = QRect(QPoint(width() - px(20), px(4)), QPoint(width() - px(6), height() - 1));
        arrow.palette.setColor(QPalette::WindowText, canRight ? palette().color(QPalette::Link) : background);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &painter, this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(px(19), px(4), px(19), height() - 1);
        painter.drawLine(available - px(20), px(4), available - px(20), height() - 1);
    }
    if (current >= 0) {
        if (count >= 2)
            painter.setClipRect(zone);
        paintTab(painter, current);
    } else if (count == 0 && !m_model->placeholderText.isEmpty()) {
        paintTab(painter, kPlaceholderTab);
    }
}

// ---- BrevixTabTitle -------------------------------------------------------------------------

namespace {

struct TitleImages {
    QPixmap selected;
    QPixmap blank;
    bool loaded = false;
};

TitleImages& titleImages()
{
    static TitleImages images;
    if (!images.loaded) {
        images.selected = QPixmap(QStringLiteral("vlmr:/theme/images/brevix_tab_selected.png"));
        images.blank = QPixmap(QStringLiteral("vlmr:/theme/images/brevix_tab_blank.png"));
        images.loaded = true;
    }
    return images;
}

} // namespace

BrevixTabTitle::BrevixTabTitle(QWidget* parent) : BrevixTabTitle(QString(), parent) {}

BrevixTabTitle::BrevixTabTitle(const QString& title, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTitle(title);
}

void BrevixTabTitle::setTitle(const QString& title)
{
    m_title = title;
    m_titleWidth = textWidth(font(), title, 2 * kEdge);
    m_titleHeight = 2 * fontMetrics().height() + px(4);
    setFixedHeight(m_titleHeight);
    update();
}

QWidget* BrevixTabTitle::wrapWithTitle(QWidget* content, const QString& title, QWidget* parent, BrevixTabTitle** titleOut)
{
    auto* wrapper = new QWidget(parent);
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading = new BrevixTabTitle(title, wrapper);
    layout->addWidget(heading);
    layout->addWidget(content);
    if (titleOut)
        *titleOut = heading;
    return wrapper;
}

void BrevixTabTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
    const TitleImages& images = titleImages();
    if (!images.blank.isNull())
        qDrawBorderPixmap(&painter, rect(), QMargins(0, 0, 0, 10), images.blank, images.blank.rect(), QMargins(0, 0, 0, 10));
    const QRect tab(0, 0, m_titleWidth, m_titleHeight);
    if (!images.selected.isNull())
        qDrawBorderPixmap(&painter, tab, QMargins(kEdge, kEdge, kEdge, 0), images.selected, images.selected.rect(),
                          QMargins(kEdge, kEdge, kEdge, 0));
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter.drawText(tab.adjusted(px(kEdge), px(4), -px(kEdge), 0), Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

void BrevixTabTitle::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        titleImages().loaded = false;
    QWidget::changeEvent(event);
}
