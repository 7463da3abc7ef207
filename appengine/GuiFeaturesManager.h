#pragma once
// Which optional parts of the user interface are available for the open project. Each of the 52
// project features has a stored state (Disabled, Auto, Enabled; the project's GuiFeatures) and
// counts in the usage tracker: how many objects use it and how many offer it (availability keys).
// A feature is enabled when it is in use, when it is Enabled, or when it is Auto and available;
// "DMX proxy" (22) is available only when both keys 53 and 54 are there.
//
// The manager keeps three 52-bit sets (enabled, in use, disabled), rebuilds them after every
// commit that changes the feature counts or the stored states, and calls each registered
// listener with the mask of bits that changed. GUI thread only; no locking.

#include "model/GuiFeature.h"

#include <QtCore/QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Archive {
class ObjectTransponder;
class ObjectChangeSignal;
} // namespace Archive

class GuiFeatures;
class GuiFeatureListener;

class GuiFeaturesManager : public QObject {
    Q_OBJECT
public:
    static constexpr int FeatureCount = 52;
    static constexpr quint64 AllFeatures = (quint64(1) << FeatureCount) - 1;
    // The availability keys that together make feature 22 available.
    static constexpr int ProxyFeature = GuiFeature::DmxProxy;
    static constexpr int ProxyHintA = GuiFeature::ProxyCapabilityA;
    static constexpr int ProxyHintB = GuiFeature::ProxyCapabilityB;
    // Returned by addListener when every id is taken.
    static constexpr quint16 NoListener = 0xFFFF;

    // (user pointer, changed mask: bit f set when any of feature f's three bits changed)
    using Callback = std::function<void(void*, const quint64&)>;

    struct FeatureState {
        bool shown = false;
        bool inUse = false;
        bool disabled = false;
        friend bool operator==(const FeatureState&, const FeatureState&) = default;
    };

    explicit GuiFeaturesManager(QObject* parent = nullptr);
    ~GuiFeaturesManager() override;

    // Plain bit tests; features outside 0-51 read as false.
    bool isEnabled(int feature) const { return test(m_enabled, feature); }
    bool isInUse(int feature) const { return test(m_inUse, feature); }
    bool isDisabled(int feature) const { return test(m_disabled, feature); }
    bool isShown(int feature) const { return isEnabled(feature); }
    FeatureState state(int feature) const { return {isEnabled(feature), isInUse(feature), isDisabled(feature)}; }
    quint64 enabledSet() const { return m_enabled; }
    quint64 inUseSet() const { return m_inUse; }
    quint64 disabledSet() const { return m_disabled; }

    // The lowest free id, or NoListener when 65535 ids are taken (that listener is never called).
    quint16 addListener(Callback callback, void* user);
    // Unknown ids (NoListener too) are ignored.
    void removeListener(quint16 id);
    int listenerCount() const { return int(m_listeners.size()); }

    // Rebuilds the three sets from the stored states and the committed usage counts, then calls
    // every listener in ascending id with the changed mask (also when nothing changed).
    void recompute(const GuiFeatures& states);

    // Archive change handlers: the project's GuiFeatures (array 0, object 2) and the usage
    // tracker's feature record (array 37, object 10).
    void onGuiFeaturesChanged(const Archive::ObjectChangeSignal& signal);
    void onFeatureUsageChanged(const Archive::ObjectChangeSignal& signal);

    // Project activation: recompute when the project holds its GuiFeatures.
    void activate();
    // Project deactivation: every set cleared, nobody told; listeners stay registered.
    void deactivate();

    // activate() plus transponders that route the two records' commits to the handlers above;
    // disconnectFromProject() drops them and deactivates.
    void connectToProject();
    void disconnectFromProject();
    // Recomputes from the current project's GuiFeatures (all features Disabled when none).
    void recompute();

private:
    static bool test(quint64 set, int feature) { return feature >= 0 && feature < FeatureCount && (set >> feature & 1u); }

    quint64 m_enabled = 0;
    quint64 m_inUse = 0;
    quint64 m_disabled = 0;
    struct Entry {
        Callback callback;
        void* user = nullptr;
    };
    std::map<quint16, Entry> m_listeners;
    // Bit set = id free; grows 32 ids at a time up to 0xFFFF ids.
    std::vector<quint64> m_freeIds;
    std::size_t m_idCapacity = 0;
    std::unique_ptr<Archive::ObjectTransponder> m_countsTransponder;
    std::unique_ptr<Archive::ObjectTransponder> m_statesTransponder;
};

// A widget, model or controller that follows some of the features: it states which it watches
// and gets one guiFeaturesChanged() call when any of them changes.
class GuiFeatureListener {
public:
    explicit GuiFeatureListener(GuiFeaturesManager& manager);
    explicit GuiFeatureListener(GuiFeaturesManager* manager) : GuiFeatureListener(*manager) {}
    virtual ~GuiFeatureListener();
    GuiFeatureListener(const GuiFeatureListener&) = delete;
    GuiFeatureListener& operator=(const GuiFeatureListener&) = delete;

    void watchFeature(int feature, bool on);
    void watchAllFeatures(bool on);
    bool isWatching(int feature) const;
    quint16 listenerId() const { return m_id; }

    bool isFeatureEnabled(int feature) const { return m_manager.isEnabled(feature); }
    bool isFeatureInUse(int feature) const { return m_manager.isInUse(feature); }
    bool isFeatureDisabled(int feature) const { return m_manager.isDisabled(feature); }

    // Called on the GUI thread, once per recompute, when a watched feature changed.
    virtual void guiFeaturesChanged() = 0;

protected:
    GuiFeaturesManager& featuresManager() const { return m_manager; }

private:
    GuiFeaturesManager& m_manager;
    quint16 m_id = GuiFeaturesManager::NoListener;
    quint64 m_watched = 0;
};
