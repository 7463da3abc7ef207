#include "appengine/GuiFeaturesManager.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/GuiFeatures.h"

#include <algorithm>
#include <bit>

namespace {

constexpr quint32 MiscArray = 0;
constexpr quint32 GuiFeaturesObject = 2;
constexpr std::size_t IdBlock = 32;
constexpr std::size_t IdLimit = GuiFeaturesManager::NoListener; // ids 0 to 0xFFFE

// Slot values below 3 are markers, not objects.
const void* objectOf(const Archive::ConstObjectPtr<>& p)
{
    const void* raw = p.get();
    return reinterpret_cast<quintptr>(raw) < 3 ? nullptr : raw;
}

} // namespace

GuiFeaturesManager::GuiFeaturesManager(QObject* parent)
    : QObject(parent)
    , m_freeIds(1, (quint64(1) << IdBlock) - 1)
    , m_idCapacity(IdBlock)
{
}

GuiFeaturesManager::~GuiFeaturesManager() = default;

quint16 GuiFeaturesManager::addListener(Callback callback, void* user)
{
    auto lowestFree = [this]() -> std::size_t {
        for (std::size_t w = 0; w < m_freeIds.size(); ++w)
            if (m_freeIds[w])
                return w * 64 + std::size_t(std::countr_zero(m_freeIds[w]));
        return m_idCapacity;
    };
    std::size_t id = lowestFree();
    if (id >= m_idCapacity) {
        if (m_idCapacity >= IdLimit)
            return NoListener;
        const std::size_t grown = std::min(m_idCapacity + IdBlock, IdLimit);
        m_freeIds.resize((grown + 63) / 64, 0);
        for (std::size_t i = m_idCapacity; i < grown; ++i)
            m_freeIds[i / 64] |= quint64(1) << (i % 64);
        m_idCapacity = grown;
        id = lowestFree();
    }
    m_freeIds[id / 64] &= ~(quint64(1) << (id % 64));
    m_listeners[quint16(id)] = Entry{std::move(callback), user};
    return quint16(id);
}

void GuiFeaturesManager::removeListener(quint16 id)
{
    if (m_listeners.erase(id) == 0)
        return;
    m_freeIds[id / 64] |= quint64(1) << (id % 64);
}

void GuiFeaturesManager::recompute(const GuiFeatures& states)
{
    const quint64 oldEnabled = m_enabled, oldInUse = m_inUse, oldDisabled = m_disabled;
    quint64 enabled = 0, inUse = 0, disabled = 0;
    const auto record = Archive::databaseExists() ? UsageTracker::committedRecord<GuiFeatureUsage>()
                                                  : Archive::ConstObjectPtr<GuiFeatureUsage>();
    auto used = [&](int f) { return record && record->isUsed(f); };
    auto available = [&](int key) { return record && record->hasHint(key); };
    for (int f = 0; f < FeatureCount; ++f) {
        const quint64 bit = quint64(1) << f;
        const qint32 state = states.getFeatureState(f);
        bool offered = false;
        if (state != GuiFeatures::Disabled)
            offered = f == ProxyFeature ? available(ProxyHintA) && available(ProxyHintB) : available(f);
        if (used(f)) {
            enabled |= bit;
            inUse |= bit;
        } else if (offered || state == GuiFeatures::Enabled) {
            enabled |= bit;
        }
        if (state == GuiFeatures::Disabled)
            disabled |= bit;
    }
    m_enabled = enabled;
    m_inUse = inUse;
    m_disabled = disabled;
    const quint64 changed = (enabled ^ oldEnabled) | (inUse ^ oldInUse) | (disabled ^ oldDisabled);

    // A callback may add or remove listeners: walk by id, looking each next one up afresh.
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        const quint16 id = it->first;
        const Entry entry = it->second;
        entry.callback(entry.user, changed);
        it = m_listeners.upper_bound(id);
    }
}

void GuiFeaturesManager::recompute()
{
    if (!Archive::databaseExists())
        return deactivate();
    const Archive::ConstObjectPtr<GuiFeatures> stored(Archive::getObject(MiscArray, GuiFeaturesObject));
    const GuiFeatures none;
    recompute(stored ? *stored : none);
}

void GuiFeaturesManager::onGuiFeaturesChanged(const Archive::ObjectChangeSignal& signal)
{
    if (objectOf(signal.oldObject) == objectOf(signal.newObject))
        return;
    const Archive::ConstObjectPtr<GuiFeatures> next(signal.newObject);
    if (objectOf(signal.newObject) && next)
        recompute(*next);
    else
        recompute();
}

void GuiFeaturesManager::onFeatureUsageChanged(const Archive::ObjectChangeSignal& signal)
{
    if (objectOf(signal.oldObject) == objectOf(signal.newObject))
        return;
    recompute();
}

void GuiFeaturesManager::activate()
{
    if (!Archive::databaseExists())
        return;
    const Archive::ConstObjectPtr<GuiFeatures> stored(Archive::getObject(MiscArray, GuiFeaturesObject));
    if (stored)
        recompute(*stored);
}

void GuiFeaturesManager::deactivate()
{
    m_enabled = m_inUse = m_disabled = 0;
}

void GuiFeaturesManager::connectToProject()
{
    disconnectFromProject();
    m_countsTransponder = std::make_unique<Archive::ObjectTransponder>(Usage::ArrayId, GuiFeatureUsage::Kind);
    m_countsTransponder->callback = [this](const Archive::ObjectChangeSignal& s) { onFeatureUsageChanged(s); };
    m_statesTransponder = std::make_unique<Archive::ObjectTransponder>(MiscArray, GuiFeaturesObject);
    m_statesTransponder->callback = [this](const Archive::ObjectChangeSignal& s) { onGuiFeaturesChanged(s); };
    activate();
}

void GuiFeaturesManager::disconnectFromProject()
{
    m_countsTransponder.reset();
    m_statesTransponder.reset();
    deactivate();
}

GuiFeatureListener::GuiFeatureListener(GuiFeaturesManager& manager)
    : m_manager(manager)
{
    m_id = m_manager.addListener(
        [this](void*, const quint64& changed) {
            if (changed & m_watched)
                guiFeaturesChanged();
        },
        nullptr);
}

GuiFeatureListener::~GuiFeatureListener()
{
    m_manager.removeListener(m_id);
}

void GuiFeatureListener::watchFeature(int feature, bool on)
{
    if (feature < 0 || feature >= GuiFeaturesManager::FeatureCount)
        return;
    const quint64 bit = quint64(1) << feature;
    m_watched = on ? m_watched | bit : m_watched & ~bit;
}

void GuiFeatureListener::watchAllFeatures(bool on)
{
    m_watched = on ? GuiFeaturesManager::AllFeatures : 0;
}

bool GuiFeatureListener::isWatching(int feature) const
{
    return feature >= 0 && feature < GuiFeaturesManager::FeatureCount && (m_watched >> feature & 1u);
}
