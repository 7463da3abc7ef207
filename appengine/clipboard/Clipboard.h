#pragma once
// Cut, copy and paste of project objects through the system clipboard: fixtures placed on a
// layout, pixtures of a controller layout, the patch of universes, touch-interface controls and
// pages, and timeline elements. Copy writes a payload under a MIME type of its own; paste reads
// it back and pushes one undo command (or one compound) that recreates the objects.
//
// Every payload carries the identifier of the project activation it was copied in; a payload
// with another identifier (another activation, project or program instance) is foreign, and its
// references into the source project are dropped on paste. The clipboard also tracks the copied
// objects removed from the project since the clipboard content last changed, keeps the enabled
// state of the paste-related actions, and works out where pasted items land.
//
// Clipboard bytes come from any program: every read is checked, a damaged payload pushes
// nothing, and nothing is allocated for a count before the bytes it claims are there.
//
// Everything runs on the GUI thread.

#include "appengine/clipboard/ClipboardRecords.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QUuid>

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <map>
#include <vector>

class ArchiveCommand;
class BrevixAppEngine;
class CompoundCommand;
class IdChangeSet;
class QAction;
class QMimeData;

namespace Archive {
class ArrayChangeSignal;
}

class Clipboard : public QObject {
public:
    using Bits = boost::dynamic_bitset<unsigned long>;

    static constexpr int FixtureBits = 60000;
    static constexpr int PageBits = 10240;
    static constexpr int PageSwitcherBits = 10240;
    static constexpr int UniverseBits = 10500;
    static constexpr int FixtureStep = 50;
    static constexpr int PixtureStep = 1;

    // The actions whose enabled state the clipboard keeps. Their views create them and set the
    // pointers; a null pointer is skipped.
    struct Actions {
        QPointer<QAction> layoutCut;
        QPointer<QAction> layoutCopy;
        QPointer<QAction> layoutPaste;
        QPointer<QAction> layoutPasteInstance;
        QPointer<QAction> interfaceControlsPaste;
        QPointer<QAction> interfacePagePaste;
        QPointer<QAction> timelinePaste;
        static Actions& instance();
    };

    // What the clipboard asks of the views and services around it. Each has a default that
    // reads the project and the application's selection; tests and views may replace them.
    struct Context {
        std::function<qint32()> currentLayout;             // the layout view's current layout, -1 none
        std::function<bool(qint32)> isControllerLayout;
        std::function<qint32()> currentPixtureContainer;   // the selection's, -1 none
        std::function<bool(quint32 kind)> isSelected;      // anything selected of a kind
        std::function<bool()> fixtureTypeChosen;           // the add-fixture tool holds a type
        std::function<QSize(qint32 layoutId)> layoutSize;  // invalid when the layout is missing
        std::function<QRect()> selectedControlsRect;       // null (0, 0, -1, -1) when none
        // How commands are pushed (the undo protocol: prepare, push or delete).
        std::function<bool(ArchiveCommand*)> push;
        std::function<bool(CompoundCommand*)> pushCompound;
    };

    explicit Clipboard(BrevixAppEngine* engine = nullptr);
    ~Clipboard() override;

    Context& context() { return m_context; }
    BrevixAppEngine* engine() const { return m_engine; }

    // ---- project lifecycle
    void activate();
    void deactivate();
    const QUuid& activationId() const { return m_activationId; }

    // ---- action state
    void onDataChanged();
    void updatePasteActions();
    void updateCopyActions();
    void onLayoutChanged();
    void onFixtureTypeChanged();
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

    // ---- removed objects
    void fixtureRemoved(quint32 fixtureId);
    void fixtureTypesChanged();
    void pixturesRemoved(qint32 container, qint32 index);
    void onInterfacePagesChanged(const Archive::ArrayChangeSignal& change);
    void onPageSwitchersChanged(const Archive::ArrayChangeSignal& change);
    void onInterfaceControlsChanged(const Archive::ArrayChangeSignal& change);
    void resetTracking();
    // Function objects for the commands that remove fixtures and pixtures.
    std::function<void(quint32)> fixtureRemovalHook();
    std::function<void(qint32, qint32)> pixtureRemovalHook();

    // ---- placement
    void setContextPosition(const QPointF& scenePoint);
    void clearContextPosition() { m_contextPosition = QPoint(-1, -1); }
    void moveLastPaste(const QPoint& delta);
    QPoint contextPosition() const { return m_contextPosition; }
    QPoint pasteOffset() const { return m_pasteOffset; }
    qint32 lastLayoutTarget() const { return m_lastLayoutTarget; }
    qint32 lastPageTarget() const { return m_lastPageTarget; }
    bool selectionChangedSincePaste() const { return m_selectionChangedSincePaste; }

    // ---- fixtures, pixtures, timeline elements
    void copyFixtures(qint32 layoutId, const Bits& instances, const QRect& rect);
    void cutFixtures(const Bits& instances, const QRect& rect);
    void pasteFixtures(qint32 layoutId, bool asInstances);
    void copyPixtures(qint32 layoutId, const Bits& indices, const QRect& rect);
    void cutPixtures(qint32 layoutId, const Bits& indices, const QRect& rect);
    void pastePixtures(qint32 layoutId);
    void copyTimelineElements(const TimelineElementList& elements);
    bool readTimelineElements(TimelineElementList& elements, bool& foreign) const;

    // ---- universes
    void copyUniverse(quint32 universeId);
    void copyUniverses(const std::vector<quint32>& universeIds);
    const std::vector<UniverseRecord>& universeRecords();
    int universeRecordCount() { return int(universeRecords().size()); }
    bool canPasteUniverses(const std::vector<quint32>& targets, qint32 controllerId);
    void pasteUniverses(const std::vector<quint32>& targets, qint32 controllerId);

    // ---- touch interface
    void copyInterfaceControls(qint32 pageId, const Bits& controls, bool keepKeys);
    void pasteInterfaceControls(qint32 pageId);
    void copyInterfacePage(qint32 pageId, bool keepKeys);
    void pasteInterfacePage(qint32 configurationId);

    // The format flags of the current content.
    bool hasFixtures() const { return m_hasFixtures; }
    bool hasInterfaceControls() const { return m_hasInterfaceControls; }
    bool hasInterfacePage() const { return m_hasInterfacePage; }
    bool hasPixtures() const { return m_hasPixtures; }
    bool hasSceneFolders() const { return m_hasSceneFolders; }
    bool hasUniverses() const { return m_hasUniverses; }
    const Bits& removedFixtures() const { return m_removedFixtures; }
    const std::map<qint32, Bits>& removedPixtures() const { return m_removedPixtures; }
    const Bits& removedPages() const { return m_removedPages; }
    const Bits& removedPageSwitchers() const { return m_removedPageSwitchers; }

private:
    // The payload under a MIME type of the current content; empty when it has none.
    QByteArray payload(const char* mimeType) const;
    void setPayload(const char* mimeType, const QByteArray& bytes);
    bool push(ArchiveCommand* command);
    bool pushCompound(CompoundCommand* command);
    // Where a fixture or pixture paste into the layout lands.
    QPoint layoutOffset(qint32 layoutId, qint32 source, const QRect& rect, int step) const;
    static void setEnabled(QAction* action, bool enabled);
    // A page exists and the configuration it belongs to; -1 when missing.
    static qint32 configurationOfPage(qint32 pageId);

    BrevixAppEngine* m_engine = nullptr;
    QUuid m_activationId;
    bool m_hasFixtures = false;
    bool m_hasInterfaceControls = false;
    bool m_hasInterfacePage = false;
    bool m_hasPixtures = false;
    bool m_hasSceneFolders = false;
    bool m_hasUniverses = false;
    std::vector<UniverseRecord> m_universeCache;
    bool m_selectionChangedSincePaste = false;
    QPoint m_contextPosition{-1, -1};
    QPoint m_pasteOffset{0, 0};
    qint32 m_lastLayoutTarget = -1;
    qint32 m_lastPageTarget = -1;
    Bits m_removedFixtures;
    std::map<qint32, Bits> m_removedPixtures;
    Bits m_removedPages;
    Bits m_removedPageSwitchers;

    // The fixture ids of the current fixtures payload, decoded once for the action update.
    struct PayloadFixtures {
        bool decoded = false;
        bool instancesPossible = false; // this activation's payload with a source layout
        std::vector<quint32> fixtureIds;
    } m_payloadFixtures;

    Context m_context;
    QMetaObject::Connection m_dataChanged;
};
