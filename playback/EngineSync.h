#pragma once
// The project changes the engine has been told of and not yet applied: per reloaded archive
// array, the changed objects by id with their state after the change and before it (null after:
// removed; null before: created). Notifications merge into these on the GUI thread under the
// engine mutex; the playback thread applies and empties them at its next pass once the edit that
// reported them is complete.

#include "archive/ObjectPtr.h"

#include <QtCore/QtGlobal>

#include <map>

struct EngineChange {
    Archive::ConstObjectPtr<> after;
    Archive::ConstObjectPtr<> before;
};

using EngineChangeSet = std::map<quint32, EngineChange>;

struct EngineChanges {
    // Array id -> its change set.
    std::map<quint32, EngineChangeSet> sets;

    // Merges one change: an id already present keeps its first before-state and takes the
    // latest after-state.
    void merge(quint32 arrayId, quint32 objectId, const Archive::ConstObjectPtr<>& after,
               const Archive::ConstObjectPtr<>& before);
    // Takes the array's set out (empty when none).
    EngineChangeSet take(quint32 arrayId);
};

// The change bits, one per reloaded group of arrays, and the arrays behind them.
namespace ChangeBit {
enum : quint32 {
    Controllers = 0x1,
    Universes = 0x2,
    Cuelists = 0x4,
    FixtureElements = 0x8,
    Timelines = 0x10,
    Groups = 0x20,
    StaticScenes = 0x40,
    Fixtures = 0x80,
    CrossfadePaths = 0x100,
    DimmerCurves = 0x200,
    FxTables = 0x400,
    FrameArrays = 0x800,
    DriverRefresh = 0x1000,
    PixtureContainers = 0x2000,
    Compositions = 0x4000,
    Layouts = 0x8000,
    PixelMatrices = 0x10000,
    Adjustments = 0x20000,
    PlaybackGroups = 0x4000000,
};
}

// The bit of an array (0 for arrays the engine only holds changes for) and whether the array
// keeps a change set.
quint32 changeBitOfArray(quint32 arrayId, bool* keepsChangeSet = nullptr);
