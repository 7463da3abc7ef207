#include "playback/media/PlayTarget.h"

#include "playback/Compositor.h"
#include "playback/media/MediaPlayerPlayEl.h"

#include "model/Composition.h"

PlayTarget::PlayTarget(qint32 number) : m_number(number) {}

PlayTarget::~PlayTarget() = default;

PlayEl* PlayTarget::handledPlayingElementOf(const PlaybackBase& playback) const
{
    if (m_refreshIndex <= 0)
        return nullptr;
    const std::size_t handled = std::min<std::size_t>(std::size_t(m_refreshIndex), m_playEls.size());
    for (std::size_t i = m_playEls.size() - handled; i < m_playEls.size(); ++i) {
        PlayEl* e = m_playEls[i].get();
        if (&e->playback() == &playback && e->state() == PlayEl::Normal)
            return e;
    }
    return nullptr;
}

void PlayTarget::refresh(Compositor& compositor, qint64 t)
{
    m_refreshIndex = 0;
    // Elements are neither added nor removed during the walk: ended elements stay until their
    // playback removes them.
    for (std::size_t i = m_playEls.size(); i-- > 0;) {
        PlayEl* element = m_playEls[i].get();
        m_currentPlayEl = element;
        element->refresh(*this);
        ++m_refreshIndex;
    }
    m_refreshIndex = -1;
    for (auto& [composition, properties] : m_overrides) {
        bool changed = false;
        for (qint32 kind = 1; kind <= 4; ++kind)
            changed |= LiveChannels::evaluate(*LiveChannels::channelOf(properties, kind), t);
        if (changed)
            compositor.clearTargetLookups(composition, m_number);
    }
}

void PlayTarget::compose(qint32& counter, Compositor& compositor, const CompositionLookup& compositions)
{
    for (const std::unique_ptr<PlayEl>& owned : m_playEls) {
        auto* element = static_cast<MediaPlayerPlayEl*>(owned.get());
        if (element->state() == PlayEl::Ended) {
            element->outputOrder = -1;
            continue;
        }
        if (counter > 256)
            return;
        const qint32 c = element->compositionIndex();
        const Composition* composition = c >= 0 && c < 100 && compositions ? compositions(quint32(c)) : nullptr;
        const ContentTarget* contentTarget = composition ? composition->getContentTarget(quint8(m_number)) : nullptr;
        if (contentTarget) {
            const ContentTargetProperties* live = properties(quint32(c));
            for (const auto& [instance, record] : contentTarget->instances()) {
                const unsigned int key = (unsigned(c) << 8) | ((unsigned(m_number) << 4) & 0xF0) | (instance & 0x0F);
                compositor.doComposition(element, unsigned(counter), key, *contentTarget, record,
                                         unsigned(getMasterLevel()), live);
            }
        }
        element->outputOrder = counter;
        ++counter;
    }
}

void PlayTarget::updateOnstage(Compositor& compositor, unsigned int outputNumber)
{
    for (const std::unique_ptr<PlayEl>& owned : m_playEls) {
        auto* element = static_cast<MediaPlayerPlayEl*>(owned.get());
        const bool onstage = element->outputOrder >= 0
                             && compositor.getOnstageCount(outputNumber, unsigned(element->outputOrder)) != 0;
        element->setFlag(PlayEl::Used, onstage);
        if (onstage)
            element->playback().contentActive = true;
    }
}

void PlayTarget::setOverride(qint32 kind, quint32 composition, qint64 start, const TransitionRecord& record)
{
    if (kind < 1 || kind > 4 || composition >= 100)
        return;
    LiveChannels::start(*LiveChannels::channelOf(m_overrides[composition], kind), start, record);
}

const ContentTargetProperties* PlayTarget::properties(quint32 composition) const
{
    const auto it = m_overrides.find(composition);
    return it == m_overrides.end() ? nullptr : &it->second;
}
