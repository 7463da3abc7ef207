#pragma once
// The current layout of the application: the one the layout views show. Views that follow it
// (the browser's Layout and Mapping modes, the instance markers of fixture rows) connect to
// currentChanged. The controller-layout flag tells whether a controller shows the layout on its
// DVI output. GUI thread only.

#include <QtCore/QObject>

class LayoutManager : public QObject {
    Q_OBJECT
public:
    explicit LayoutManager(QObject* parent = nullptr) : QObject(parent) {}

    // -1 for none.
    qint32 currentLayout() const { return m_current; }
    bool isControllerLayout() const { return m_controllerLayout; }
    // Emits currentChanged when the id differs.
    void setCurrentLayout(qint32 layoutId);
    // Project deactivation: no layout, nothing told.
    void clear();

signals:
    void currentChanged(int layoutId);

private:
    qint32 m_current = -1;
    bool m_controllerLayout = false;
};
