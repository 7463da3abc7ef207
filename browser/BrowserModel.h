#pragma once
// The project browser's tree: one process-wide model of keyed rows over the whole project (the
// groups and fixtures with their elements and patch points, pixel matrices, the scene tracks of
// the current timeline, the DALI interfaces with their groups and fixtures, the video
// controllers with their pixtures, pixture groups, compositions, content targets and
// adjustments, and the audio outputs). It is no Qt item model: the per-mode proxies read it
// through rowCount and childKey and follow its four signals.
//
// Rows are computed on demand from the project: a leaf row is only (parent, row number); a row
// with children has a BrowserModelNode, one per key and shared by every place that shows the
// key. Child rows of an object are computed once and cached until a change of that object drops
// the entry. Edits reach the model through the change handlers (BrowserModelUpdates.cpp), called
// synchronously while the project database delivers a commit; what cannot be told row by row
// during the delivery sets the reset-pending flag, which the after-commit step turns into one
// modelReset. GUI thread only.

#include "browser/BrowserModelExpansion.h"
#include "browser/BrowserRowKey.h"

#include "appengine/GuiFeaturesManager.h"
#include "archive/ObjectPtr.h"

#include <QtCore/QObject>

#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class PixtureChangeTracker;
class PixtureContainer;
class PixtureGroup;
class QAction;

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

// A row that has children. The child map holds entries only for the child rows that have
// children of their own.
struct BrowserModelNode {
    FixOrGroupKey key;
    quint32 childCount = 0;
    std::map<quint32, std::shared_ptr<BrowserModelNode>> children;
};

class BrowserModel : public QObject, public GuiFeatureListener {
    Q_OBJECT
public:
    // (depth, parent node, row, child count of the row's node or 0) -> descend into the row.
    using Visitor = std::function<bool(unsigned depth, const BrowserModelNode* parent, unsigned row, unsigned childCount)>;

    static constexpr int TimelineAudioFeature = 32;
    static constexpr quint32 RootRowCount = 6;
    // Capacities of the arrays whose ids are kept in fixed sets; ids beyond them come only from
    // damaged files and are skipped.
    static constexpr quint32 ControllerCapacity = 40;
    static constexpr quint32 ColourTagCapacity = 100;
    static constexpr quint32 FixtureCapacity = 60000;

    // Makes the process-wide instance (a second call does nothing); destroy() is for tests and
    // the end of the program.
    static void create(GuiFeaturesManager& features, PixtureChangeTracker& pixtureChanges);
    static BrowserModel* instance();
    static void destroy();

    // Fills the model from the project just opened (after the usage index and the patch cache).
    void activate();
    // Empties it when the project closes.
    void deactivate();
    // After every commit, once all change listeners ran: the pending reset, then the expansion
    // change held back during the commit.
    void flushAfterCommit();
    void reloadIcons();

    quint32 rowCount(FixOrGroupKey key);
    // The key of child `row`; the empty key when out of range or when the kind has no children.
    FixOrGroupKey childKey(FixOrGroupKey key, quint32 row);

    // Depth-first over the node tree. A node already on the current chain (a group that holds
    // itself through other groups) is not walked again, so every walk ends.
    void walkTree(const Visitor& visit) const;
    // Expands every row that has children, or only the groups, controllers and pixtures rows
    // reached from the top through such rows.
    void expandInternal(bool groupsOnly);

    BrowserModelExpansion& expansion() { return m_expansion; }
    const BrowserModelNode& root() const { return *m_root; }
    // The node of a key, null for a leaf or an absent row.
    const BrowserModelNode* node(FixOrGroupKey key) const;
    std::size_t nodeCount() const { return m_nodes.size(); }
    bool isResetPending() const { return m_resetPending; }
    qint32 currentTimeline() const { return m_currentTimeline; }

    QAction* expandAllAction() const { return m_expandAll; }
    QAction* expandGroupsAction() const { return m_expandGroups; }
    QAction* collapseAllAction() const { return m_collapseAll; }
    QAction* hideUnusedRowsAction() const { return m_hideUnusedRows; }
    QAction* pinAudioRowsAction() const { return m_pinAudioRows; }

    // ---- Change handlers, each called once per commit that touched its source.
    // Hands the change of one of the arrays the browser shows to its handler; others are ignored.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal& signal);
    void onTimelinesChanged(const Archive::ArrayChangeSignal& signal);
    void onStaticScenesChanged(const Archive::ArrayChangeSignal& signal);
    void onControllersChanged(const Archive::ArrayChangeSignal& signal);
    void onDaliInterfacesChanged(const Archive::ArrayChangeSignal& signal);
    void onFixturesChanged(const Archive::ArrayChangeSignal& signal);
    void onGroupsChanged(const Archive::ArrayChangeSignal& signal);
    void onPixelMatricesChanged(const Archive::ArrayChangeSignal& signal);
    void onPixtureContainersChanged(const Archive::ArrayChangeSignal& signal);
    void onPixtureGroupsChanged(const Archive::ArrayChangeSignal& signal);
    void onCompositionsChanged(const Archive::ArrayChangeSignal& signal);
    void onAdjustmentsChanged(const Archive::ArrayChangeSignal& signal);
    void onColourTagsChanged(const Archive::ArrayChangeSignal& signal);
    void onPatchChanged(const std::set<Archive::ObjectId>& changedUniverseIds,
                        const std::set<Archive::ObjectId>& changedControllerIds);
    // The timeline view's current timeline (-1 for none).
    void setCurrentTimeline(qint32 timelineId);

signals:
    void modelReset();
    void childCountChanged(const BrowserModelNode* node, uint oldCount, uint newCount);
    void childLayoutChanged(const BrowserModelNode* node);
    void dataChanged(FixOrGroupKey key);

protected:
    void guiFeaturesChanged() override;

private:
    using NodePtr = std::shared_ptr<BrowserModelNode>;
    using ControllerSet = std::bitset<ControllerCapacity>;

    // {object id, user number}, sorted by number; a new entry goes after equal numbers.
    struct Numbered {
        quint32 id = 0;
        qint32 number = 0;
    };
    using NumberedList = std::vector<Numbered>;

    struct FixtureRows {
        std::vector<quint16> elements; // only when more than one
        std::vector<quint8> patchPoints; // only when more than one
    };
    struct ControllerRows {
        quint8 type = 0;
        quint16 pixturesRow = 0xffff;
        std::vector<quint16> pixtureGroups;
        std::vector<quint16> compositions;
        std::vector<quint16> adjustments;
    };
    struct DaliInterfaceRows {
        std::vector<quint8> groups;
        std::vector<FixOrGroupKey> fixtures;
    };
    struct ContainerRows {
        Archive::ConstObjectPtr<PixtureContainer> container;
        std::map<quint16, std::vector<quint8>> patchPointsByModel;
        // The read cursor: the pixture index at a row position (-1: none yet).
        qint64 cursorPosition = -1;
        quint32 cursorIndex = 0;
        // The usage index knows no pixture of the container: rows follow the container's order.
        bool containerOrder = false;
        // Whether some pixture has rows of its own (-1: not known yet).
        int anyWithRows = -1;
    };

    BrowserModel(GuiFeaturesManager& features, PixtureChangeTracker& pixtureChanges);
    ~BrowserModel() override;

    // Caches (made on the first question about an object).
    const FixtureRows* fixtureRows(quint32 fixtureId);
    const std::vector<quint8>* daliFixtureRows(quint32 fixtureId);
    const ControllerRows* controllerRows(quint32 controllerId);
    const DaliInterfaceRows* daliInterfaceRows(quint32 interfaceId);
    ContainerRows* containerRows(quint32 containerId);
    const std::vector<FixOrGroupKey>* pixelMatrixRows(quint32 matrixId);
    const std::vector<FixOrGroupKey>* compositionRows(quint32 compositionId);
    const PixtureGroup* pixtureGroupRows(quint32 groupId);
    std::vector<quint8> patchPointsOfModel(quint32 modelId) const;
    const std::vector<quint8>* pixturePatchPoints(FixOrGroupKey key);
    FixOrGroupKey pixtureAt(quint32 containerId, quint32 position);
    const std::vector<quint32>* sceneTracks() const;
    quint32 audioRowCount() const { return (m_simulationAudio ? 1u : 0u) + quint32(m_audioControllers.size()); }
    bool audioHasNoRows() const { return !m_simulationAudio && m_audioControllers.empty(); }
    void dropControllerRows(qint64 controllerId) { m_controllerRows.erase(quint32(controllerId)); }

    // The node tree.
    NodePtr makeNode(FixOrGroupKey key, quint32 childCount);
    void buildChildren(const NodePtr& node);
    void rebuildRoot();
    void refreshNode(FixOrGroupKey key);
    void removeNode(FixOrGroupKey key);
    void clearNodes();
    void removeNodes(const std::set<quint64>& keys);
    bool hasPixturesWithRows(quint32 containerId);
    // Gives the nodes of keys that gained their first child rows a place under every node that
    // shows them.
    void attachNewNodes(const std::set<quint64>& keys);
    void refreshController(quint32 controllerId);
    void virtualGroupCountChange(quint16 groupId, quint32 oldCount, quint32 newCount);
    void attachPixturesRow(quint32 containerId);
    void setResetPending() { m_resetPending = true; }
    void tellData(FixOrGroupKey key);
    void tellCount(const BrowserModelNode* node, quint32 oldCount, quint32 newCount);
    void tellLayout(const BrowserModelNode* node);
    void walkNode(const BrowserModelNode* node, unsigned depth, std::vector<const BrowserModelNode*>& chain,
                  const Visitor& visit) const;

    static void insertNumbered(NumberedList& list, quint32 id, qint32 number);
    static bool removeNumbered(NumberedList& list, quint32 id);
    static void markController(ControllerSet& set, qint64 controllerId);

    PixtureChangeTracker& m_pixtureChanges;
    std::map<quint32, std::vector<FixOrGroupKey>> m_compositionRows;
    std::map<quint32, ControllerRows> m_controllerRows;
    std::map<quint32, DaliInterfaceRows> m_daliInterfaceRows;
    std::map<quint32, std::vector<quint8>> m_daliFixtureRows;
    std::map<quint32, FixtureRows> m_fixtureRows;
    std::map<quint32, ContainerRows> m_containerRows;
    std::map<quint32, std::vector<FixOrGroupKey>> m_pixelMatrixRows;
    std::map<quint32, Archive::ConstObjectPtr<PixtureGroup>> m_pixtureGroupRows;
    NumberedList m_daliInterfaces;
    std::map<quint32, std::vector<quint32>> m_sceneTracks;
    NumberedList m_videoControllers;
    bool m_simulationAudio = false;
    NumberedList m_audioControllers;
    qint32 m_currentTimeline = -1;
    NodePtr m_root;
    std::map<quint64, NodePtr> m_nodes;
    BrowserModelExpansion m_expansion;
    bool m_resetPending = false;
    bool m_active = false;
    QMetaObject::Connection m_patchConnection;

    QAction* m_expandAll = nullptr;
    QAction* m_expandGroups = nullptr;
    QAction* m_collapseAll = nullptr;
    QAction* m_hideUnusedRows = nullptr;
    QAction* m_pinAudioRows = nullptr;

    static BrowserModel* s_instance;
};
