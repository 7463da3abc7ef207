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

#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class MediaMetaDataProvider;
class NodeStatusSource;
class PatchCache;
class QWidget;

namespace Archive {
class ArrayTransponder;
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
    std::vector<QMetaObject::Connection> m_connections;
};
