#pragma once
// A frameless start-up picture with a message line and a progress bar; its progress handler
// moves the bar, and the message follows the handler's title.

#include "nimbet_core/ProgressHandler.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags flags);
    ~SplashScreen() override;

    ProgressHandler& progress() { return m_progress; }

    void setMessageTop(int pixels);
    void setMessageMargin(int pixels);
    void setProgressTop(int pixels);
    void setProgressMargin(int pixels);
    void setProgressVisible(bool visible);
    void setMessageFont(const QFont& font);
    void showMessage(const QString& text, int alignment, const QColor& colour);
    QString message() const;

signals:
    void messageChanged(const QString& text);

private:
    static void onProgress(uint64_t done, uint64_t total, void* self);
    static void onMessage(const QString& title, const QString& detail, void* self);
    void layOut();

    QLabel* m_picture;
    QLabel* m_message;
    QProgressBar* m_bar;
    int m_messageTop = 0, m_messageMargin = 0, m_progressTop = 0, m_progressMargin = 0;
    ProgressHandler m_progress;
};
