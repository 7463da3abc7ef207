#include "widgets/ProgressOverlayWidget.h"

#include "nimbet_core/ProgressHandler.h"
#include "nimbet_widgets/popover/Popover.h"
#include "painting/DpiScaled.h"
#include "widgets/DialogOverlayPainting.h"

#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtCore/QTimeLine>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <climits>

namespace {

bool isWithin(const QWidget* widget, const QWidget* ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

void reportProgress(uint64_t done, uint64_t total, void* userData)
{
    auto* overlay = static_cast<ProgressOverlayWidget*>(userData);
    if (QThread::currentThread() == overlay->thread())
        overlay->setProgress(done, total);
    else
        QMetaObject::invokeMethod(overlay, [overlay, done, total] { overlay->setProgress(done, total); },
                                  Qt::QueuedConnection);
}

void reportMessage(const QString& title, const QString& detail, void* userData)
{
    auto* overlay = static_cast<ProgressOverlayWidget*>(userData);
    if (QThread::currentThread() == overlay->thread())
        overlay->setText(title, detail);
    else
        QMetaObject::invokeMethod(overlay, [overlay, title, detail] { overlay->setText(title, detail); },
                                  Qt::QueuedConnection);
}

} // namespace

// ---- ProgressOverlayWidget --------------------------------------------------------------------

ProgressOverlayWidget::ProgressOverlayWidget(QWidget* parent) : ProgressOverlayWidget(nullptr, parent) {}

ProgressOverlayWidget::ProgressOverlayWidget(QProgressBar* bar, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_detail(new QLabel(this)),
      m_bar(bar ? bar : new QProgressBar(this)), m_cancel(new QPushButton(this)), m_content(new QVBoxLayout)
{
    m_bar->setParent(this);
    build();
}

ProgressOverlayWidget::~ProgressOverlayWidget() = default;

void ProgressOverlayWidget::build()
{
    m_title->setText(tr("Please wait..."));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont titleFont = font();
    titleFont.setPointSize(16);
    m_title->setFont(titleFont);
    m_detail->setAlignment(Qt::AlignCenter);
    m_bar->setMinimumWidth(dpiScaled(200));
    m_bar->setRange(0, 0);
    m_cancel->setText(tr("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressOverlayWidget::canceled);

    m_content->setSpacing(dpiScaled(12));
    m_content->addWidget(m_title);
    m_content->addWidget(m_detail);
    m_content->addWidget(m_bar);
    m_content->addWidget(m_cancel, 0, Qt::AlignRight);
    auto* grid = new QGridLayout(this);
    grid->addLayout(m_content, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    if (QWidget* parent = parentWidget()) {
        parent->installEventFilter(this);
        resize(parent->size());
    }
    hide();
}

void ProgressOverlayWidget::setText(const QString& title, const QString& detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
    m_title->repaint();
    m_detail->repaint();
}

QString ProgressOverlayWidget::title() const
{
    return m_title->text();
}

QString ProgressOverlayWidget::detail() const
{
    return m_detail->text();
}

void ProgressOverlayWidget::setProgress(uint64_t done, uint64_t total)
{
    // The bar counts in int: larger counts keep their ratio by dropping low bits from both.
    int shift = 0;
    while ((std::max(done, total) >> shift) > uint64_t(INT_MAX))
        ++shift;
    const int barTotal = int(total >> shift);
    const int barDone = int(done >> shift);
    if (m_bar->maximum() != barTotal)
        m_bar->setRange(0, barTotal);
    m_bar->setValue(barDone);

    if (done < total || (done == 0 && total == 0)) {
        if (!isVisible()) {
            show();
            raise();
            repaint();
        }
    } else if (done == total) {
        if (isVisible())
            hide();
    }
}

void ProgressOverlayWidget::setCancelVisible(bool visible)
{
    m_cancel->setVisible(visible);
}

bool ProgressOverlayWidget::isCancelVisible() const
{
    return !m_cancel->isHidden();
}

std::unique_ptr<ProgressHandler> ProgressOverlayWidget::progressHandler()
{
    return std::make_unique<ProgressHandler>(&reportProgress, &reportMessage, this);
}

bool ProgressOverlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent*>(event)->size());
    return QWidget::eventFilter(watched, event);
}

void ProgressOverlayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogOverlay::paint(painter, *this, m_content->geometry(), m_dimRole);
}

void ProgressOverlayWidget::closePopupsOfParent()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Popup && widget->isVisible() && isWithin(widget->parentWidget(), parent))
            widget->hide();
    }
    // The kit's popovers live inside the anchor's window: close those anchored in the covered view.
    for (QObject* child : parent->window()->children()) {
        auto* popover = dynamic_cast<PopoverWidget*>(child);
        if (popover && popover->isVisible() && isWithin(popover->anchor(), parent))
            popover->close(); // only this one: those above it may belong to other windows
    }
}

void ProgressOverlayWidget::showEvent(QShowEvent* event)
{
    closePopupsOfParent();
    QWidget::showEvent(event);
}

// ---- LoopingProgressWidget --------------------------------------------------------------------

LoopingProgressWidget::LoopingProgressWidget(QWidget* parent)
    : QWidget(parent), m_animation(new QTimeLine(TurnMs, this)), m_sizeHint(dpiScaled(18), dpiScaled(18))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_delay.setSingleShot(true);
    m_delay.setInterval(DelayMs);
    connect(&m_delay, &QTimer::timeout, this, &QWidget::show);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setLoopCount(0);
    m_animation->setFrameRange(0, FullTurn);
    connect(m_animation, &QTimeLine::frameChanged, this, &LoopingProgressWidget::setProgress);
    hide();
}

LoopingProgressWidget::~LoopingProgressWidget() = default;

void LoopingProgressWidget::setBusy(bool busy)
{
    if (busy) {
        if (!m_delay.isActive() && !isVisible())
            m_delay.start();
        return;
    }
    m_delay.stop();
    hide();
}

void LoopingProgressWidget::setProgress(int angle)
{
    m_angle = angle;
    update();
}

bool LoopingProgressWidget::isAnimating() const
{
    return m_animation->state() == QTimeLine::Running;
}

QSize LoopingProgressWidget::sizeHint() const
{
    return m_sizeHint;
}

void LoopingProgressWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Current, QPalette::Link), 2, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    // From the top, clockwise, one turn per second.
    const int start = ((7200 - m_angle) % FullTurn + FullTurn) % FullTurn;
    painter.drawArc(QRect(dpiScaled(2), dpiScaled(2), dpiScaled(14), dpiScaled(14)), start, FullTurn / 4);
}

void LoopingProgressWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void LoopingProgressWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}
