#pragma once
// A row (QHBoxLayout) or column (QVBoxLayout) of widgets of one type, grown and shrunk by count.
// Every new widget can be connected to a receiver with old-style signal and slot strings. The
// array hides itself while empty unless told to stay visible.

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <vector>

template <class Widget, class Layout>
class WidgetArray : public QWidget {
public:
    explicit WidgetArray(QWidget* parent = nullptr, const char* signal = nullptr, QObject* receiver = nullptr,
                         const char* slot = nullptr)
        : QWidget(parent)
        , m_layout(new Layout(this))
        , m_signal(signal)
        , m_receiver(receiver)
        , m_slot(slot)
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    void setCount(int n)
    {
        n = std::max(n, 0);
        const int last = int(m_widgets.size());
        if (n > last) {
            m_widgets.resize(std::size_t(n), nullptr);
            for (int i = last; i < n; ++i)
                createWidget(i);
        } else {
            for (int i = n; i < last; ++i) {
                widgetAboutToBeRemoved(m_widgets[std::size_t(i)]);
                delete m_widgets[std::size_t(i)];
            }
            m_widgets.resize(std::size_t(n));
        }
        if (!m_keepVisible) {
            if (n == 0)
                hide();
            else if (last == 0)
                show();
        }
    }

    int count() const { return int(m_widgets.size()); }
    Widget* widgetAt(int index) const
    {
        return index >= 0 && index < count() ? m_widgets[std::size_t(index)] : nullptr;
    }
    const std::vector<Widget*>& widgets() const { return m_widgets; }
    Layout* arrayLayout() const { return m_layout; }

    bool keepVisible() const { return m_keepVisible; }
    void setKeepVisible(bool keep) { m_keepVisible = keep; }

protected:
    virtual void widgetCreated(Widget*) {}
    virtual void widgetAboutToBeRemoved(Widget*) {}

private:
    void createWidget(int index)
    {
        Widget* widget = new Widget(this);
        m_widgets[std::size_t(index)] = widget;
        widgetCreated(widget);
        if (m_signal && m_receiver && m_slot)
            QObject::connect(widget, m_signal, m_receiver, m_slot);
        m_layout->insertWidget(index, widget);
    }

    Layout* m_layout;
    std::vector<Widget*> m_widgets;
    bool m_keepVisible = false;
    const char* m_signal;
    QObject* m_receiver;
    const char* m_slot;
};
