#pragma once
// The column of large mode tabs at the side of every main window: Project, Layout, Mapping,
// Patch, DALI, Scene, Timeline, Interface, Trigger, Simulate and Network, each a 32-pixel icon
// over its name, chosen by click or by F1 to F11. A tab is visible or hidden, and available or
// not: an unavailable tab stands for a mode shown in another window, and choosing it asks for
// that window instead. With pop-out on, a small button fades in beside a hovered tab (after
// 500 ms) to open its mode in a window of its own; dragging a tab out to the right does the same.
// The bar only paints, tracks the pointer and emits signals; the main window object decides.
//
// BrevixTabBarButton is a tool button for one action, painted with the document tab strip's
// bottom band so that it can sit at the end of a BrevixTabBar.

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <array>

class QPropertyAnimation;
class QShortcut;

class BrevixViewTabBarPopupButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    explicit BrevixViewTabBarPopupButton(QWidget* parent = nullptr);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    QPropertyAnimation* animation() const { return m_animation; }

public slots:
    // Fades in (200 ms) from the present opacity and shows the widget.
    void show();
    // Fades out (350 ms); the widget hides once fully transparent.
    void hide();

protected slots:
    void animationFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity = 0.0;
    QPropertyAnimation* m_animation;
};

class BrevixViewTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ModeCount = 11;
    static constexpr quint32 AllModes = (1u << ModeCount) - 1;
    static constexpr int ShowDelay = 500;
    static constexpr int HideDelay = 300;

    explicit BrevixViewTabBar(QWidget* parent = nullptr);
    ~BrevixViewTabBar() override;

    // Nothing for the current or a hidden tab; an unavailable tab emits activateRequested, any
    // other becomes current and emits activated. Indexes outside 0 to 10 are ignored.
    void setCurrentTab(int index);
    int currentTab() const { return m_current; }

    void setTabVisible(int index, bool visible);
    // Bit i of the mask: tab i visible (bits above 10 are ignored).
    void setVisibleTabs(quint32 mask);
    bool isTabVisible(int index) const;
    quint32 visibleTabs() const;
    int visibleCount() const { return m_visibleCount; }
    void setTabAvailable(int index, bool available);
    // The tabs of the set bits become (un)available; the others stay as they are.
    void setTabsAvailable(quint32 mask, bool available);
    bool isTabAvailable(int index) const;

    void setPopOutEnabled(bool enabled);
    bool isPopOutEnabled() const { return m_popOutEnabled; }
    // The pop-out offer of one tab: emits popOutRequested when pop-out is on and the tab is
    // visible, available and not current.
    bool requestPopOut(int index);

    // The tab under a point of the bar, -1 for none.
    int tabAt(const QPoint& point) const;
    int rowHeight() const { return m_rowHeight; }
    int hoveredTab() const { return m_hovered; }
    int popOutTab() const { return m_popOutTab; }
    BrevixViewTabBarPopupButton* popOutButton() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The visible name of each mode, set once at start by the main window module.
    static void setModeNames(const std::array<QString, ModeCount>& names);
    static QString modeName(int mode);

signals:
    void activated(int);
    void activateRequested(int);
    void popOutRequested(int);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tab {
        QString name;
        QIcon icon;
        QShortcut* shortcut = nullptr;
        bool available = true;
        bool visible = true;
        int row = -1;
    };

    static bool valid(int index) { return index >= 0 && index < ModeCount; }
    void loadIcons();
    void layoutRows();
    void visibilityChanged();
    void choose(int index);
    void setHovered(int index);
    void startHideTimer();
    void stopTimer(int& id);
    bool buttonShown() const;
    void fadeOutButton();
    void placeButton();
    void popOutClicked();
    void paintTab(QPainter& painter, int index);

    std::array<Tab, ModeCount> m_tabs;
    bool m_popOutEnabled = false;
    int m_visibleCount = 0;
    int m_current = 1;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_popOutTab = -1;
    int m_showTimer = 0;
    int m_hideTimer = 0;
    // Guarded as a plain widget: its events reach this bar's filter while it is being destroyed.
    QPointer<QWidget> m_popOutButton;
    int m_fontHeight = 0;
    int m_rowHeight = 0;
    int m_labelWidth = 0;
    QSize m_sizeHint;
};

class BrevixTabBarButton : public QWidget {
public:
    BrevixTabBarButton(QAction* action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_blank;
};
