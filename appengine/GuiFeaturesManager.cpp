#include "appengine/GuiFeaturesManager.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/GuiFeatures.h"

#include <algorithm>

namespace {

constexpr quint32 MiscArray = 0;
constexpr quint32 GuiFeaturesObject = 2;

} // namespace

GuiFeaturesManager::GuiFeaturesManager(QObject* parent)
    : QObject(parent)
{
}

GuiFeaturesManager::~GuiFeaturesManager()
{
    for (GuiFeatureListener* listener : m_listeners)
        listener->m_manager = nullptr;
}

void GuiFeaturesManager::connectToProject()
{
    disconnectFromProject();
    auto follow = [this](const Archive::ObjectChangeSignal&) { recompute(); };
    m_countsTransponder = std::make_unique<Archive::ObjectTransponder>(Usage::ArrayId, GuiFeatureUsage::Kind);
    m_countsTransponder->callback = follow;
    m_statesTransponder = std::make_unique<Archive::ObjectTransponder>(MiscArray, GuiFeaturesObject);
    m_statesTransponder->callback = follow;
    recompute();
}

void GuiFeaturesManager::disconnectFromProject()
{
    m_countsTransponder.reset();
    m_statesTransponder.reset();
    apply({});
}

void GuiFeaturesManager::recompute()
{
    if (!Archive::databaseExists())
        return apply({});
    const Archive::ConstObjectPtr<GuiFeatures> stored(Archive::getObject(MiscArray, GuiFeaturesObject));
    const GuiFeatures defaults;
    const GuiFeatures& states = stored ? *stored : defaults;
    const auto counts = UsageTracker::committedRecord<GuiFeatureUsage>();
    const GuiFeatureUsage none;
    const GuiFeatureUsage& usage = counts ? *counts : none;

    std::array<FeatureState, FeatureCount> next{};
    for (int f = 0; f < FeatureCount; ++f) {
        const qint32 s = states.getFeatureState(f);
        const bool used = usage.isUsed(f);
        bool hinted = false;
        if (s != GuiFeatures::Disabled)
            hinted = f == ProxyFeature ? usage.hasHint(ProxyHintA) && usage.hasHint(ProxyHintB) : usage.hasHint(f);
        next[f] = {used || hinted || s == GuiFeatures::Enabled, used, s == GuiFeatures::Disabled};
    }
    apply(next);
}

void GuiFeaturesManager::apply(const std::array<FeatureState, FeatureCount>& states)
{
    std::vector<int> changed;
    for (int f = 0; f < FeatureCount; ++f)
        if (!(states[f] == m_states[f]))
            changed.push_back(f);
    m_states = states;
    for (int f : changed) {
        // A listener may go away while others are told: work on a copy, checking membership.
        const std::vector<GuiFeatureListener*> listeners = m_listeners;
        for (GuiFeatureListener* listener : listeners)
            if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()
                && listener->isWatching(f))
                listener->guiFeatureChanged(f);
        emit featureChanged(f);
    }
}

GuiFeaturesManager::FeatureState GuiFeaturesManager::state(int feature) const
{
    return feature >= 0 && feature < FeatureCount ? m_states[feature] : FeatureState{};
}

GuiFeatureListener::GuiFeatureListener(GuiFeaturesManager* manager)
    : m_manager(manager)
{
    if (m_manager)
        m_manager->m_listeners.push_back(this);
}

GuiFeatureListener::~GuiFeatureListener()
{
    if (m_manager)
        std::erase(m_manager->m_listeners, this);
}

void GuiFeatureListener::watchFeature(int feature, bool on)
{
    if (feature < 0 || feature >= GuiFeaturesManager::FeatureCount)
        return;
    const unsigned long long bit = 1ull << feature;
    m_watched = on ? m_watched | bit : m_watched & ~bit;
}

bool GuiFeatureListener::isWatching(int feature) const
{
    return feature >= 0 && feature < GuiFeaturesManager::FeatureCount && (m_watched >> feature & 1u);
}

bool GuiFeatureListener::isFeatureEnabled(int feature) const
{
    return m_manager && m_manager->isShown(feature);
}
