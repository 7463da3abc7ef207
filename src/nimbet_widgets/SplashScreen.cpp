#include "nimbet_widgets/SplashScreen.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

SplashScreen::SplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
    , m_picture(new QLabel(this))
    , m_message(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_progress(&SplashScreen::onProgress, &SplashScreen::onMessage, this)
{
    m_picture->setPixmap(pixmap);
    const QSize size = pixmap.isNull() ? QSize(480, 240) : pixmap.size();
    resize(size);
    m_picture->resize(size);
    m_message->hide();
    m_bar->setTextVisible(false);
    m_bar->hide();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::setMessageTop(int pixels) { m_messageTop = pixels; layOut(); }
void SplashScreen::setMessageMargin(int pixels) { m_messageMargin = pixels; layOut(); }
void SplashScreen::setProgressTop(int pixels) { m_progressTop = pixels; layOut(); }
void SplashScreen::setProgressMargin(int pixels) { m_progressMargin = pixels; layOut(); }
void SplashScreen::setProgressVisible(bool visible) { m_bar->setVisible(visible); }
void SplashScreen::setMessageFont(const QFont& font) { m_message->setFont(font); layOut(); }

void SplashScreen::layOut()
{
    m_message->setGeometry(m_messageMargin, m_messageTop, width() - 2 * m_messageMargin, m_message->sizeHint().height());
    m_bar->setGeometry(m_progressMargin, m_progressTop, width() - 2 * m_progressMargin, m_bar->sizeHint().height());
}

void SplashScreen::showMessage(const QString& text, int alignment, const QColor& colour)
{
    m_message->setText(text);
    m_message->setAlignment(Qt::Alignment(alignment));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_message->setPalette(palette);
    m_message->show();
    emit messageChanged(text);
    repaint();
}

QString SplashScreen::message() const { return m_message->text(); }

void SplashScreen::onProgress(uint64_t done, uint64_t total, void* self)
{
    auto* splash = static_cast<SplashScreen*>(self);
    splash->m_bar->setRange(0, 1000);
    splash->m_bar->setValue(total == 0 ? 0 : int(done * 1000 / total));
}

void SplashScreen::onMessage(const QString& title, const QString& detail, void* self)
{
    auto* splash = static_cast<SplashScreen*>(self);
    splash->m_message->setText(detail.isEmpty() ? title : detail);
}
