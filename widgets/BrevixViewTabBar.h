#pragma once
// The mode tab bar at a main window's left edge: one tab per mode (0 to 10). Each tab is visible
// or hidden and selectable in this window or not; the bar has a current tab and a pop-out switch.
// A tab that is not selectable here stands for a mode shown in another window: choosing it asks
// for that window to be brought forward instead.

#include <QtWidgets/QWidget>

#include <array>

class QToolButton;

class BrevixViewTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ModeCount = 11;
    static constexpr quint32 AllModes = (1u << ModeCount) - 1;

    explicit BrevixViewTabBar(QWidget* parent = nullptr);

    // Ignores the current and invisible tabs; a tab that is not selectable here emits
    // activateRequested, any other becomes current and emits activated.
    void select(int mode);
    int currentMode() const { return m_current; }

    void setModeVisible(int mode, bool visible);
    // Bit m of the mask: tab m visible.
    void setVisibleModes(quint32 mask);
    bool isModeVisible(int mode) const;
    quint32 visibleModes() const { return m_visible; }
    void setModeSelectable(int mode, bool selectable);
    // The tabs of the set bits become (un)selectable; the others stay as they are.
    void setModesSelectable(quint32 mask, bool selectable);
    bool isModeSelectable(int mode) const;
    quint32 selectableModes() const { return m_selectable; }

    void setPopOutEnabled(bool on);
    bool isPopOutEnabled() const { return m_popOut; }
    // The pop-out offer of one tab (the hover button and the tab's context menu): emits
    // popOutRequested when pop-out is on and the tab is visible, selectable and not current.
    bool requestPopOut(int mode);

    // The visible name of each mode, set once at start.
    static void setModeNames(const std::array<QString, ModeCount>& names);
    static QString modeName(int mode);

signals:
    void activated(int mode);
    void activateRequested(int mode);
    void popOutRequested(int mode);

private:
    static bool valid(int mode) { return mode >= 0 && mode < ModeCount; }
    void refresh();

    std::array<QToolButton*, ModeCount> m_buttons{};
    quint32 m_visible = AllModes;
    quint32 m_selectable = AllModes;
    int m_current = -1;
    bool m_popOut = false;
};
