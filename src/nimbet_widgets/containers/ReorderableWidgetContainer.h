#pragma once
// A scroll area holding a row or column of widgets that the user reorders by dragging them; a
// subclass may also let the user drop new widgets made from dragged data. While an item is
// dragged it follows the mouse along the axis and a gap the size of the item opens where it
// will land.

#include <QtWidgets/QScrollArea>

class QBoxLayout;
class QMimeData;
class QSpacerItem;
class ReorderableWidget;

class ReorderableWidgetContainer : public QScrollArea {
    Q_OBJECT
public:
    explicit ReorderableWidgetContainer(QWidget* parent = nullptr);
    ~ReorderableWidgetContainer() override;

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    void addWidget(QWidget* widget);
    // Inserts at position, limited to after the last item.
    void insertWidget(QWidget* widget, int position);
    // The widget's position; -1 for null, for a widget not laid out here, or while destroying.
    int indexOf(const QWidget* widget) const;
    QWidget* widgetAt(int position) const;
    int count() const;
    // Removes every widget and deletes it later.
    void clear();
    bool acceptsAnyFormat(const QStringList& formats) const;
    bool isDragging() const { return m_dragging; }
    bool isDestroying() const { return m_destroying; }
    int dropIndex() const { return m_dropIndex; }
    QWidget* innerWidget() const { return m_innerWidget; }
    // The position an item whose top-left corner (inner-widget coordinates) is at point would
    // take.
    int dropIndexAt(const QPoint& point) const;

signals:
    void widgetReordered(int oldIndex, int newIndex);
    void widgetDropped(int index);
    void widgetRemoved(int index, const ReorderableWidget* widget);

protected:
    virtual bool canAcceptFormat(const QString& format) const;
    virtual bool canAcceptMimeData(const QMimeData* data) const;
    // The widget to insert for dropped data, or null to refuse the drop.
    virtual QWidget* createWidget(const QMimeData* data);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildTrailingSpacer();
    void moveSpacer(QSpacerItem* spacer, int position);
    void endExternalDrag();
    int itemLimit() const;

    QWidget* m_innerWidget;
    QBoxLayout* m_layout;
    QPoint m_pressPosition;
    bool m_dragging = false;
    int m_pressedIndex = -1;
    int m_dropIndex = -1;
    QSpacerItem* m_placeholder = nullptr;
    QSpacerItem* m_trailingSpacer = nullptr;
    Qt::Orientation m_orientation = Qt::Vertical;
    bool m_destroying = false;
};

class ReorderableWidget : public QWidget {
public:
    explicit ReorderableWidget(ReorderableWidgetContainer* container);
    ~ReorderableWidget() override;

    int index() const;
    // Moves to the container at position (-1 or beyond the end: after the last item).
    void setContainer(ReorderableWidgetContainer* container, int position = -1);
    void detach();
    bool isDragging() const;
    ReorderableWidgetContainer* container() const { return m_container; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class ReorderableWidgetContainer;

    ReorderableWidgetContainer* m_container;
};
