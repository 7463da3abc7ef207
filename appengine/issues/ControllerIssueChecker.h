#pragma once
// The problems of one controller: the devices that stand for it in each replication (association,
// online state, firmware, network, login, memory card, overrides, remote-site reach), the Ethernet
// bus ports of the network primary, what the device model lacks, the 60 Hz channel limit and the
// touch-panel set-up. Built for one check and discarded; it keeps no state between checks.

#include "appengine/issues/NodeStatusSource.h"
#include "appengine/issues/ObjectIssues.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/NodeKey.h"

class Controller;
class GuiFeaturesManager;
class PatchCache;
class PixelMatrix;

class ControllerIssueChecker {
public:
    // Ports the controllers reserve for their own comms, and the Verezizi processor's port.
    static constexpr quint16 CommsPorts[] = {38007, 38008};
    static constexpr quint16 ControllerCommsPorts[] = {49800, 42012};
    static constexpr quint16 VereziziPort = 55930;
    static constexpr quint16 ArtNetPort = 6454;
    static constexpr quint16 SacnPort = 5568;
    static constexpr quint32 SixtyHertzChannelLimit = 340;
    static constexpr quint8 SixtyHertzRefreshSetting = 3;
    static constexpr int RemoteSiteFeature = 37;

    // Without a node source every device reads as unknown (offline); without a feature manager the
    // remote-site feature counts as unused; without a patch cache the program's own is read.
    ControllerIssueChecker(quint32 controllerId, const NodeStatusSource* nodes,
                           const GuiFeaturesManager* features = nullptr, const PatchCache* patch = nullptr);
    ~ControllerIssueChecker();

    void check();
    const ObjectIssues& issue() const { return m_issue; }
    // check() and the collected issue in one call.
    ObjectIssues issues();

    static bool canReachRemoteSite(const NodeStatus& state);
    static bool modelHasAudioInput(quint8 type, quint32 variant);

private:
    static QString tr(const char* text);
    void checkDevices();
    void loadDeviceState(quint32 replicationId);
    bool checkAssociated(quint32 replicationId, std::size_t replicationCount);
    bool checkOnline();
    void checkRemoteSiteNetwork();
    void checkEthernetBuses();
    void checkModelFeatures();
    void checkAudioInput();
    void checkRefreshLimit();
    void checkTouchPanel();
    void checkDviPixelMatrix();
    // Whether a pixel matrix that carries live video has a member patched on this controller.
    bool hasLiveVideoOutput() const;
    // Whether any member of the matrix is an element whose model (or DALI kind) takes direct colour.
    static bool holdsDirectControlFixtures(const PixelMatrix& matrix);

    ObjectIssues m_issue;
    Archive::ConstObjectPtr<Controller> m_controller;
    quint32 m_controllerId;
    QString m_serial;
    NodeKey m_nodeKey;
    NodeStatus m_state;
    const NodeStatusSource* m_nodes;
    const GuiFeaturesManager* m_features;
    const PatchCache* m_patch;
};
