#pragma once
// The frame of the project browser that every main window holds: the eight browser filters, the
// browser view and the button bar above it. Each window's browser shows one browsing context at
// a time (0 to 7, each with its filter; 8 = no browsing context).

#include <QtCore/QObject>
#include <QtWidgets/QWidget>

class BrevixAppEngine;
class GuiFeaturesManager;
class QListWidget;
class QScrollBar;
class QLabel;

class BrowserModelProxy : public QObject {
    Q_OBJECT
public:
    BrowserModelProxy(int id, GuiFeaturesManager* features, QObject* parent = nullptr);
    int id() const { return m_id; }
    // Narrow the filter to one layout or controller (-1: none).
    void setLayout(qint32 layout) { m_layout = layout; }
    qint32 layout() const { return m_layout; }
    void setController(qint32 controller) { m_controller = controller; }
    qint32 controller() const { return m_controller; }

private:
    int m_id;
    GuiFeaturesManager* m_features;
    qint32 m_layout = -1;
    qint32 m_controller = -1;
};

class BrowserView : public QWidget {
    Q_OBJECT
public:
    static constexpr int NoContext = 8;

    explicit BrowserView(BrevixAppEngine* engine, QWidget* parent = nullptr);
    void setContext(int id, BrowserModelProxy* filter);
    int context() const { return m_context; }
    BrowserModelProxy* filter() const { return m_filter; }
    QScrollBar* verticalScrollBar() const;

private:
    BrevixAppEngine* m_engine;
    QListWidget* m_list;
    int m_context = NoContext;
    BrowserModelProxy* m_filter = nullptr;
};

class BrowserButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit BrowserButtonBar(BrevixAppEngine* engine, QWidget* parent = nullptr);
    void setContext(int id);
    int context() const { return m_context; }

private:
    BrevixAppEngine* m_engine;
    QLabel* m_label;
    int m_context = BrowserView::NoContext;
};
