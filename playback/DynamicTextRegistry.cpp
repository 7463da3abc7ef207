#include "playback/DynamicTextRegistry.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace DynamicTextRegistry {
namespace {

struct State {
    std::recursive_mutex mutex;
    std::map<quint32, Record> records;
    std::map<quint32, std::map<quint32, Callback>> callbacks;
    quint32 nextId = 1;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

static std::atomic<BuildHook> g_buildHook{nullptr};

void setBuildHook(BuildHook hook)
{
    g_buildHook.store(hook);
}

bool registerText(quint32 timeline, quint16 slot, const DynamicTextParameters& text, QSize size)
{
    if (const BuildHook hook = g_buildHook.load())
        hook(timeline, slot, text, size);
    const quint32 k = key(timeline, slot);
    std::vector<Callback> toRun;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        auto [it, created] = s.records.try_emplace(k);
        Record& r = it->second;
        if (!created && r.text == text && r.size == size)
            return false;
        r.text = text;
        r.size = size;
        r.needsDrawing = true;
        if (const auto c = s.callbacks.find(k); c != s.callbacks.end())
            for (const auto& [id, callback] : c->second)
                toRun.push_back(callback);
    }
    for (const Callback& callback : toRun)
        callback(k);
    return true;
}

std::optional<Record> find(quint32 k)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const auto it = s.records.find(k);
    if (it == s.records.end())
        return std::nullopt;
    return it->second;
}

QSize size(quint32 k)
{
    const auto r = find(k);
    return r ? r->size : QSize(-1, -1);
}

void markDrawn(quint32 k)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const auto it = s.records.find(k); it != s.records.end())
        it->second.needsDrawing = false;
}

void clear()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.records.clear();
}

quint32 addCallback(quint32 k, Callback callback)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const quint32 id = s.nextId++;
    s.callbacks[k][id] = std::move(callback);
    return id;
}

void removeCallback(quint32 k, quint32 id)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const auto it = s.callbacks.find(k);
    if (it == s.callbacks.end())
        return;
    it->second.erase(id);
    if (it->second.empty())
        s.callbacks.erase(it);
}

} // namespace DynamicTextRegistry
