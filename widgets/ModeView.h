#pragma once
// The eleven mode views of the main window, one widget per mode of work, each created once with
// the application engine. The main GUI object shows a view in at most one window, hands it the
// project's activation and close, and tells it of changes (it does not listen to the archive
// itself). This base holds what the GUI object asks of every view; views whose own work has not
// landed yet are this base with their name, and take the notifications without acting on them.

#include "archive/Transponders.h"

#include <QtWidgets/QWidget>

class ArchiveObjectEvent;
class BrevixAppEngine;
class BrowserModelProxy;
class IdChangeSet;
class ProgressHandler;
class QAction;
class QComboBox;
class QLabel;
class QScrollBar;

class ModeView : public QWidget {
    Q_OBJECT
public:
    ModeView(int mode, BrevixAppEngine* engine, QWidget* parent = nullptr);

    int mode() const { return m_mode; }
    BrevixAppEngine* engine() const { return m_engine; }
    // Placed left of the window toolbar while the view is shown; owned by the view.
    QWidget* headerWidget() const { return m_header; }

    virtual void prepareForProject(ProgressHandler& progress);
    virtual void cleanForProject(ProgressHandler& progress);
    virtual void objectCreated(const ArchiveObjectEvent& event);
    virtual void editObjects(const ArchiveObjectEvent& event);
    virtual void objectChanged(const Archive::ObjectChangeSignal& signal);
    virtual void arrayChanged(const Archive::ArrayChangeSignal& signal);
    virtual void flushAfterEdit();
    virtual void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

    // Whether the view has been prepared for an open project.
    bool isPrepared() const { return m_prepared; }

protected:
    QWidget* m_header;

private:
    int m_mode;
    BrevixAppEngine* m_engine;
    bool m_prepared = false;
};

// A view with a "Mode" selector above the browser (Mapping: 1 Pixel Matrix, 2 Composition;
// DALI: 0 Interfaces, 1 Scenes).
class SubModeView : public ModeView {
    Q_OBJECT
public:
    SubModeView(int mode, BrevixAppEngine* engine, const QStringList& subModes, int firstSubMode, int initial);
    int subMode() const { return m_subMode; }
    void setSubMode(int subMode);
    QWidget* modeSelector() const;

signals:
    void modeChanged(int subMode);

private:
    QComboBox* m_selector;
    int m_firstSubMode;
    int m_subMode;
};

class ProjectViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit ProjectViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr);
    enum Page { Overview = 0, About = 1, Update = 2 };
    void showPage(Page page) { m_page = page; }
    Page page() const { return m_page; }
    // The working folder, shown on the developer page.
    void setProjectFolder(const QString& path) { m_projectFolder = path; }
    const QString& projectFolder() const { return m_projectFolder; }

private:
    Page m_page = Overview;
    QString m_projectFolder;
};

class LayoutViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit LayoutViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr) : ModeView(1, engine, parent) {}
};

class MappingViewWidget : public SubModeView {
    Q_OBJECT
public:
    explicit MappingViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr);
};

class PatchViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit PatchViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr);
    QAction* rdmDiscoveryAction() const { return m_rdmDiscovery; }

private:
    QAction* m_rdmDiscovery;
};

class DaliViewWidget : public SubModeView {
    Q_OBJECT
public:
    explicit DaliViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr);
};

class SceneViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit SceneViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr) : ModeView(5, engine, parent) {}
};

class TimelineViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit TimelineViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr);
    // The height of the timeline's header, which every window's browser header matches.
    int headerHeight() const { return 48; }
    QScrollBar* verticalScrollBar() const { return m_rows; }
    void setBrowserFilter(BrowserModelProxy* filter) { m_filter = filter; }
    BrowserModelProxy* browserFilter() const { return m_filter; }

private:
    QScrollBar* m_rows;
    BrowserModelProxy* m_filter = nullptr;
};

class InterfaceViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit InterfaceViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr) : ModeView(7, engine, parent) {}
};

class TriggerViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit TriggerViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr) : ModeView(8, engine, parent) {}
};

class SimulateViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit SimulateViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr) : ModeView(9, engine, parent) {}
};

class NetworkViewWidget : public ModeView {
    Q_OBJECT
public:
    explicit NetworkViewWidget(BrevixAppEngine* engine, QWidget* parent = nullptr);
    // "Upload" (Ctrl+U): in every window and the main menu.
    QAction* uploadAction() const { return m_upload; }

private:
    QAction* m_upload;
};
