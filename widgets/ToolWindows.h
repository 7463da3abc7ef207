#pragma once
// The viewer tool windows of the main program and the small panels the main GUI object owns.
// Each tool window keeps its action's check mark equal to its visibility and remembers its
// geometry under its own name. Windows whose own work has not landed yet show only their title.

#include <QtWidgets/QWidget>

class BrevixAppEngine;
class ProgressHandler;
class QAction;
class UniverseModel;

class ToolWindow : public QWidget {
    Q_OBJECT
public:
    ToolWindow(const QString& title, const QString& geometryName, QWidget* parent);
    const QString& geometryName() const { return m_geometryName; }
    // The checkable action whose mark follows the window's visibility.
    void setAction(QAction* action) { m_action = action; }
    virtual void prepareForProject(ProgressHandler&) {}
    virtual void cleanForProject(ProgressHandler&) {}

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_geometryName;
    QAction* m_action = nullptr;
};

class AudioFeedbackWidget : public ToolWindow {
    Q_OBJECT
public:
    AudioFeedbackWidget(bool busSelector, QWidget* parent);
};

class ControllerLogWidget : public ToolWindow {
    Q_OBJECT
public:
    ControllerLogWidget(BrevixAppEngine* engine, QWidget* parent);
};

class OutputViewerWidget : public ToolWindow {
    Q_OBJECT
public:
    OutputViewerWidget(UniverseModel* universes, QWidget* parent);
};

class TimecodeViewerWidget : public ToolWindow {
    Q_OBJECT
public:
    TimecodeViewerWidget(bool selector, QWidget* parent);
};

class RdmDiscoveryWidget : public ToolWindow {
    Q_OBJECT
public:
    RdmDiscoveryWidget(BrevixAppEngine* engine, QWidget* parent);
    void setUniverse(qint32 universe) { m_universe = universe; }
    qint32 universe() const { return m_universe; }
    void startDiscovery() { ++m_discoveries; }
    int discoveriesStarted() const { return m_discoveries; }

private:
    qint32 m_universe = -1;
    int m_discoveries = 0;
};
