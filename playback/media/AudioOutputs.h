#pragma once
// The audio outputs of the engine: one play parameter per controller with sound (and one for the
// workstation). Each keeps two categories of sound, 0 "Background" and 1 "Alert", and each
// category owns two workers: requests are granted by priority, a higher request takes the worker
// of the lowest, and a worker let go and asked for again in the same pass plays on. The audio play
// element follows the engine clock, fades, loops its clip window and ducks lower playbacks of its
// category. Playback thread only; workers are reached through posted commands.

#include "playback/EngineObjects.h"
#include "playback/PlayEl.h"
#include "playback/PlayParam.h"
#include "playback/media/AudioWorker.h"

#include <QtCore/QString>

#include <array>
#include <list>
#include <memory>
#include <vector>

class PlaybackEngine;

// A stack of idle objects; take() hands one out with a hook that pushes it back when the holder
// lets it go, or deletes it when the store no longer exists.
template <class T>
class ResourcePool {
    struct Store {
        std::vector<std::unique_ptr<T>> idle;
    };

public:
    struct Return {
        std::weak_ptr<Store> store;
        void operator()(T* object) const
        {
            if (!object)
                return;
            if (auto s = store.lock())
                s->idle.emplace_back(object);
            else
                delete object;
        }
    };
    using Handle = std::unique_ptr<T, Return>;

    void add(std::unique_ptr<T> object) { m_store->idle.push_back(std::move(object)); }
    bool hasIdle() const { return !m_store->idle.empty(); }
    std::size_t idleCount() const { return m_store->idle.size(); }
    Handle take()
    {
        if (m_store->idle.empty())
            return Handle(nullptr, Return{m_store});
        T* object = m_store->idle.back().release();
        m_store->idle.pop_back();
        return Handle(object, Return{m_store});
    }

private:
    std::shared_ptr<Store> m_store = std::make_shared<Store>();
};

class PlayElAudio;

class PlayAudioParam : public PlayAudio, public PlayParamBase {
public:
    static constexpr int Background = 0;
    static constexpr int Alert = 1;
    static constexpr int WorkersPerCategory = 2;

    // One category's workers and the requests for them.
    class AudioWorkers {
    public:
        using Worker = ResourcePool<AudioWorker>::Handle;
        AudioWorkers();
        ~AudioWorkers();

        qint32 request(const QString& path, quint32 key);
        void release(qint32 id);
        void setGain(double gain);
        double gain() const { return m_gain; }
        // After every pass: released workers stop and return to the store.
        void stopReleased();

        bool hasWorker(qint32 id) const;
        AudioWorker* worker(qint32 id) const;
        bool workerHasSource(qint32 id) const;
        std::size_t idleWorkers() const { return m_store.idleCount(); }
        std::size_t releasedWorkers() const { return m_released.size(); }
        // All workers made by the pool (tests wait on them).
        const std::vector<AudioWorker*>& allWorkers() const { return m_all; }

    private:
        struct Request {
            qint32 id;
            quint32 key;
            Worker worker;
        };
        std::list<Request> m_requests; // highest key first
        ResourcePool<AudioWorker> m_store;
        std::list<Worker> m_released;
        std::vector<AudioWorker*> m_all;
        qint32 m_nextId = 1;
        double m_gain = 1.0;
    };

    // A granted (or waiting) request; dropping it releases the request.
    class StreamHandle {
    public:
        StreamHandle() = default;
        StreamHandle(std::shared_ptr<AudioWorkers> pool, qint32 id) : m_pool(std::move(pool)), m_id(id) {}
        StreamHandle(StreamHandle&& other) noexcept { *this = std::move(other); }
        StreamHandle& operator=(StreamHandle&& other) noexcept;
        ~StreamHandle() { reset(); }
        void reset();
        explicit operator bool() const { return m_pool != nullptr; }
        AudioWorkers* pool() const { return m_pool.get(); }
        qint32 id() const { return m_id; }
        bool hasWorker() const { return m_pool && m_pool->hasWorker(m_id); }
        bool workerHasSource() const { return m_pool && m_pool->workerHasSource(m_id); }
        AudioWorker* worker() const { return m_pool ? m_pool->worker(m_id) : nullptr; }

    private:
        std::shared_ptr<AudioWorkers> m_pool;
        qint32 m_id = 0;
    };

    PlayAudioParam();
    ~PlayAudioParam() override;

    unsigned getDefaultPath() const override { return 1; }

    // An empty handle for a category other than 0 and 1.
    StreamHandle requestStream(int category, const QString& path, quint32 key);

    // The pass: the elements from the highest priority down, then the released workers stop.
    void refresh();
    void stopReleased();
    // The element sounding first in a category during this pass (null before any).
    PlayElAudio* currentElement(int category) const;
    void setCurrentElement(int category, PlayElAudio* element);

    AudioWorkers& category(int c) { return *m_pools[std::size_t(c)]; }
    int volume() const { return m_volume; }
    bool isMuted() const { return m_muted; }

    // ---- The engine's interface
    void service() override { stopReleased(); }
    void update(qint64) override { refresh(); }
    void setVolume(int percent) override;
    void setMuted(bool muted) override;
    void removePlayback(const PlaybackBase& playback) override { PlayParamBase::removePlayback(playback); }
    void releasePlayback(const PlaybackBase& playback, qint32 time, qint32 fade) override
    {
        PlayParamBase::releasePlayback(playback, time, fade);
    }

private:
    void applyGain();

    int m_volume = 100;
    bool m_muted = false;
    std::array<std::shared_ptr<AudioWorkers>, 2> m_pools;
    std::array<PlayElAudio*, 2> m_current{nullptr, nullptr};
};

// The clip that an audio element plays: its file (empty: nothing plays), its category and the
// window of the clip that loops (ms).
struct AudioClip {
    qint32 clip = -1;
    QString path;
    quint8 category = PlayAudioParam::Background;
    qint32 inTime = 0;
    qint32 outTime = 0;
};

class PlayElAudio final : public PlayEl {
public:
    PlayElAudio(PlaybackBase& playback, quint32 id);
    ~PlayElAudio() override;

    void initialise(PlayAudioParam& target, const AudioClip& clip, qint32 time, qint32 fade, qint32 delay);
    // A request when there is none; a granted worker without a source gets the clip's file.
    void ensureStream();

    bool refreshNormal(PlayParamBase& param) override;
    bool refreshReleasing(PlayParamBase& param) override;
    bool refreshEnded(PlayParamBase& param) override;
    bool isTransparent() const override { return false; }
    void kill() override;

    // The clip position (ms) at playback time t.
    qint64 clipPosition(qint32 t) const;
    // The fade level (16.16) at the playback's time.
    qint32 fadeLevel() const;
    qint32 level() const { return m_level; }
    qint32 soundingLevel() const { return m_sounding; }
    qint64 lastPosition() const { return m_lastPosition; }
    const PlayAudioParam::StreamHandle& stream() const { return m_stream; }

private:
    // Sets the level with the category's ducking and sends it to the worker.
    void applyLevel(PlayAudioParam& target, qint32 c);
    void follow();
    bool playsNormally() const;
    void dropStream();

    PlayAudioParam* m_target = nullptr;
    AudioClip m_clip;
    qint64 m_lastPosition = 0;
    qint32 m_level = 0;
    qint32 m_sounding = 0;
    PlayAudioParam::StreamHandle m_stream;
};

// The priority key of the playback's audio requests.
quint32 audioPriorityKey(const PlaybackBase& playback);

// Makes the engine build a PlayAudioParam for every audio output (in place of the silent one).
void installAudioOutputs(PlaybackEngine& engine);
