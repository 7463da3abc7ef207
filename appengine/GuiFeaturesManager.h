#pragma once
// Which optional parts of the user interface are shown for the open project. Each of the 52
// project features has a stored state (Disabled, Auto, Enabled; the project's GuiFeatures) and
// counts in the usage index: how many objects need it (uses) and how many offer it (hints). A
// feature is shown when it is in use, when it is Enabled, or when it is Auto and offered; "DMX
// proxy" (22) is offered only when both capability hints 53 and 54 are there.
//
// The manager recomputes after every commit that changes the feature counts or the stored
// states, and tells the listeners that watch a feature whose state changed. GUI thread only.

#include "model/GuiFeature.h"

#include <QtCore/QObject>

#include <array>
#include <memory>
#include <vector>

namespace Archive {
class ObjectTransponder;
}

class GuiFeatureListener;

class GuiFeaturesManager : public QObject {
    Q_OBJECT
public:
    static constexpr int FeatureCount = 52;
    // The hint keys that together offer feature 22.
    static constexpr int ProxyFeature = GuiFeature::DmxProxy;
    static constexpr int ProxyHintA = GuiFeature::ProxyCapabilityA;
    static constexpr int ProxyHintB = GuiFeature::ProxyCapabilityB;

    struct FeatureState {
        bool shown = false;
        bool inUse = false;
        bool disabled = false;
        friend bool operator==(const FeatureState&, const FeatureState&) = default;
    };

    explicit GuiFeaturesManager(QObject* parent = nullptr);
    ~GuiFeaturesManager() override;

    // Follows the current project's counts and stored states, and recomputes now.
    void connectToProject();
    // Stops following; every feature falls back to hidden.
    void disconnectFromProject();
    // Recomputes every feature from the committed counts and states; listeners of changed
    // features are told.
    void recompute();

    // Features outside 0-51 read as hidden, unused and not disabled.
    FeatureState state(int feature) const;
    bool isShown(int feature) const { return state(feature).shown; }
    bool isInUse(int feature) const { return state(feature).inUse; }
    bool isDisabled(int feature) const { return state(feature).disabled; }

signals:
    void featureChanged(int feature);

private:
    friend class GuiFeatureListener;
    void apply(const std::array<FeatureState, FeatureCount>& states);

    std::array<FeatureState, FeatureCount> m_states{};
    std::vector<GuiFeatureListener*> m_listeners;
    std::unique_ptr<Archive::ObjectTransponder> m_countsTransponder;
    std::unique_ptr<Archive::ObjectTransponder> m_statesTransponder;
};

// Something that shows or hides itself with some of the features.
class GuiFeatureListener {
public:
    explicit GuiFeatureListener(GuiFeaturesManager* manager);
    virtual ~GuiFeatureListener();
    GuiFeatureListener(const GuiFeatureListener&) = delete;
    GuiFeatureListener& operator=(const GuiFeatureListener&) = delete;

    void watchFeature(int feature, bool on);
    bool isWatching(int feature) const;
    // Whether the feature is shown.
    bool isFeatureEnabled(int feature) const;

protected:
    // Called on the GUI thread when a watched feature's state changed.
    virtual void guiFeatureChanged(int feature) = 0;

private:
    friend class GuiFeaturesManager;
    GuiFeaturesManager* m_manager;
    unsigned long long m_watched = 0;
};
