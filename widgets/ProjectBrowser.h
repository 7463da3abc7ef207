#pragma once
// The frame of the project browser that every main window holds: the browser view (with the
// eight per-mode proxies it shows, browser/) and the button bar above it. Each window's browser
// shows one browser mode at a time (0 to 7; 8 = no browser).

#include "browser/BrowserView.h"

#include <QtCore/QObject>
#include <QtWidgets/QWidget>

class BrevixAppEngine;
class QLabel;

class BrowserButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit BrowserButtonBar(BrevixAppEngine* engine, QWidget* parent = nullptr);
    void setContext(int id);
    int context() const { return m_context; }

private:
    BrevixAppEngine* m_engine;
    QLabel* m_label;
    int m_context = BrowserModelProxy::NoBrowser;
};
