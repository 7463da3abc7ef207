#pragma once
// Progress indicators of views that wait for slow work:
// - ProgressOverlayWidget: a child overlay that covers its parent view, dims it and shows a framed
//   box with a title, a detail line, a progress bar and a Cancel button. It shows itself while
//   work remains (or while it is counted as busy, 0 of 0) and hides when done == total, and it
//   can drive a ProgressHandler of long operations.
// - LoopingProgressWidget: a small spinning arc for waits without a measure; it appears only once
//   the wait has lasted half a second.

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>

class ProgressHandler;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimeLine;
class QVBoxLayout;

class ProgressOverlayWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProgressOverlayWidget(QWidget* parent);
    // Uses the given bar instead of an own one (it is moved into the box).
    ProgressOverlayWidget(QProgressBar* bar, QWidget* parent);
    ~ProgressOverlayWidget() override;

    // Sets both texts and repaints them at once, so that they show even when the caller blocks
    // the event loop next.
    void setText(const QString& title, const QString& detail);
    QString title() const;
    QString detail() const;
    // done < total, or 0 of 0 (busy): shown and raised; done == total (not 0): hidden;
    // done > total: nothing but the bar. Counts beyond the bar's range are scaled down.
    void setProgress(uint64_t done, uint64_t total);
    void setCancelVisible(bool visible);
    bool isCancelVisible() const;
    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

    // A handler whose reports move this overlay's bar and texts. Reports from another thread are
    // passed to the overlay's thread. The overlay must outlive the handler.
    std::unique_ptr<ProgressHandler> progressHandler();

signals:
    void canceled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void closePopupsOfParent();

    QPalette::ColorRole m_dimRole = QPalette::Dark;
    QLabel* m_title;
    QLabel* m_detail;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QVBoxLayout* m_content;
};

class LoopingProgressWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int DelayMs = 500;
    static constexpr int TurnMs = 1000;
    static constexpr int FullTurn = 5760; // 1/16 degree

    explicit LoopingProgressWidget(QWidget* parent = nullptr);
    ~LoopingProgressWidget() override;

    // true starts the half-second delay (unless it runs); false stops it and hides the spinner.
    void setBusy(bool busy);
    // The arc's angle in 1/16 degree; driven by the animation.
    void setProgress(int angle);
    int progress() const { return m_angle; }
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_angle = 0;
    QTimer m_delay;
    QTimeLine* m_animation;
    QSize m_sizeHint;
};
