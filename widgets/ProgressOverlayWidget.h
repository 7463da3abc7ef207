#pragma once
// The overlay a main window shows over its content while long work runs: title, detail, a
// progress bar and a cancel button. Shown and raised while work remains, hidden when done.

#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressOverlayWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProgressOverlayWidget(QWidget* parent);

    void setCancelVisible(bool visible);
    bool isCancelVisible() const;
    // Shown while value < maximum, hidden when the work is done (or nothing is counted).
    void setProgress(int value, int maximum);
    void setText(const QString& title, const QString& detail);
    QString title() const;
    QString detail() const;

signals:
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_detail;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};
