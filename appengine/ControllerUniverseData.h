#pragma once
// The shared state behind the patch views: which controller is shown, which of its output
// protocols, which Art-Net nets and sub-nets, which KiNET power supplies or FOV nodes restrict
// the list; which universes that leaves, in which order; and which channels of them are
// selected. The shown universes lie end to end in one logical address space, so that the
// multi-universe channel sheet can treat them as one long run of channels.
//
// One instance for the application, on the GUI thread. A hold count defers the rebuild of the
// rows while a burst of filter changes runs (one rebuild at the end); a nesting count gives one
// selectionChanged per outermost selection change. Ids beyond the capacities of the universe
// (10,500) and controller (40) arrays are never used as bit indexes.

#include "appengine/UniverseSortFilterModel.h"
#include "archive/Transponders.h"
#include "selection/IdChangeSet.h"

#include <QtCore/QObject>

#include <boost/container/flat_map.hpp>
#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class ArchiveObjectEvent;
class SelectionFilterModel;
class SelectionManager;
class UniverseModel;

class ControllerUniverseData : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 NoController = -1;
    static constexpr quint16 NoProtocol = 0xFFFF;
    static constexpr std::size_t UniverseCapacity = 10500;
    static constexpr std::size_t SupplyCapacity = 10500;
    static constexpr std::size_t ControllerCapacity = 40;
    static constexpr std::size_t ArtNetNets = 128;
    static constexpr std::size_t ArtNetSubNets = 2048;

    struct ControllerEntry {
        quint32 userNumber = 0;
        qint32 dviLayoutId = -1;
        quint32 usedProtocols = 0;
        quint16 protocol = NoProtocol;
        bitvector nets;
        bitvector netSubNets;
        bitvector subNets;
    };

    // The selection manager defaults to the application's.
    explicit ControllerUniverseData(UniverseModel* universes, SelectionManager* selection = nullptr, QObject* parent = nullptr);
    ~ControllerUniverseData() override;

    UniverseModel* universeListModel() const { return m_universes; }
    UniverseSortFilterModel* universeModel() const { return m_filter; }
    SelectionFilterModel* rowModel() const { return m_rows; }
    const std::map<quint32, ControllerEntry>& entries() const { return m_entries; }

    // ---- Project and archive --------------------------------------------------------------------
    void activateProject();
    void deactivateProject();
    void onControllerArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal);
    void holdUpdates(bool hold);
    // Picks a controller when none is current (after every archive edit).
    void ensureController();

    // ---- Choice ---------------------------------------------------------------------------------
    qint32 currentController() const { return m_current; }
    void setController(int controllerId);
    quint16 protocol() const;
    void setProtocol(quint16 protocol);
    bool isProtocolUsed(quint16 protocol) const;
    qint32 dviLayoutId() const;
    const bitvector& selectedArtNetNets() const;
    const bitvector& selectedArtNetSubNets() const;
    void setSelectedArtNetNets(const bitvector& nets);
    void setSelectedArtNetSubNets(const bitvector& subNets);
    void setShowAll(bool showAll);
    bool showAll() const;
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void showObjects(const ArchiveObjectEvent& event);

    // ---- Rows and addresses ---------------------------------------------------------------------
    int universeCount() const;
    int universeAt(int row) const;
    int rowOfUniverse(int universeId) const;
    int rowOfUniverseNumber(quint32 number) const;
    uint addressCountAt(int row) const;
    int firstAddressOf(int universeId) const;
    int endAddressOf(int universeId) const;
    // Low 32 bits the universe, high 32 bits the channel in it; all ones when no range holds it.
    quint64 locateAddress(uint address) const;
    bool isUniverseShown(int universeId) const;
    bool hasUniverses() const;
    int controllerOfUniverse(int universeId) const;
    void setControllerOfUniverse(int universeId, int controllerId);
    bool isOfCurrentController(int universeId) const;
    bool isAddressOfCurrentController(uint address) const;
    uint totalAddressCount() const { return uint(m_channels.size()); }

    // ---- Channel selection ----------------------------------------------------------------------
    bool isSelected(uint address) const;
    void clearSelection();
    void selectAddresses(uint first, uint count, bool select, bool keep);
    void beginSelectionChange();
    void endSelectionChange();
    void forEachSelectedChannel(const std::function<void(int universeId, uint channel)>& f) const;
    void showPatch(int universeId, uint channel, uint count);

    int rebuildCount() const { return m_rebuilds; }

signals:
    void controllerChanged(int controllerId);
    void aboutToChangeProtocol();
    void protocolChanged(quint16 protocol);
    void usedProtocolsChanged(uint protocolMask);
    void selectedArtNetNetsChanged(const bitvector& nets);
    void selectedArtNetSubNetsChanged(const bitvector& subNets);
    void universesChanged();
    void selectionChanged();
    void ensureChannelVisible(uint logicalAddress);

private:
    struct Range {
        uint first = 0;
        uint count = 0;
    };

    void markDirty();
    void hold() { ++m_holds; }
    void release();
    void rebuild();
    void resetRows();
    ControllerEntry* currentEntry();
    const ControllerEntry* currentEntry() const;
    void addController(quint32 id);
    void removeController(quint32 id);
    bool computeUsedProtocols(ControllerEntry& entry, quint32 controllerId);
    void applyProtocol();
    void followUniverseProtocol(quint32 universeId);
    void setKinetPowerSupplyFilter(const bitvector& set);
    void setRemoteDeviceFilter(const bitvector& set);
    void markSelectionChanged();

    UniverseModel* m_universes;
    SelectionManager* m_selection;
    UniverseSortFilterModel* m_filter;
    SelectionFilterModel* m_rows;
    std::map<quint32, ControllerEntry> m_entries;
    qint32 m_current = NoController;
    bitvector m_kinetSelection;
    bitvector m_fovSelection;
    bitvector m_shown;
    // The row tables: rebuilt as a whole for every change of the shown rows (up to 10,500), so
    // they are sorted vectors filled in one pass rather than trees built node by node.
    boost::container::flat_map<quint32, int> m_numberToId;
    boost::container::flat_map<int, Range> m_ranges;
    boost::container::flat_map<int, int> m_controllerOf;
    std::vector<int> m_rowOrder; // universe ids by row; their first addresses ascend
    bitvector m_channels;
    int m_holds = 0;
    bool m_dirty = false;
    int m_selectionNesting = 0;
    bool m_selectionPending = false;
    int m_rebuilds = 0;
};
