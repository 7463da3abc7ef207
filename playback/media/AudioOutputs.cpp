#include "playback/media/AudioOutputs.h"

#include "playback/PlaybackEngine.h"
#include "playback/media/MediaPlayerPool.h"

#include <algorithm>

// ---- AudioWorkers

PlayAudioParam::AudioWorkers::AudioWorkers()
{
    for (int i = 0; i < WorkersPerCategory; ++i) {
        auto worker = std::make_unique<AudioWorker>();
        m_all.push_back(worker.get());
        m_store.add(std::move(worker));
    }
}

PlayAudioParam::AudioWorkers::~AudioWorkers()
{
    // Workers held by requests and the released list go back to the store, which is freed last.
    m_requests.clear();
    m_released.clear();
}

qint32 PlayAudioParam::AudioWorkers::request(const QString& path, quint32 key)
{
    const qint32 id = m_nextId++;
    auto at = std::find_if(m_requests.begin(), m_requests.end(), [key](const Request& r) { return r.key <= key; });
    Request& r = *m_requests.insert(at, Request{id, key, Worker(nullptr, {})});
    if (m_store.hasIdle()) {
        // The same file released in this pass goes on without a restart.
        auto same = std::find_if(m_released.begin(), m_released.end(),
                                 [&](const Worker& w) { return w->source() == path; });
        if (same != m_released.end()) {
            r.worker = std::move(*same);
            m_released.erase(same);
        } else {
            r.worker = m_store.take();
        }
    } else if (!m_released.empty()) {
        r.worker = std::move(m_released.front());
        m_released.pop_front();
        // Another file: the worker stops, so the element gives it its own source.
        if (r.worker->source() != path) {
            r.worker->clearSource();
            r.worker->postStop();
        }
    } else {
        for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it) {
            if (!it->worker)
                continue;
            if (key >= it->key) {
                r.worker = std::move(it->worker);
                r.worker->clearSource();
                r.worker->postStop();
            }
            break;
        }
    }
    if (r.worker)
        r.worker->postGain(m_gain);
    return id;
}

void PlayAudioParam::AudioWorkers::release(qint32 id)
{
    const auto it = std::find_if(m_requests.begin(), m_requests.end(), [id](const Request& r) { return r.id == id; });
    if (it == m_requests.end())
        return;
    Worker worker = std::move(it->worker);
    m_requests.erase(it);
    if (!worker)
        return;
    const auto waiting = std::find_if(m_requests.begin(), m_requests.end(), [](const Request& r) { return !r.worker; });
    if (waiting != m_requests.end()) {
        worker->clearSource();
        worker->postStop();
        waiting->worker = std::move(worker);
        waiting->worker->postGain(m_gain);
    } else {
        m_released.push_back(std::move(worker));
    }
}

void PlayAudioParam::AudioWorkers::stopReleased()
{
    for (Worker& worker : m_released) {
        worker->postStop();
        worker->clearSource();
    }
    m_released.clear();
}

void PlayAudioParam::AudioWorkers::setGain(double gain)
{
    if (gain == m_gain)
        return;
    m_gain = gain;
    for (Request& r : m_requests)
        if (r.worker)
            r.worker->postGain(gain);
}

bool PlayAudioParam::AudioWorkers::hasWorker(qint32 id) const { return worker(id) != nullptr; }

AudioWorker* PlayAudioParam::AudioWorkers::worker(qint32 id) const
{
    for (const Request& r : m_requests)
        if (r.id == id)
            return r.worker.get();
    return nullptr;
}

bool PlayAudioParam::AudioWorkers::workerHasSource(qint32 id) const
{
    const AudioWorker* w = worker(id);
    return w && !w->source().isEmpty();
}

// ---- StreamHandle

PlayAudioParam::StreamHandle& PlayAudioParam::StreamHandle::operator=(StreamHandle&& other) noexcept
{
    if (this != &other) {
        reset();
        m_pool = std::move(other.m_pool);
        m_id = other.m_id;
        other.m_pool.reset();
    }
    return *this;
}

void PlayAudioParam::StreamHandle::reset()
{
    if (auto pool = std::move(m_pool))
        pool->release(m_id);
    m_pool.reset();
}

// ---- PlayAudioParam

PlayAudioParam::PlayAudioParam()
{
    m_pools[0] = std::make_shared<AudioWorkers>();
    m_pools[1] = std::make_shared<AudioWorkers>();
}

PlayAudioParam::~PlayAudioParam()
{
    // Elements drop their requests while the pools still exist.
    m_playEls.clear();
}

PlayAudioParam::StreamHandle PlayAudioParam::requestStream(int c, const QString& path, quint32 key)
{
    if (c != Background && c != Alert)
        return {};
    const qint32 id = m_pools[std::size_t(c)]->request(path, key);
    return StreamHandle(m_pools[std::size_t(c)], id);
}

void PlayAudioParam::refresh()
{
    m_current = {nullptr, nullptr};
    for (std::size_t i = 0; i < m_playEls.size(); ++i) {
        m_currentPlayEl = m_playEls[i].get();
        m_playEls[i]->refresh(*this);
    }
}

void PlayAudioParam::stopReleased()
{
    for (auto& pool : m_pools)
        pool->stopReleased();
}

PlayElAudio* PlayAudioParam::currentElement(int c) const
{
    return c == Background || c == Alert ? m_current[std::size_t(c)] : nullptr;
}

void PlayAudioParam::setCurrentElement(int c, PlayElAudio* element)
{
    if (c == Background || c == Alert)
        m_current[std::size_t(c)] = element;
}

void PlayAudioParam::setVolume(int percent)
{
    m_volume = percent;
    applyGain();
}

void PlayAudioParam::setMuted(bool muted)
{
    m_muted = muted;
    applyGain();
}

void PlayAudioParam::applyGain()
{
    const double gain = m_muted ? 0.0 : double(m_volume) / 100.0;
    for (auto& pool : m_pools)
        pool->setGain(gain);
}

// ---- PlayElAudio

quint32 audioPriorityKey(const PlaybackBase& playback) { return playbackPriorityKey(playback); }

PlayElAudio::PlayElAudio(PlaybackBase& playback, quint32 id) : PlayEl(playback, id, PlayElClass::Audio) {}

PlayElAudio::~PlayElAudio() { dropStream(); }

void PlayElAudio::dropStream() { m_stream.reset(); }

void PlayElAudio::initialise(PlayAudioParam& target, const AudioClip& clip, qint32 time, qint32 fade, qint32 delay)
{
    setTiming(0, target, time, fade, delay, 0);
    m_target = &target;
    m_clip = clip;
    m_clip.outTime = std::max(m_clip.outTime, m_clip.inTime);
    ensureStream();
}

void PlayElAudio::ensureStream()
{
    if (!m_target)
        return;
    if (!m_stream)
        m_stream = m_target->requestStream(m_clip.category, m_clip.path, audioPriorityKey(playback()));
    if (m_stream.hasWorker() && !m_stream.workerHasSource() && !m_clip.path.isEmpty())
        m_stream.worker()->postSource(m_clip.path);
}

qint64 PlayElAudio::clipPosition(qint32 t) const
{
    if (m_clip.outTime <= m_clip.inTime)
        return m_clip.inTime;
    const qint64 e = std::max<qint64>(0, qint64(t) - m_startTime);
    return m_clip.inTime + (e * 10) % (qint64(m_clip.outTime) - m_clip.inTime);
}

qint32 PlayElAudio::fadeLevel() const
{
    const qint64 t = now();
    const qint64 e = t - m_startTime;
    if (state() == Releasing) {
        if (t < m_startTime)
            return 0x10000;
        if (e >= m_fadeTime)
            return 0;
        return qint32(((65536 - e * 65536 / m_fadeTime) * m_level + 32768) >> 16);
    }
    if (t < m_startTime)
        return 0;
    if (m_fadeTime == 0 || e >= m_fadeTime)
        return 0x10000;
    return qint32(e * 65536 / m_fadeTime);
}

void PlayElAudio::applyLevel(PlayAudioParam& target, qint32 c)
{
    if (state() == Normal)
        m_level = c;
    PlayElAudio* current = target.currentElement(m_clip.category);
    if (current && current != this && &current->playback() != &playback()) {
        // A higher playback of the category ducks this one in proportion to its own level.
        c = qint32(((qint64(65536) - current->soundingLevel()) * c + 32768) >> 16);
        if (c <= 0)
            setFlag(Used, false);
    } else if (c > 0) {
        markUsed();
        target.setCurrentElement(m_clip.category, this);
    } else {
        setFlag(Used, false);
    }
    m_sounding = std::max(c, 0);
    if (m_stream.workerHasSource())
        m_stream.worker()->postLevel(double(m_sounding) / 65536.0);
}

bool PlayElAudio::playsNormally() const
{
    const PlaybackBase& p = playback();
    if (p.rate != PlaybackBase::Unity)
        return false;
    if (const auto* timeline = dynamic_cast<const TimelinePlayback*>(&p); timeline && timeline->paused)
        return false;
    const PlaybackEngine& engine = p.engine();
    return !engine.isClockPaused() && engine.rate() == PlaybackBase::Unity;
}

void PlayElAudio::follow()
{
    if (!m_stream.workerHasSource()) {
        ensureStream();
        if (!m_stream.workerHasSource())
            return;
        m_lastPosition = 0;
    }
    const qint64 p = clipPosition(now());
    if (p >= m_lastPosition && p - m_lastPosition <= 50)
        return;
    m_stream.worker()->postPlayAt(p);
    m_lastPosition = p;
}

bool PlayElAudio::refreshNormal(PlayParamBase& param)
{
    auto& target = static_cast<PlayAudioParam&>(param);
    if (now() < m_startTime)
        return true;
    if (playsNormally()) {
        if (!hasFlag(Mature)) {
            // An older sound of this playback here fades out under this one.
            for (const auto& other : target.playEls()) {
                PlayEl* e = other.get();
                if (e != this && &e->playback() == &playback() && e->state() == Normal && e->hasFlag(Mature))
                    e->release(target, now(), m_fadeTime, true);
            }
            setFlag(Mature);
            if (m_stream.workerHasSource() && m_clip.inTime != m_clip.outTime) {
                m_lastPosition = clipPosition(now());
                m_stream.worker()->postPlayAt(m_lastPosition);
            }
        }
        follow();
        applyLevel(target, fadeLevel());
        return true;
    }
    if (hasFlag(Mature)) {
        if (m_stream.workerHasSource())
            m_stream.worker()->postStop();
        setFlag(Mature, false);
    }
    applyLevel(target, fadeLevel());
    return true;
}

bool PlayElAudio::refreshReleasing(PlayParamBase& param)
{
    const qint64 e = qint64(now()) - m_startTime;
    if (e < 0 || e > m_fadeTime) {
        kill();
        return true;
    }
    setFlag(Mature);
    applyLevel(static_cast<PlayAudioParam&>(param), fadeLevel());
    return true;
}

bool PlayElAudio::refreshEnded(PlayParamBase&)
{
    if (m_stream.workerHasSource())
        dropStream();
    return true;
}

void PlayElAudio::kill()
{
    PlayEl::kill();
    if (m_stream.workerHasSource())
        dropStream();
    m_level = 0;
}

void installAudioOutputs(PlaybackEngine& engine)
{
    EngineHooks hooks = engine.hooks();
    hooks.audioPlayer = [](qint32) -> std::unique_ptr<PlayAudio> { return std::make_unique<PlayAudioParam>(); };
    engine.setHooks(std::move(hooks));
}
