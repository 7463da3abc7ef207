#pragma once
// The start-up window: the splash picture in the middle of the primary screen with a message
// line and a progress bar over it. It is a progress handler, so start-up steps report straight
// into the bar; complete progress hides the splash, and hiding it (by completion, a click or its
// owner) deletes it later, so owners hold it through a guarded pointer (QPointer).

#include "nimbet_core/ProgressHandler.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

class QProgressBar;

class SplashScreen : public QLabel, public ProgressHandler {
    Q_OBJECT
public:
    SplashScreen(const QPixmap& pixmap, Qt::WindowFlags flags = {});
    SplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags flags = {});
    ~SplashScreen() override;

    ProgressHandler& progress() { return *this; }

    void setSplashPixmap(const QPixmap& pixmap);
    void setMessageTop(int pixels);
    void setMessageMargin(int pixels);
    void setProgressTop(int pixels);
    void setProgressMargin(int pixels);
    void setProgressVisible(bool visible);
    void setMessageFont(const QFont& font);
    QFont messageFont() const;
    QString message() const;

    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* messageLabel() const { return m_messageLabel; }

    // Moves the bar to done of total and hides the splash once they are equal (and not 0).
    void reportProgress(uint64_t done, uint64_t total);

public slots:
    void showMessage(const QString& message, int alignment = Qt::AlignLeft, const QColor& colour = Qt::black);
    void clearMessage();

signals:
    void messageChanged(const QString& message);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static void onProgress(uint64_t done, uint64_t total, void* self);
    void layoutChildren();

    QProgressBar* m_progressBar;
    QLabel* m_messageLabel;
    int m_messageTop = 6;
    int m_messageMargin = 6;
    int m_progressTop = 6;
    int m_progressMargin = 6;
    bool m_destroying = false;
};
