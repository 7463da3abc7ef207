#pragma once
// Switches the project's controllers between their own playback and the workstation's output:
// Output Live (the engine's frames go to the controllers), Highlight (the selected fixtures light
// up on the installation, steady or flashing) and Patch Highlight (carried out by the patch view).
// The three modes exclude each other and are offered as checkable actions, enabled while at least
// one project controller on the network runs the open project. Before a mode starts the user
// learns which controllers will not respond because this workstation has not logged in to them.

#include "archive/ObjectArray.h"
#include "archive/ObjectPtr.h"
#include "selection/IdChangeSet.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QAction>

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <map>

class FixtureModel;
class NodeController;
class QTimer;
class SelectionManager;

class OutputLiveManager : public QObject {
    Q_OBJECT

public:
    enum SendMode { HighlightValues = 0, Release = 1, DefaultValues = 2 };
    enum HighlightMode { Steady = 0, Flashing = 1 };
    static constexpr int CycleMs = 500;

    struct UniverseHighlight {
        int controller = -1;
        QByteArray highlightValues;
        QByteArray defaultValues;
        boost::dynamic_bitset<unsigned long> mask;
    };

    // The question before a mode starts: all controllers or only some need a login. Answers
    // whether to go on (the "all" case is only told, and always refused).
    enum class Question { AllNeedAuthentication, SomeNeedAuthentication };
    using Prompt = std::function<bool(Question question, const QString& text)>;

    explicit OutputLiveManager(NodeController* nodeController, QObject* parent = nullptr);
    ~OutputLiveManager() override;

    QAction* outputLiveAction() const { return m_outputLiveAction; }
    QAction* highlightAction() const { return m_highlightAction; }
    QAction* patchHighlightAction() const { return m_patchHighlightAction; }
    // The main window's output-live-mask action, disabled while Output Live is on.
    void setOutputLiveMaskAction(QAction* action);
    // Replaces the message boxes (tests, headless runs).
    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    // Called whenever Output Live changes, so the live editor re-applies its look.
    void setEditorReload(std::function<void()> reload) { m_editorReload = std::move(reload); }
    // The selection Highlight follows (the application's selection manager by default).
    void setSelectionManager(SelectionManager* selection) { m_selection = selection; }

    void activateProject();
    void deactivateProject();
    void updateAvailability();
    int projectControllerCount() const { return m_projectControllers; }
    int authenticatedCount() const { return m_authenticated; }

    bool isOutputLive() const { return m_outputLive; }
    bool isHighlight() const { return m_highlight; }
    bool isPatchHighlight() const { return m_patchHighlight; }
    int highlightMode() const { return m_highlightMode; }
    void setHighlightMode(int mode) { m_highlightMode = mode == Flashing ? Flashing : Steady; }

    // Change handlers.
    void onUniversesChanged(const Archive::ArrayChangeSignal& signal);
    void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onPatchChanged();

    // Highlight's steps, also run by its timers.
    void rebuildHighlight();
    void flashCycle();
    int nextSendMode();
    void sendUniverse(int universeId, const UniverseHighlight& record, int mode);
    const std::map<int, UniverseHighlight>& universeRecords() const { return m_universes; }
    QTimer* rebuildTimer() const { return m_rebuildTimer; }
    QTimer* flashTimer() const { return m_flashTimer; }

    bool confirmAuthentication();

signals:
    void patchHighlightToggled(bool on);

private:
    void onOutputLiveToggled(bool on);
    void onHighlightToggled(bool on);
    void onPatchHighlightToggled(bool on);
    void refuse(QAction* action);
    void startRebuildTimer();
    void applyEntries(quint32 modelId, const std::vector<std::tuple<int, quint16, quint32, qint64>>& entries,
                      std::map<int, UniverseHighlight>& old);
    SelectionManager* selection() const;

    NodeController* m_nodeController;
    int m_projectControllers = 0;
    int m_authenticated = 0;
    bool m_outputLive = false;
    bool m_highlight = false;
    QTimer* m_rebuildTimer;
    QTimer* m_flashTimer;
    std::map<int, UniverseHighlight> m_universes;
    bool m_patchHighlight = false;
    int m_flashPhase = 0;
    int m_highlightMode = Steady;

    QAction* m_outputLiveAction;
    QAction* m_highlightAction;
    QAction* m_patchHighlightAction;
    QPointer<QAction> m_maskAction;
    Prompt m_prompt;
    std::function<void()> m_editorReload;
    SelectionManager* m_selection = nullptr;
    QMetaObject::Connection m_patchConnection;
    std::map<quint32, Archive::ConstObjectPtr<FixtureModel>> m_rebuildModels;
};
