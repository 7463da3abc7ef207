#pragma once
// The engine's registry of dynamic text areas: for every text element with a dynamic text slot
// the build records the element's text parameters and the size of the area it is drawn on, under
// the key (timeline number << 16 | slot). A changed record is marked for drawing again and the
// change callbacks of its key run. The text renderer draws from these records.
//
// Safe from any thread; callbacks run on the registering thread, outside the registry's lock.

#include "programming/ContentRecords.h"

#include <QtCore/QSize>

#include <functional>
#include <optional>

namespace DynamicTextRegistry {

inline quint32 key(quint32 timeline, quint16 slot)
{
    return timeline << 16 | slot;
}

struct Record {
    DynamicTextParameters text;
    QSize size;
    bool needsDrawing = true;
};

// Records or updates the area; true when anything changed (the record is then marked for
// drawing again).
bool registerText(quint32 timeline, quint16 slot, const DynamicTextParameters& text, QSize size);
// The record of a key; nothing when absent.
std::optional<Record> find(quint32 key);
// The area's size, (-1, -1) when absent.
QSize size(quint32 key);
// The renderer drew the record.
void markDrawn(quint32 key);
// Forgets every record (project close).
void clear();

// The text renderer's receiver of every area the build records (timeline object id, slot),
// called on the recording thread outside the registry's lock. One at a time; empty removes it.
using BuildHook = void (*)(quint32 timeline, quint16 slot, const DynamicTextParameters& text, QSize size);
void setBuildHook(BuildHook hook);

// Change callbacks per key; the id unregisters.
using Callback = std::function<void(quint32 key)>;
quint32 addCallback(quint32 key, Callback callback);
void removeCallback(quint32 key, quint32 id);

} // namespace DynamicTextRegistry
