#include "nimbet_widgets/SplashScreen.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QProgressBar>

#include <limits>

SplashScreen::SplashScreen(const QPixmap& pixmap, Qt::WindowFlags flags)
    : SplashScreen(nullptr, pixmap, flags)
{
}

// Titles and details of the start-up steps are not shown: the message callback is empty.
SplashScreen::SplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags flags)
    : QLabel(parent, flags | Qt::SplashScreen | Qt::FramelessWindowHint)
    , ProgressHandler(&SplashScreen::onProgress, [](const QString&, const QString&, void*) {}, this)
    , m_progressBar(new QProgressBar(this))
    , m_messageLabel(new QLabel(this))
{
    m_progressBar->setRange(0, 0);
    m_progressBar->hide();
    m_messageLabel->hide();
    setSplashPixmap(pixmap);
}

SplashScreen::~SplashScreen()
{
    // The progress handler reports completion when it is destroyed with stages open, which
    // would reach this splash after its own part is gone: close them while it is whole.
    m_destroying = true;
    while (ProgressHandler::depth() > 0)
        endStage();
}

void SplashScreen::setSplashPixmap(const QPixmap& pixmap)
{
    setPixmap(pixmap);
    setAttribute(Qt::WA_TranslucentBackground, pixmap.hasAlphaChannel());
    if (!pixmap.isNull())
        resize(pixmap.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->availableGeometry().center();
        move(centre.x() - (pixmap.width() - 1) / 2, centre.y() - (pixmap.height() - 1) / 2);
    }
    layoutChildren();
}

void SplashScreen::setMessageTop(int pixels)
{
    m_messageTop = pixels;
    layoutChildren();
}

void SplashScreen::setMessageMargin(int pixels)
{
    m_messageMargin = pixels;
    layoutChildren();
}

void SplashScreen::setProgressTop(int pixels)
{
    m_progressTop = pixels;
    layoutChildren();
}

void SplashScreen::setProgressMargin(int pixels)
{
    m_progressMargin = pixels;
    layoutChildren();
}

void SplashScreen::setProgressVisible(bool visible) { m_progressBar->setVisible(visible); }
void SplashScreen::setMessageFont(const QFont& font) { m_messageLabel->setFont(font); }
QFont SplashScreen::messageFont() const { return m_messageLabel->font(); }
QString SplashScreen::message() const { return m_messageLabel->text(); }

void SplashScreen::layoutChildren()
{
    m_messageLabel->setGeometry(m_messageMargin, m_messageTop, width() - 2 * m_messageMargin,
                                m_messageLabel->sizeHint().height());
    m_progressBar->setGeometry(m_progressMargin, m_progressTop, width() - 2 * m_progressMargin,
                               m_progressBar->sizeHint().height());
    // Start-up work blocks the event loop: paint now.
    if (isVisible())
        repaint();
}

void SplashScreen::showMessage(const QString& message, int alignment, const QColor& colour)
{
    m_messageLabel->setText(message);
    m_messageLabel->setAlignment(Qt::Alignment(alignment));
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, colour);
    m_messageLabel->setPalette(palette);
    if (m_messageLabel->isHidden())
        m_messageLabel->show();
    emit messageChanged(m_messageLabel->text());
    repaint();
}

void SplashScreen::clearMessage()
{
    m_messageLabel->clear();
    m_messageLabel->hide();
    emit messageChanged(QString());
    repaint();
}

void SplashScreen::onProgress(uint64_t done, uint64_t total, void* self)
{
    static_cast<SplashScreen*>(self)->reportProgress(done, total);
}

void SplashScreen::reportProgress(uint64_t done, uint64_t total)
{
    if (m_destroying)
        return;
    // The bar counts in int: large counts are scaled down together.
    constexpr uint64_t most = uint64_t(std::numeric_limits<int>::max());
    uint64_t barDone = done;
    uint64_t barTotal = total;
    while (barTotal > most || barDone > most) {
        barDone /= 2;
        barTotal /= 2;
    }
    if (m_progressBar->maximum() != int(barTotal))
        m_progressBar->setMaximum(int(barTotal));
    m_progressBar->setValue(int(barDone));
    repaint();
    // An indeterminate stage reports a total of 0: that is no completion.
    if (total != 0 && done == total)
        hide();
}

void SplashScreen::mousePressEvent(QMouseEvent*)
{
    hide();
}

void SplashScreen::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    layoutChildren();
}

void SplashScreen::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    deleteLater();
}
