#pragma once
// A scroll area for one inner widget that scrolls along one axis only. Across the other axis the
// inner widget always takes the viewport's extent (so a vertical area reflows its widget to the
// viewport's width), and the area's own size hints follow the widget across that axis.

#include <QtWidgets/QAbstractScrollArea>

class SemiScrollArea : public QAbstractScrollArea {
public:
    explicit SemiScrollArea(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    QWidget* widget() const { return m_widget; }
    // Replaces (and deletes) the inner widget.
    void setWidget(QWidget* widget);
    bool fillViewport() const { return m_fillViewport; }
    void setFillViewport(bool fill);
    bool isOverscrolled() const { return m_overscrolled; }

    // Scrolls so that position - margin to position + margin along the axis is visible as far as
    // possible (the start wins when the span is longer than the viewport).
    void ensureVisible(int position, int margin);
    void ensureWidgetVisible(QWidget* child, int margin);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollBar* axisBar() const;
    void layoutWidget();
    void updateScrollRange();
    void moveWidget();

    QWidget* m_widget = nullptr;
    Qt::Orientation m_orientation;
    bool m_fillViewport = false;
    bool m_overscrolled = false;
};
