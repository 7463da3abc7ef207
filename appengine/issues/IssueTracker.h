#pragma once
// The project validator. While a project is open it keeps one record of messages per object with
// problems and a few project-wide notices (fixture library messages, unused fonts, corrections made
// while loading, the online library, the bridge service, unpatched fixtures). Changes only mark
// objects pending; the base's batch re-checks them on its timer and publishes once.
//
// The per-object checks plug in per array (setObjectCheck); an array without one files an empty
// record, which removes a stale issue. A check never lets an error out: whatever it throws files
// an empty record.

#include "appengine/GuiFeaturesManager.h"
#include "appengine/issues/AbstractIssueTracker.h"
#include "appengine/issues/IssueSupport.h"

#include "archive/ObjectBase.h"
#include "nimbet_core/NodeKey.h"
#include "util/interface/InterfaceDevices.h"

#include <QtCore/QVariant>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Controller;
class MediaMetaDataProvider;
class NodeStatusSource;
class RDKey;
class SerialString;
class ThirdPartyDevice;
class RemoteDevice;
class PatchCache;
class QWidget;

namespace Archive {
class ArrayTransponder;
class ObjectTransponder;
class ArrayChangeSignal;
class ObjectChangeSignal;
}

// What the application engine hands the tracker; each may be absent, the feature manager too.
struct IssueTrackerServices {
    GuiFeaturesManager* features = nullptr;
    NodeStatusSource* nodes = nullptr;
    MediaMetaDataProvider* media = nullptr;
    // The installed IO-module packages; read by the IO-module checks.
    QObject* ioModulePackages = nullptr;
    // Parent of the issues panel.
    QWidget* panelParent = nullptr;
    // The patch cache whose changes reach the tracker; the program's own when absent.
    PatchCache* patchCache = nullptr;
    // Display name of an IO-module trigger (0), condition (1) or action (2) type index; the
    // generic type name is used when absent or empty.
    std::function<QString(int kind, quint16 typeIndex)> ioModuleTypeName;
    // The three message lists of the installed package an IO module (array 40) was made from,
    // in order; empty when the library does not know the package.
    std::function<std::vector<QStringList>(quint32 moduleId)> ioModulePackageMessages;
};

struct AnnotatedMessage {
    QString text;
    QVariant annotation;
};

class IssueTracker : public AbstractIssueTracker, public GuiFeatureListener {
    Q_OBJECT
public:
    // Builds the complete record of one object; the tracker stores it.
    using ObjectCheck = std::function<ObjectIssues(quint32 objectId)>;

    // The arrays connectToProject checks, in this order.
    static const std::vector<quint32>& checkedArrays();
    static constexpr int ProjectFeaturesObject = 2;
    static constexpr int AdditionalTargetsFeature = 35;

    explicit IssueTracker(const IssueTrackerServices& services, QObject* parent = nullptr);
    ~IssueTracker() override;

    void setObjectCheck(quint32 arrayId, ObjectCheck check);

    void setFixtureLibraryMessages(const std::vector<AnnotatedMessage>& messages);
    const std::vector<AnnotatedMessage>& fixtureLibraryMessages() const { return m_fixtureLibraryMessages; }

    QString issueText(quint32 arrayId, quint32 objectId) const;
    bool hasIssues(quint32 arrayId, quint32 objectId) const { return hasObjectIssues(arrayId, objectId); }
    QStringList resourceConflictMessages(quint32 arrayId, quint32 objectId) const;

    // Notices the application writes directly; call updateAction after.
    bool onlineLibraryUnreachable = false;
    qint32 bridgeServiceState = 255;
    LoadCorrections loadCorrections;
    QStringList loadCorrectionTexts;

    bool unpatchedFixtures() const { return m_unpatched; }
    const std::set<quint32>& unusedFonts() const { return m_unusedFonts; }
    bool locationSet() const { return m_locationSet; }
    bool vereziziAddressSet() const { return m_vereziziSet; }
    qint32 networkPrimary() const { return m_networkPrimary; }
    ResourceUseIndex& resourceUseIndex() { return m_resourceUse; }

    // The records of the project's own checks, one per watched array; a check set with
    // setObjectCheck takes the place of the built-in one.
    ObjectIssues checkRemoteDevice(quint32 deviceId) const;
    ObjectIssues checkThirdPartyDeviceReplications(quint32 deviceId) const;
    ObjectIssues checkThirdPartyDevice(quint32 deviceId) const;
    ObjectIssues checkInterfaceConfiguration(quint32 configurationId) const;
    ObjectIssues checkInterfacePage(quint32 pageId) const;
    ObjectIssues checkInterfaceControl(quint32 controlId) const;
    ObjectIssues checkInterfaceFont(quint32 fontId) const;
    ObjectIssues checkMediaClip(quint32 clipId) const;
    ObjectIssues checkTimeline(quint32 timelineId) const;
    ObjectIssues checkTrigger(quint32 triggerId) const;
    ObjectIssues checkTriggerCondition(quint32 conditionId) const;
    ObjectIssues checkTriggerAction(quint32 actionId) const;
    ObjectIssues checkKinetPowerSupply(quint32 supplyId) const;
    ObjectIssues checkTriggerScript(quint32 scriptId) const;
    ObjectIssues checkDynamicTextFont(quint32 fontId) const;
    ObjectIssues checkIoModule(quint32 moduleId) const;
    ObjectIssues checkIoModuleInstance(quint32 instanceId) const;
    ObjectIssues checkAdjustment(quint32 adjustmentId) const;
    ObjectIssues checkComposition(quint32 compositionId) const;
    ObjectIssues checkUniverse(quint32 universeId) const;
    ObjectIssues checkPlaybackGroup(quint32 groupId) const;
    ObjectIssues checkDmxRecording(quint32 recordingId) const;
    // Mask kind 2 with a path or resource: whether its file exists (never opened).
    static bool isOutputMaskPresent(quint8 kind, const QString& path, const QUuid& resourceId);

    // The load corrections as texts, built at the first request after they were set.
    const QStringList& loadCorrectionTextList();

    // Helpers the trigger, condition and action checks share; each appends to the record.
    void checkDeviceState(quint8 deviceType, const QString& serial, ObjectIssues& record) const;
    void checkTouchDeviceSelection(const RDKey& device, const Controller* controller, ObjectIssues& record,
                                   const QString& objectWord, quint16 numberMarker) const;
    bool checkDeviceReference(const RDKey& device, ObjectIssues& record, bool anyAllowed) const;
    void checkTouchControlKey(const Controller* controller, const RDKey& device, const SerialString& pattern,
                              int wantedKind, quint32 callerArrayId, ObjectIssues& record) const;
    void checkTouchPageName(const Controller* controller, const RDKey& device, const SerialString& pattern,
                            ObjectIssues& record) const;
    void checkTouchPageNumber(quint16 page, quint16 variable, const RDKey& device, qint32 controllerId,
                              ObjectIssues& record) const;
    bool checkSerialPort(const Controller* controller, quint8 port, ObjectIssues& record) const;
    void checkDigitalInputTimings(const Controller* controller, qint32 kind, ObjectIssues& record) const;
    void checkDigitalWordInputs(const Controller* controller, ObjectIssues& record) const;
    void checkControllerDmxInput(const Controller* controller, ObjectIssues& record) const;
    void checkRemoteDmxInput(const RDKey& device, ObjectIssues& record) const;
    void checkDaliPowerReporting(qint32 interfaceId, ObjectIssues& record) const;
    void checkDali2Support(qint32 interfaceId, ObjectIssues& record) const;
    void checkEdmxPassThrough(qint32 controllerReference, const Controller* controller, quint32 bus,
                              ObjectIssues& record) const;

    // Change handlers: each marks the objects a change can affect and starts the batch timer.
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal& signal);
    void onTimecodeBusesChanged(const Archive::ObjectChangeSignal& signal);
    void onAudioBusesChanged(const Archive::ObjectChangeSignal& signal);
    void onEthernetSourcesChanged(const Archive::ObjectChangeSignal& signal);
    void onTimelineUsageChanged(const Archive::ObjectChangeSignal& signal);
    void onFixturesChanged(const Archive::ArrayChangeSignal& signal);
    void onPixelMatricesChanged(const Archive::ArrayChangeSignal& signal);
    void onFontsChanged(const Archive::ArrayChangeSignal& signal);
    void onTimelinesChanged(const Archive::ArrayChangeSignal& signal);
    void onTriggersChanged(const Archive::ArrayChangeSignal& signal);
    void onTriggerConditionsChanged(const Archive::ArrayChangeSignal& signal);
    void onTriggerActionsChanged(const Archive::ArrayChangeSignal& signal);
    void onControllersChanged(const Archive::ArrayChangeSignal& signal);
    void onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal);
    void onInterfacePagesChanged(const Archive::ArrayChangeSignal& signal);
    void onInterfaceControlsChanged(const Archive::ArrayChangeSignal& signal);
    void onUniversesChanged(const Archive::ArrayChangeSignal& signal);
    void onCompositionsChanged(const Archive::ArrayChangeSignal& signal);
    void onPixtureContainersChanged(const Archive::ArrayChangeSignal& signal);
    void onProjectReplicationsChanged(const Archive::ArrayChangeSignal& signal);
    void onPlaybackGroupsChanged(const Archive::ArrayChangeSignal& signal);
    void onEdmxPassThroughBusesChanged(const Archive::ArrayChangeSignal& signal);
    void requeueModuleDependents();
    void requeueEdmxPassThroughConditions();
    void requeueEdmxPassThroughActions();

    // Queues the triggers (with their conditions) and actions that use the controller, and those
    // that use the Network Primary placeholder when the controller is the Network Primary;
    // whether anything was queued. The timer is left to the caller.
    bool requeueControllerDependents(quint32 controllerId);

    // Marks for the next batch's global work.
    void markUnusedFonts() { m_unusedFontMark = true; }
    void markUnpatched() { m_unpatchedMark = true; }
    void markResourceUse() { m_resourceUseMark = true; }

    bool hasNotices() const override;
    QString issueTitle(const Archive::ObjectTag& tag, const ObjectIssues& issues) const override;

public slots:
    void onPatchChanged(const std::set<quint32>& universeIds);
    void onNodeEvent(const NodeKey& key);

protected:
    void runGlobalChecks() override;
    void checkObject(const Archive::ObjectTag& tag) override;
    void objectModified(quint32 arrayId, const Archive::ArrayObjectChange& change, quint32 objectId) override;
    void disconnectFromProject() override;
    void connectToProject() override;
    void guiFeaturesChanged() override;

private:
    void checkOne(quint32 arrayId, quint32 objectId);
    ObjectIssues builtInCheck(quint32 arrayId, quint32 objectId) const;
    void attachHandlers();
    // Marks every object of the array that passes the filter; whether any was marked.
    bool markWhere(quint32 arrayId, const std::function<bool(const Archive::ObjectBase&)>& filter);
    void universeOwnerStep(const Archive::ObjectBase& universe, bool& timer);
    void universeAdvatekStep(const Archive::ObjectBase& universe, bool& timer);
    // The project's touch screens, read once per batch (the project cannot change during one).
    const TouchScreens& touchScreens() const;
    void markArray(quint32 arrayId);
    void rebuildUnusedFonts();
    void recomputeUnpatched();
    void readProjectProperties();

    IssueTrackerServices m_services;
    bool m_unpatched = false;
    bool m_unpatchedMark = false;
    bool m_locationSet = false;
    bool m_vereziziSet = false;
    qint32 m_networkPrimary = -1;
    std::vector<AnnotatedMessage> m_fixtureLibraryMessages;
    bool m_unusedFontMark = false;
    std::set<quint32> m_unusedFonts;
    bool m_resourceUseMark = false;
    ResourceUseIndex m_resourceUse;
    std::map<quint32, ObjectCheck> m_checks;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_transponders;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> m_objectTransponders;
    mutable std::optional<TouchScreens> m_touchScreens;
    std::vector<QMetaObject::Connection> m_connections;
};
