#pragma once
// Scrolls a scroll area while the user drags near or beyond an edge of its viewport. The view says
// when the pointer is in an edge zone; the controller then ticks, reads the pointer itself, moves
// the scroll bars by a step that grows with the distance beyond the edge and reports each move.

#include <QtCore/QObject>
#include <QtCore/QPoint>

class QAbstractScrollArea;

class AutoScrollController : public QObject {
    Q_OBJECT
public:
    enum Direction : int { Horizontal = 1, Vertical = 2, Both = 3 };

    explicit AutoScrollController(QAbstractScrollArea* scrollArea, QObject* parent = nullptr);

    bool isInScrollZone(const QPoint& viewportPos) const;
    void start(int directions);
    void stop(int directions);
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setInterval(int milliseconds) { m_interval = milliseconds; }
    int directions() const { return m_directions; }
    int timerId() const { return m_timerId; }

    // One tick with the pointer at a viewport position (the timer reads the global cursor).
    void tick(const QPoint& viewportPos);

    int leftMargin = 16;
    int topMargin = 16;
    int rightMargin = 16;
    int bottomMargin = 16;
    int rampDistance = 64;
    int minimumStep = 16;
    int maximumStep = 64;

signals:
    void scrolled(const QPoint& delta);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int step(int distance) const;
    void killTimerIfIdle();

    int m_directions = 0;
    bool m_enabled = true;
    int m_timerId = 0;
    int m_interval = 50;
    QAbstractScrollArea* m_scrollArea;
};
