#pragma once
// Which channels Output Live may drive. The user picks a mask type (by fixture element, group,
// layout, universe, controller or DALI interface) and ticks objects of that type; the mask turns
// the ticked objects into a channel set per universe (512 bits, 64 for a DALI universe: one bit
// per short address, 1536 for FOV SDI). With type None every channel is live. Nothing of it is
// stored: every project starts with None.
//
// Edits, signals and change handlers run on the GUI thread. The output drivers read the masks on
// the playback thread: every edit publishes a new immutable snapshot, which readers take with
// one atomic load, so the frame path never waits on the GUI.

#include <QtCore/QObject>

#include <boost/dynamic_bitset.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Archive {
class ArrayChangeSignal;
}

class OutputLiveMask : public QObject {
    Q_OBJECT
public:
    enum MaskType : qint32 {
        None = 0,
        FixtureElementMask = 1,
        GroupMask = 2,
        LayoutMask = 3,
        UniverseMask = 4,
        ControllerMask = 5,
        DaliInterfaceMask = 6,
    };
    Q_ENUM(MaskType)

    static constexpr std::size_t ControllerCount = 40;
    static constexpr std::size_t ElementCount = 60000;
    static constexpr std::size_t GroupCount = 2048;
    static constexpr std::size_t LayoutCount = 64;
    static constexpr std::size_t UniverseCount = 10500;
    static constexpr std::size_t DaliInterfaceCount = 500;
    static constexpr int MaxWords = 24; // 1536 bits

    using Words = std::vector<quint64>;

    // What the mask reads of the project beyond its arrays (the usage tracker answers them; the
    // application installs these). Missing functions answer nothing.
    struct Lookups {
        // Fixture elements of the fixtures placed on the layout.
        std::function<std::vector<quint32>(qint32 layout)> layoutElements;
        // The universe recorded for the DALI interface; -1 when none.
        std::function<qint32(qint32 daliInterface)> daliInterfaceUniverse;
        // DALI interfaces on port 0 of the controller's remote DALI devices.
        std::function<std::vector<qint32>(qint32 controller)> controllerDaliInterfaces;
    };

    // Immutable: what the output drivers read.
    struct Snapshot {
        MaskType type = None;
        // Per universe id: 0 unknown, else the number of bits of its channel set.
        std::vector<quint16> universeBits;
        std::map<qint32, Words> channels;
        std::vector<qint32> daliUniverse; // per DALI interface id, -1 for none
        // The words of the universe's channel set (bits() of them used); nullptr for an unknown
        // universe.
        const quint64* mask(qint32 universe, int& bits) const;
    };

    static OutputLiveMask& instance();

    void setLookups(Lookups lookups);

    // Project lifecycle.
    void activate(int databaseId = 0);
    void deactivate();

    MaskType maskType() const { return m_type; }
    void setMaskType(MaskType type);
    bool isMasked(MaskType kind, qint32 id) const;
    void setMasked(MaskType kind, qint32 id, bool on);
    void selectAll(MaskType kind);
    void clearAll();
    // 0 nothing ticked (or another kind), 2 every existing object ticked, 1 some.
    int checkState(MaskType kind) const;

    // ---- Readers, safe from any thread
    // The universe's channel set in the packet form: at least 8 words (512 bits); channel n in
    // bit n. Empty for a universe the project does not hold.
    std::vector<quint64> channelMask(qint32 universeId, int databaseId = 0) const;
    // The same without allocating: copies up to `words` words into out (the rest cleared);
    // answers the number of bits of the universe's set, 0 for an unknown universe (all clear).
    int copyChannelMask(qint32 universeId, quint64* out, int words) const;
    // Bit n = short address n of the DALI interface. All set with type None; all clear for an
    // interface with no universe otherwise.
    quint64 daliChannelMask(qint32 daliInterface) const;
    std::shared_ptr<const Snapshot> snapshot() const { return m_snapshot.load(std::memory_order_acquire); }

    // Every channel of a universe of the protocol type.
    static std::vector<quint64> fullMask(quint16 protocolType);

    // The DALI interfaces (by interface key) whose commands Output Live forwards.
    void setLive(qint32 interfaceKey, bool live);
    bool isLive(qint32 interfaceKey) const;
    void clear();

    // ---- Archive change handlers
    void onControllersChanged(const Archive::ArrayChangeSignal& signal);
    void onDaliInterfacesChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureElementsChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureInstancesChanged(const Archive::ArrayChangeSignal& signal);
    void onGroupsChanged(const Archive::ArrayChangeSignal& signal);
    void onLayoutsChanged(const Archive::ArrayChangeSignal& signal);
    void onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal);
    void onUniversesChanged(const Archive::ArrayChangeSignal& signal);

signals:
    void maskTypeChanged(OutputLiveMask::MaskType type);
    void maskChanged();
    void channelMaskChanged();

private:
    OutputLiveMask();
    using Bits = boost::dynamic_bitset<unsigned long>;
    struct Range {
        qint32 universe;
        int first;
        int count;
    };

    Bits* existingOf(MaskType kind);
    Bits* selectionOf(MaskType kind);
    const Bits* existingOf(MaskType kind) const { return const_cast<OutputLiveMask*>(this)->existingOf(kind); }
    const Bits* selectionOf(MaskType kind) const { return const_cast<OutputLiveMask*>(this)->selectionOf(kind); }
    int bitsOf(qint32 universe) const;
    Words& entryOf(qint32 universe);
    void setEntry(qint32 universe, bool allSet);
    bool setRange(const Range& range, bool on);
    bool setElementChannels(std::size_t element, bool on);
    const std::vector<Range>& rangesOf(std::size_t element);
    Bits elementsOfGroup(qint32 group) const;
    Bits elementsOfLayout(qint32 layout) const;
    Bits elementsOfDali(qint32 daliInterface) const;
    qint32 daliUniverseOf(qint32 daliInterface) const;
    std::vector<qint32> universesOfController(qint32 controller) const;
    bool addLiveElements(const Bits& elements);
    void recompute();
    void readUniverses();
    void publish();

    int m_databaseId = 0;
    MaskType m_type = None;
    Bits m_existControllers, m_existElements, m_existGroups, m_existLayouts, m_existUniverses, m_existDali;
    Bits m_selControllers, m_selElements, m_selGroups, m_selLayouts, m_selUniverses, m_selDali;
    Bits m_daliUniverses, m_fovUniverses;
    std::map<qint32, Words> m_channels;
    Lookups m_lookups;
    // Element id -> patch ranges, rebuilt from the universes when they change.
    std::map<std::size_t, std::vector<Range>> m_patchIndex;
    bool m_patchIndexValid = false;
    std::atomic<std::shared_ptr<const Snapshot>> m_snapshot;
};
