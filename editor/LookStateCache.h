#pragma once
// The dense form of a look for editing: per DMX fixture element of the project, one parameter
// state for every function its model element offers, whether or not the look sets it. Built from
// the project's fixtures, filled from a look (mergeLook), changed by edits and written back into
// a look (writeLook). The live editor keeps one as its DMX cache; the static-scene look
// normalisation uses one to carry looks over fixture model changes.
//
// GUI thread only.

#include "model/fixtures/FixtureModel.h"
#include "programming/Lkel.h"

#include <boost/container/flat_map.hpp>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class Fixture;
class Look;

// Where the live editor reports its inconsistencies.
inline constexpr const char* EditorSourceName = "editor/editor";
void editorInternalError(const char* message, unsigned int line);

// The state of one function of one fixture element (36 bytes).
struct ParamState {
    static constexpr quint16 NoLevel = 0xFFFF;
    enum Flag : quint16 { HasLevel = 1, HasEffect = 2, Released = 4 };

    quint16 level = NoLevel;
    quint16 flags = 0;
    quint32 sub = 0;
    quint32 effectType = 0;
    quint32 size = 0;
    quint32 period = 0;
    quint32 offset = 0;
    quint32 cycle = 0;
    quint16 style = 0;
    quint16 spreadReverse = 0;
    quint8 flagA = 0;
    quint8 direction = 0;
    quint8 flagB = 0;

    bool hasLevel() const { return (flags & HasLevel) != 0; }
    bool hasEffect() const { return (flags & HasEffect) != 0; }
    bool isReleased() const { return (flags & Released) != 0; }
    void reset() { *this = ParamState(); }

    // Takes a level or release entry. Reference and sequence entries (types 2, 3, 5, 7) carry
    // no level: the caller skips them.
    void fromLkel(const Lkel& entry);
    void toLkel(quint32 elementId, quint32 functionId, Lkel& out) const;

    friend bool operator==(const ParamState&, const ParamState&) = default;
};

// A release entry (type 1) for one element and function.
void makeReleaseEntry(quint32 elementId, quint32 functionId, Lkel& out);
// Whether an entry is a reference or sequence entry, which a static-scene look never holds.
bool isReferenceEntry(const Lkel& entry);

// Look entries ordered by (element, function); inserting an equivalent entry replaces it.
struct LkelOrder {
    bool operator()(const Lkel& a, const Lkel& b) const;
};
// Kept as a sorted vector: edits produce their entries in ascending order almost always, so an
// insertion is an append.
class LkelSet {
public:
    void insert(const Lkel& entry);
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Lkel> m_entries;
};

class LookStateCache {
public:
    using States = boost::container::flat_map<quint32, ParamState>;
    struct Element {
        States states;
        bool absent = true;      // the loaded look has no entry for the element
        bool directColour = false; // the element's colour is held in its direct colour functions
    };
    using Elements = std::map<quint32, Element>;

    // What the live editor does while a look loads.
    class MergeHooks {
    public:
        virtual ~MergeHooks() = default;
        // A state was set from an entry or emptied; levels are given for states holding a
        // level without an effect (old) and for non-release entries (new).
        virtual void stateChanged(quint32 elementId, quint32 functionId, std::optional<quint16> oldLevel,
                                  std::optional<quint16> newLevel) = 0;
        // A level or release entry was taken into the element's state.
        virtual void entryMatched(quint32 elementId, Element& element, const Lkel& entry) = 0;
    };

    struct MergeOptions {
        // Read each element's fixture and empty the elements of fixtures that are not DMX.
        bool readFixtures = true;
        // Carry levels over a fixture model change: the committed fixture gives the old model,
        // the fixture with pending edits the new one.
        bool convert = false;
        int databaseId = 0;
        MergeHooks* hooks = nullptr;
    };

    // Capacity hint for writeLook: grows when a state gains a level.
    quint32 entryCount = 0;
    Elements elements;

    Element* find(quint32 elementId);
    const Element* find(quint32 elementId) const;

    // Empties the map; the entry count stays.
    void clear() { elements.clear(); }
    // Every state becomes empty; element flags stay.
    void resetStates();
    // An entry with an empty state per function for every element of every DMX fixture (read
    // with pending edits first).
    void build(int databaseId = 0);
    void mergeLook(const Look& look, const MergeOptions& options);
    void mergeLook(const Look& look) { mergeLook(look, MergeOptions()); }
    // Clears the look and appends one entry for each state that has a level, in element and
    // function order, leaving out elements marked absent.
    void writeLook(Look& look) const;

    // Calls fn(fixture id, fixture, element id, model element) for every element of every
    // fixture, in fixture id and element order. Elements beyond the model's element count are
    // skipped with an internal error. committed: the committed view, else pending edits first.
    using ElementVisitor =
        std::function<void(quint32 fixtureId, const Fixture&, quint32 elementId, const FixtureModelElement&)>;
    static void forEachFixtureElement(int databaseId, bool committed, const ElementVisitor& fn);
};
