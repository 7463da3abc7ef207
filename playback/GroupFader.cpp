#include "playback/GroupFader.h"

#include "playback/PlaybackEngine.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

constexpr qint32 Full = 0x10000;
constexpr quint32 GroupArrayId = 5;

} // namespace

QString GroupFaderKey::text() const
{
    switch (kind()) {
    case GroupKind:
        return QStringLiteral("Group %1").arg(groupId());
    case ContentTargetKind:
        return QStringLiteral("Content target %1 of element %2").arg(target()).arg(element());
    case SpaceKind:
        return QStringLiteral("Space %1").arg(spaceId());
    default:
        return QStringLiteral("Invalid GroupFaderKey");
    }
}

QEvent::Type GroupFaderChangeEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType(-1));
    return registered;
}

// ---- Linking states to elements (fader mutex held)

void PlaybackEngine::applyGroupFader(GroupFaderKey key, GroupFaderState& state)
{
    if (key.kind() == GroupFaderKey::GroupKind) {
        std::vector<quint32> elements;
        groupElements(key.groupId(), elements);
        for (quint32 id : elements)
            if (PlayFixElement* element = m_playFixElements.find(id))
                element->addMaster(&state);
        if (key.groupId() == 1)
            for (CompositionElement* element : m_compositionElements)
                element->attachFader(&state, GroupFaderKey::EveryTarget);
    } else if (key.kind() == GroupFaderKey::ContentTargetKind) {
        if (CompositionElement* element = m_compositionElements.find(key.element()))
            element->attachFader(&state, key.target());
    }
}

void PlaybackEngine::detachGroupFader(GroupFaderKey key, GroupFaderState& state)
{
    if (key.kind() == GroupFaderKey::GroupKind) {
        std::vector<quint32> elements;
        groupElements(key.groupId(), elements);
        for (quint32 id : elements)
            if (PlayFixElement* element = m_playFixElements.find(id))
                element->removeMaster(&state);
        // Elements no longer in the group (its members changed) still hold the state: they let
        // go too, so that nothing points at a removed fader.
        if (state.userCount > 0)
            for (PlayFixElement* element : m_playFixElements)
                element->removeMaster(&state);
        if (key.groupId() == 1)
            for (CompositionElement* element : m_compositionElements)
                element->detachFader(&state, GroupFaderKey::EveryTarget);
    } else if (key.kind() == GroupFaderKey::ContentTargetKind) {
        if (CompositionElement* element = m_compositionElements.find(key.element()))
            element->detachFader(&state, key.target());
    }
}

bool PlaybackEngine::expandFaderKey(GroupFaderKey key, const std::function<void(GroupFaderKey)>& operation) const
{
    if (key.kind() != GroupFaderKey::ContentTargetKind)
        return true;
    if (key.element() == GroupFaderKey::EveryElement) {
        // Every composition element in creation order, each under its own index.
        std::map<const CompositionElement*, quint8> indexOf;
        for (std::size_t id = 0; id < m_compositionElements.capacity(); ++id)
            if (const CompositionElement* element = m_compositionElements.find(qint64(id)))
                indexOf.emplace(element, quint8(id));
        std::vector<quint8> ordered;
        for (const CompositionElement* element : m_compositionElements)
            ordered.push_back(indexOf.at(element));
        for (quint8 index : ordered)
            operation(key.withElement(index));
        return false;
    }
    if (key.target() == GroupFaderKey::EveryTarget) {
        if (const CompositionElement* element = m_compositionElements.find(key.element()))
            for (quint8 target : element->contentTargets())
                operation(key.withTarget(target));
        return false;
    }
    return true;
}

// ---- Set operations (playback thread)

void PlaybackEngine::setGroupFader(GroupFaderKey key, qint64 startTime, qint32 level, qint32 fade, qint32 delay)
{
    if (!expandFaderKey(key, [&](GroupFaderKey k) { setGroupFader(k, startTime, level, fade, delay); }))
        return;
    std::lock_guard<std::mutex> lock(m_faderMutex);
    auto [it, inserted] = m_groupFaders.try_emplace(key);
    GroupFaderState& state = it->second;
    state.startLevel = state.level;
    state.targetLevel = level;
    state.startTime = startTime;
    state.fade = fade;
    state.delay = delay;
    applyGroupFader(key, state);
}

void PlaybackEngine::increaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay)
{
    if (!expandFaderKey(key, [&](GroupFaderKey k) { increaseGroupFader(k, startTime, amount, fade, delay); }))
        return;
    std::lock_guard<std::mutex> lock(m_faderMutex);
    auto it = m_groupFaders.find(key);
    if (it == m_groupFaders.end())
        return; // already full
    GroupFaderState& state = it->second;
    state.targetLevel = qint32(std::min<qint64>(qint64(state.targetLevel) + amount, Full));
    state.startLevel = state.level;
    state.startTime = startTime;
    state.fade = fade;
    state.delay = delay;
}

void PlaybackEngine::decreaseGroupFader(GroupFaderKey key, qint64 startTime, qint32 amount, qint32 fade, qint32 delay)
{
    if (!expandFaderKey(key, [&](GroupFaderKey k) { decreaseGroupFader(k, startTime, amount, fade, delay); }))
        return;
    std::lock_guard<std::mutex> lock(m_faderMutex);
    auto it = m_groupFaders.find(key);
    if (it != m_groupFaders.end()) {
        GroupFaderState& state = it->second;
        state.targetLevel = amount >= state.targetLevel ? 0 : state.targetLevel - amount;
        state.startLevel = state.level;
        state.startTime = startTime;
        state.fade = fade;
        state.delay = delay;
        return;
    }
    GroupFaderState& state = m_groupFaders[key];
    state.targetLevel = std::max(Full - amount, 0);
    state.startTime = startTime;
    state.fade = fade;
    state.delay = delay;
    applyGroupFader(key, state);
}

quint16 PlaybackEngine::groupFaderPercent(GroupFaderKey key)
{
    std::lock_guard<std::mutex> lock(m_faderMutex);
    auto it = m_groupFaders.find(key);
    if (it == m_groupFaders.end())
        return 100;
    return quint16((qint64(std::max(it->second.level, 0)) * 100 + 0x8000) >> 16);
}

std::optional<GroupFaderState> PlaybackEngine::groupFader(GroupFaderKey key)
{
    std::lock_guard<std::mutex> lock(m_faderMutex);
    auto it = m_groupFaders.find(key);
    if (it == m_groupFaders.end())
        return std::nullopt;
    return it->second;
}

std::size_t PlaybackEngine::groupFaderCount()
{
    std::lock_guard<std::mutex> lock(m_faderMutex);
    return m_groupFaders.size();
}

void PlaybackEngine::tickGroupFaders(qint64 now)
{
    {
        // An idle installation has no faders: nothing to allocate or visit.
        std::lock_guard<std::mutex> lock(m_faderMutex);
        if (m_groupFaders.empty())
            return;
    }
    std::size_t capacity = 0;
    if (Archive::databaseExists() && Archive::findArray(GroupArrayId))
        capacity = Archive::objectCapacity(GroupArrayId);
    boost::dynamic_bitset<quint64> changed(capacity);
    bool anyChange = false;
    auto mark = [&](GroupFaderKey key) {
        anyChange = true;
        if (key.kind() == GroupFaderKey::GroupKind && key.groupId() < changed.size())
            changed.set(key.groupId());
    };
    {
        std::lock_guard<std::mutex> lock(m_faderMutex);
        for (auto it = m_groupFaders.begin(); it != m_groupFaders.end();) {
            const GroupFaderKey key = it->first;
            GroupFaderState& state = it->second;
            bool finished = false;
            if (state.level == state.targetLevel) {
                finished = state.level == Full;
            } else {
                const qint32 elapsed = qint32(now - state.startTime);
                if (state.startTime > now || elapsed < state.delay) {
                    state.level = state.startLevel;
                } else if (state.fade != 0 && elapsed - state.delay < state.fade) {
                    const qint64 fraction = (qint64(elapsed - state.delay) << 16) / state.fade;
                    state.level = state.startLevel
                                  + qint32(((qint64(state.targetLevel) - state.startLevel) * fraction + 0x8000) >> 16);
                } else {
                    state.level = state.targetLevel;
                    finished = state.level == Full;
                }
                mark(key);
            }
            if (finished) {
                detachGroupFader(key, state);
                mark(key);
                it = m_groupFaders.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!anyChange || changed.none())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    auto* event = new GroupFaderChangeEvent;
    event->bitCount = qint64(changed.size());
    event->groups = std::move(changed);
    event->flag = 1;
    QCoreApplication::postEvent(application, event, Qt::NormalEventPriority);
}

void PlaybackEngine::clearElementState()
{
    for (PlayFixElement* element : m_playFixElements)
        element->clearMasters();
    for (CompositionElement* element : m_compositionElements)
        element->resetParameters();
    std::lock_guard<std::mutex> lock(m_faderMutex);
    m_groupFaders.clear();
}
