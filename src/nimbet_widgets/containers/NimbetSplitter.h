#pragma once
// Lays widgets out in a row (or column), each followed by a thin handle, with the spare room left
// empty at the end. Dragging a handle sets the size of the widget before it, and only of that
// widget: the later widgets keep their sizes and move, so the row grows or shrinks as a whole.

#include <QtWidgets/QWidget>

class QBoxLayout;

class NimbetSplitter : public QWidget {
    Q_OBJECT
public:
    explicit NimbetSplitter(QWidget* parent = nullptr);
    ~NimbetSplitter() override;

    // Chosen before widgets are added: a change drops the current layout.
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    // Adds the widget and its handle before the spare room; gives the widget's layout index.
    int addWidget(QWidget* widget);
    void removeWidget(QWidget* widget);
    // The handle that sizes the widget, or null.
    QWidget* handleOf(QWidget* widget) const;

signals:
    // The user finished dragging the handle of the widget; size is its new width (height).
    void splitterMoved(QWidget* widget, int size);

private:
    friend class NimbetSplitterHandle;

    QBoxLayout* m_layout = nullptr;
    Qt::Orientation m_orientation = Qt::Vertical;
    bool m_destroying = false;
};

class NimbetSplitterHandle : public QWidget {
public:
    NimbetSplitterHandle(QWidget* controlledWidget, NimbetSplitter* splitter);

    void setOrientation(Qt::Orientation orientation);
    // Sets the controlled widget's fixed extent so that its far edge lies at position (splitter
    // coordinates), never below its minimum size hint.
    void resizeWidgetTo(int position);
    QWidget* controlledWidget() const { return m_controlledWidget; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_hovered = false;
    bool m_pressed = false;
    int m_pressOffset = 0;
    NimbetSplitter* m_splitter;
    QWidget* m_controlledWidget;
};
