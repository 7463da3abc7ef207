#pragma once
// A plain widget that wraps exactly one inner widget of type T, owns it, fills itself with it and
// takes its size hints from it. Subclasses add their own interface around the inner widget.

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

template <typename T>
class ProxyWidget : public QWidget {
public:
    explicit ProxyWidget(QWidget* parent = nullptr) : QWidget(parent), m_widget(new T(this)) {}
    ~ProxyWidget() override = default;

    T* widget() const { return m_widget; }

    QSize sizeHint() const override { return m_widget->sizeHint(); }
    QSize minimumSizeHint() const override { return m_widget->minimumSizeHint(); }

protected:
    bool event(QEvent* event) override
    {
        // A size change of the inner widget reaches the proxy's own layout.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_widget->resize(size());
    }

private:
    T* m_widget;
};
