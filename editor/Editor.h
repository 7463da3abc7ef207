#pragma once
// The live look editor: the process-wide engine behind the scene view's parameter editors. It
// holds a working copy of the look handed to it by a LookProvider (the scene editor) as dense
// per-function states (the DMX cache) and per-element DALI levels (the DALI cache), knows which
// fixture elements are selected and which functions and named value ranges they offer, turns
// every edit into changed look entries, posts them at once to the engine's editor playback, and
// reports each change with lookModified(sequence) so that the provider can store the look as an
// undo step. Edits carrying the same sequence number are one undo step.
//
// It never writes the project. Inconsistencies (a missing cache entry, an unmatched range) are
// reported through _gInternalError with the source "editor/editor" and the operation returns
// what it has.
//
// GUI thread only; the engine is reached through its command queue and its mutex-guarded reads.

#include "editor/LookProvider.h"
#include "editor/LookStateCache.h"

#include "dali/DaliEl.h"
#include "programming/Look.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class IdChangeSet;
class SelectionManager;
class FixtureElementCache;
namespace Archive {
class ArrayChangeSignal;
}

using centisecs = qint32;

// An edit of one function: -1 in a field leaves that field unchanged.
struct EditValue {
    qint32 rangeIndex = -1;
    qint32 position = -1; // 0..65535 within the range
    qint32 sub = -1;
    qint32 effectType = -1; // 0 = no effect
    qint32 period = -1;     // hundredths of a second
    qint32 size = -1;
    qint32 style = -1; // spread style 0..4
    qint32 direction = -1;

    friend bool operator==(const EditValue& a, const EditValue& b);
};

// A named value range shared by the selected elements that have a slot of that name.
struct EditRange {
    enum Flag : quint32 {
        DefaultSlot = 1, // the first slot of the name is the default slot
        Wide = 2,        // slot flag 4, or wrapping
        Narrow = 4,      // slot flag 1, kept while every slot of the name spans 0
        Continues = 8,   // the name continues in the function's last slot
        EDIT_WRAP = 16,  // with Wide: the range wraps round the end of the channel
    };
    QString name;
    quint32 width = 0;
    quint32 flags = 0;
    boost::dynamic_bitset<> elements;
};

struct EditableFunction {
    quint32 functionId = 0;
    qint32 kind = -1;
    quint32 mask = 0;
    bool dali = false;   // technology of the first element registered
    int uniformity = 0;  // 0 none registered, 2 one technology, 1 mixed
    std::vector<EditRange> ranges;
};

// (name, width, flags) of one range, as the widgets list them.
struct EditRangeInfo {
    QString name;
    quint32 width = 0;
    quint32 flags = 0;
    friend bool operator==(const EditRangeInfo&, const EditRangeInfo&) = default;
};

// Intensity, cyan, magenta, yellow and colour temperature of one element.
using IntensityColourValue = std::array<EditValue, 5>;

class Editor : public QObject, private LookStateCache::MergeHooks {
    Q_OBJECT
public:
    static constexpr std::size_t ElementCapacity = 60000;
    static constexpr std::size_t FunctionCapacity = 128;
    static constexpr centisecs NoFadeTime = 2147483647;
    static constexpr quint32 SelectionKindElements = 3;

    // Result flags of the edit operations.
    enum Result : int { Refresh = 1, Values = 2, RebuildRanges = 4 };

    // The engine operations the editor uses; by default the process engine's.
    struct Engine {
        std::function<void(const Look&, bool whole)> postLook;
        std::function<void()> releaseLook;
        std::function<void()> synchronise; // waits
        std::function<bool(quint32 element, quint32 function, ParamState&)> liveState;
        std::function<std::optional<quint16>(quint32 element, quint32 function)> liveLevel;
    };
    static Engine playbackEngine();

    using SelectionOrder = std::function<quint32(quint32 elementId)>;

    // Makes the process-wide editor (a previous one is destroyed) and returns it.
    static Editor* create(SelectionManager* selection, SelectionOrder selectionOrder, Engine engine = playbackEngine());
    static Editor* instance();
    ~Editor() override;

    // ---- Project life
    void clear();
    void rebuild();
    void onFixturesChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureElementsChanged(const Archive::ArrayChangeSignal& signal);
    void onSelectionChanged(const IdChangeSet& removed, const IdChangeSet& added);

    // ---- Look provider
    void setLookProvider(std::shared_ptr<LookProvider> provider);
    bool hasLookProvider() const { return m_provider != nullptr; }
    void reload();
    void reloadAndNotify();
    void buildLook(Look& look) const;
    void loadLook(const Look& look);
    void swapLook(Look& look);
    void setLiveSuspended(bool on);
    bool isLiveSuspended() const { return m_liveSuspended; }

    // ---- Look settings
    void setFadeTime(centisecs fade);
    centisecs fadeTime() const { return m_fadeTime; }
    void setSkew(quint16 type, quint16 direction);
    void setRepeat(quint16 value);
    void setBuddy(quint16 value);

    // ---- Function cache and its queries
    void rebuildFunctionCache();
    static quint32 pairedFunction(quint32 functionId);
    void getEditRanges(quint32 functionId, std::vector<EditRangeInfo>& out) const;
    static int defaultRangeIndex(const std::vector<EditRangeInfo>& ranges);
    // kinds: bit k requests kind k (8 = DALI); a request of kind 8 also requests kind 2.
    boost::dynamic_bitset<> getEditableFunctions(quint32& kinds) const;
    bool hasEditedFunctionOfKind(int kind) const;
    bool isFixtureEdited(quint32 fixtureId) const;
    // (value, state): state 0 nothing selected, 2 all agree, 1 they differ.
    std::pair<bool, int> getColourPickerState() const;
    std::pair<bool, int> getDirectColourState() const;
    const std::vector<EditableFunction>& functionCache() const { return m_functions; }
    const EditableFunction* findFunction(quint32 functionId) const;
    const std::map<quint32, std::set<quint32>>& directColourFunctions() const { return m_directColourFunctions; }
    const std::map<quint32, std::set<quint32>>& directColourElements() const { return m_directColourElements; }
    bool intensityCountsAsColour() const { return m_intensityIsColour; }
    // Whether the range sets changed for the element (4) when a mode function's level moves.
    int onModeValueChanged(quint32 elementId, const FixtureModelElement& modelElement, quint32 functionId,
                           std::optional<quint16> oldLevel, std::optional<quint16> newLevel);

    // ---- Value queries
    bool getRangeValue(quint32 elementId, const LookStateCache::Element& element, const FixtureModelElement& modelElement,
                       quint32 functionId, EditValue& out) const;
    void getFunctionValues(quint32 function, std::vector<EditValue>& out) const;
    void getFunctionValues(quint32 a, quint32 b, std::vector<std::array<EditValue, 2>>& out) const;
    void getFunctionValues(quint32 a, quint32 b, quint32 c, std::vector<std::array<EditValue, 3>>& out) const;
    void getIntensityColourValues(std::vector<IntensityColourValue>& out, bool withIntensity) const;
    using ModelValues = std::map<quint32, std::map<quint32, std::set<qint32>>>;
    void getModelValues(ModelValues& out) const;
    void getLiveModelValues(ModelValues& out) const;
    void getDaliValues(std::vector<DaliEl>& out) const;

    // ---- Edits
    int editFunction(quint32 function, const EditValue& value);
    int editFunctionPair(quint32 a, quint32 b, const EditValue& valueA, const EditValue& valueB);
    int editFunctionTriple(quint32 a, quint32 b, quint32 c, const EditValue& valueA, const EditValue& valueB,
                           const EditValue& valueC);
    int releaseFunctions(const std::vector<quint32>& functionIds);
    int releaseFunction(quint32 functionId) { return releaseFunctions({functionId}); }
    int releaseKind(int kind);
    int captureLiveValues(int kind);
    // values: intensity, cyan, magenta, yellow, colour temperature.
    int editIntensityColour(const IntensityColourValue& values, bool withColour, bool withTemperature);
    int editModelFunction(quint32 modelId, quint32 functionId, qint32 position);
    int editDaliLevels(const DaliEl& request);

    // ---- State, for views and tests
    int sequenceNumber() const { return m_sequence; }
    const boost::dynamic_bitset<>& functionsPresent() const { return m_functionsPresent; }
    const boost::dynamic_bitset<>& selectedDmxElements() const { return m_selectedDmx; }
    const boost::dynamic_bitset<>& selectedDaliElements() const { return m_selectedDali; }
    const LookStateCache& dmxCache() const { return m_dmx; }
    const std::map<quint32, DaliEl>& daliCache() const { return m_dali; }
    quint16 skewType() const { return m_skewType; }
    quint16 skewDirection() const { return m_skewDirection; }
    quint16 skewRepeat() const { return m_repeat; }
    quint16 skewBuddy() const { return m_buddy; }

signals:
    void lookModified(int sequenceNum);
    void fadeTimeChanged(centisecs fadeTime);
    void rebuildEditorRequest();
    void reloaded();

private:
    Editor(SelectionManager* selection, SelectionOrder order, Engine engine);

    struct Target {
        quint32 function = 0;
        EditValue value;
        const EditRange* range = nullptr;
    };

    void rebuildDmxCache();
    void refreshKindMasks();
    quint32 kindMask(quint32 functionId) const;
    void setPendingLook(const LkelSet& set);
    void flushEdit();
    void postWholeLook();
    void nextSequenceFor(quint32 function);

    EditableFunction* findOrAddFunction(bool daliElement, quint32 functionId);
    EditableFunction* findFunction(quint32 functionId);
    bool addSlotRanges(quint32 elementId, const FixtureElementCache& element, quint32 functionId, const Parameter& def);
    bool addNamedRange(quint32 elementId, quint32 functionId, const QString& name);
    bool removeElementRanges(quint32 elementId, quint32 functionId);
    QString slotName(const FixtureElementCache& element, quint32 functionId, std::size_t slot) const;

    int applyEdit(LkelSet& set, const std::vector<Target>& targets);
    int runEdit(const std::vector<std::pair<quint32, EditValue>>& edits);
    int releaseInto(LkelSet& set, const std::vector<quint32>& functionIds);
    void writeState(LkelSet& set, quint32 elementId, LookStateCache::Element& element, quint32 function,
                    ParamState& state);
    bool leaveDirectColour(LkelSet& set);
    int applyDaliLevels(quint32 elementId, const DaliEl& request, bool direct);
    void splitDaliColour(DaliEl& levels, const FixtureModelElement* modelElement, int red, int green, int blue) const;
    void captureLiveState(quint32 elementId, LookStateCache::Element& element, const FixtureModelElement& modelElement,
                          LkelSet& set);
    const FixtureModelElement* modelElementOf(quint32 elementId, FixtureElementCache& cache) const;

    // LookStateCache::MergeHooks
    void stateChanged(quint32 elementId, quint32 functionId, std::optional<quint16> oldLevel,
                      std::optional<quint16> newLevel) override;
    void entryMatched(quint32 elementId, LookStateCache::Element& element, const Lkel& entry) override;

    int m_lastFunction = -1;
    int m_sequence = 0;
    SelectionManager* m_selection;
    SelectionOrder m_selectionOrder;
    Engine m_engine;
    boost::dynamic_bitset<> m_functionsPresent;
    boost::dynamic_bitset<> m_selectedDmx;
    boost::dynamic_bitset<> m_selectedDali;
    std::vector<EditableFunction> m_functions;
    std::map<quint32, std::set<quint32>> m_directColourFunctions;
    std::map<quint32, std::set<quint32>> m_directColourElements;
    bool m_intensityIsColour = false;
    LookStateCache m_dmx;
    std::map<quint32, DaliEl> m_dali;
    Look m_pending;
    std::shared_ptr<LookProvider> m_provider;
    bool m_liveSuspended = false;
    centisecs m_fadeTime = NoFadeTime;
    quint16 m_skewType = 0xFFFF;
    quint16 m_skewDirection = 0xFFFF;
    quint16 m_repeat = 0xFFFF;
    quint16 m_buddy = 0xFFFF;
    std::array<quint32, FunctionCapacity> m_kindMasks{};
    // While a look loads: the fixture of the element handled before, for the direct colour test.
    FixtureElementCache* m_loadElements = nullptr;
    bool m_loadSupportsDirectColour = false;
};
