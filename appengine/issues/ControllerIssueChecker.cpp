#include "appengine/issues/ControllerIssueChecker.h"

#include "appengine/issues/IssueTexts.h"

#include "appengine/GuiFeaturesManager.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "editor/EditorSupport.h"
#include "model/PixelMatrix.h"
#include "model/ProjectInputs.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElementCache.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "output/Universe.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

constexpr quint8 ExpansionModel = 108;
constexpr quint8 ProxyModel = 1;
constexpr quint32 EthernetSourcesObject = 5;
constexpr quint32 ProjectPropertiesObject = 0;

std::vector<quint32> replicationIds()
{
    std::vector<quint32> ids;
    if (!Archive::findArray(ProjectReplication::ArrayId))
        return ids;
    for (Archive::ArrayPtr array = Archive::getArray(ProjectReplication::ArrayId); array.next();)
        ids.push_back(array.currentId());
    return ids;
}

QString modelName(quint8 model)
{
    return productModelName(model, runningEdition(), false);
}

QString protocolText(quint16 protocol)
{
    return protocol == Patch::ProtocolArtNet ? QStringLiteral("Art-Net") : QStringLiteral("sACN");
}

} // namespace

ControllerIssueChecker::ControllerIssueChecker(quint32 controllerId, const NodeStatusSource* nodes,
                                               const GuiFeaturesManager* features, const PatchCache* patch)
    : m_controller(Archive::findArray(Controller::ArrayId) ? Archive::getObject(Controller::ArrayId, controllerId)
                                                           : Archive::ConstObjectPtr<>())
    , m_controllerId(controllerId)
    , m_nodes(nodes)
    , m_features(features)
    , m_patch(patch)
{
}

ControllerIssueChecker::~ControllerIssueChecker() = default;

QString ControllerIssueChecker::tr(const char* text)
{
    return QCoreApplication::translate("ControllerIssueChecker", text);
}

ObjectIssues ControllerIssueChecker::issues()
{
    check();
    return m_issue;
}

void ControllerIssueChecker::check()
{
    m_issue = ObjectIssues{};
    if (!m_controller)
        return;
    checkDevices();
    checkRefreshLimit();
    checkTouchPanel();
    checkDviPixelMatrix();
}

bool ControllerIssueChecker::canReachRemoteSite(const NodeStatus& state)
{
    return (state.capabilities & NodeStatus::RemoteSiteReachable)
           || (state.gateway != 0 && (state.nameServer1 != 0 || state.nameServer2 != 0));
}

bool ControllerIssueChecker::modelHasAudioInput(quint8 type, quint32 variant)
{
    switch (type) {
    case ControllerTypes::QmzPlus: return variant == 2 || variant == 4;
    case ControllerTypes::Qmz: return variant > 1;
    case ControllerTypes::KvdX: return variant > 3;
    default: return false;
    }
}

void ControllerIssueChecker::checkDevices()
{
    const std::vector<quint32> replications = replicationIds();
    for (quint32 replication : replications) {
        loadDeviceState(replication);
        if (!checkAssociated(replication, replications.size()) || !checkOnline())
            return;
        const QString& serial = m_serial;
        if (m_state.mismatch & NodeStatus::WrongFirmware)
            m_issue.messages << tr("The device, %1, is running the wrong firmware").arg(serial);
        if (m_state.mismatch & NodeStatus::WrongNetwork)
            m_issue.messages << tr("The device, %1, is on the wrong network").arg(serial);
        if (m_nodes && !m_nodes->isAuthenticated(m_nodeKey))
            m_issue.messages << tr("The device, %1, needs authentication").arg(serial);
        if (const QString card = IssueText::memoryCardMessage(m_state.memoryCard, serial); !card.isEmpty())
            m_issue.messages << card;
        if (m_nodes && m_nodes->hasUnappliedOverrides(m_nodeKey))
            m_issue.messages << tr("The device, %1, is running a project with unapplied overrides").arg(serial);
        checkRemoteSiteNetwork();
        checkEthernetBuses();
        checkModelFeatures();
    }
}

void ControllerIssueChecker::loadDeviceState(quint32 replicationId)
{
    m_serial = m_controller->getSerialNumber(replicationId);
    m_nodeKey = NodeKey::controller(m_controller->getType(), m_serial);
    // An unknown unit gives the default state: no address, offline.
    m_state = m_nodes ? m_nodes->getNodeState(m_nodeKey) : NodeStatus{};
}

bool ControllerIssueChecker::checkAssociated(quint32 replicationId, std::size_t replicationCount)
{
    if (!m_serial.isEmpty())
        return true;
    if (replicationCount == 1)
        m_issue.messages << tr("Controller isn't associated with a device");
    else
        m_issue.messages << tr("Controller isn't associated with a device in %1").arg(replicationDisplayName(replicationId));
    return false;
}

bool ControllerIssueChecker::checkOnline()
{
    if (m_state.address.isNull() && !m_state.present) {
        m_issue.messages << tr("The device, %1, is not online").arg(m_serial);
        return false;
    }
    return true;
}

void ControllerIssueChecker::checkRemoteSiteNetwork()
{
    if (m_state.address.isNull() || canReachRemoteSite(m_state))
        return;
    if (m_state.remoteSiteState == 1 || m_state.remoteSiteState == 2)
        m_issue.messages << tr("The device, %1, is trying to connect to a Remote Site but its network settings prevent it.")
                                .arg(m_serial);
    else if (m_features && m_features->isInUse(RemoteSiteFeature))
        m_issue.messages << tr("The network settings of device, %1, prevent it from connecting to a Remote Site.").arg(m_serial);
}

void ControllerIssueChecker::checkEthernetBuses()
{
    if (!Archive::findArray(0))
        return;
    Archive::ConstObjectPtr<ProjectProperties> properties(Archive::getObject(0, ProjectPropertiesObject));
    Archive::ConstObjectPtr<EthernetSources> sources(Archive::getObject(0, EthernetSourcesObject));
    if (!properties || !sources || properties->getNetworkPrimaryId() != m_controllerId)
        return;

    const bool controllerNode = m_state.nodeType >= ControllerTypes::Kvd && m_state.nodeType <= ControllerTypes::Qmz;
    quint32 protocols = 0;
    bool protocolsRead = false;
    const auto usedProtocols = [&] {
        if (!protocolsRead) {
            protocolsRead = true;
            for (quint32 universeId : UsageTracker::universeUsers(qint32(m_controllerId))) {
                Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
                if (universe && universe->getKey().type != Patch::ProtocolNone)
                    protocols |= universe->getKey().type;
            }
        }
        return protocols;
    };

    std::map<quint16, int> usedBy; // port to the first bus number that uses it
    for (int slot = 0; slot < EthernetSources::SourceCount; ++slot) {
        if (sources->getSourceType(slot) == 0)
            continue;
        const quint16 port = sources->getSourcePort(slot);
        const int bus = slot + 1;
        if (port == m_state.webPort || port == m_state.secureWebPort)
            m_issue.messages << tr("Ethernet bus %1 uses port %2 which clashes with the internal web server and will prevent correct operation")
                                    .arg(bus)
                                    .arg(port);
        const bool comms = std::find(std::begin(CommsPorts), std::end(CommsPorts), port) != std::end(CommsPorts);
        const bool controllerComms =
            std::find(std::begin(ControllerCommsPorts), std::end(ControllerCommsPorts), port) != std::end(ControllerCommsPorts);
        if (comms || (controllerComms && controllerNode))
            m_issue.messages << tr("Ethernet bus %1 uses port %2 which clashes with ports reserved for %3 comms")
                                    .arg(bus)
                                    .arg(port)
                                    .arg(editionProductName());
        const QString reserved = tr("Ethernet bus %1 uses port %2 which clashes with port reserved for %3");
        if (port == VereziziPort && properties->getParadigmProcessorIPAddress() == 0)
            m_issue.messages << reserved.arg(bus).arg(port).arg(tr("Verezizi"));
        if (port == ArtNetPort && (usedProtocols() & Patch::ProtocolArtNet))
            m_issue.messages << reserved.arg(bus).arg(port).arg(protocolText(Patch::ProtocolArtNet));
        else if (port == SacnPort && (usedProtocols() & Patch::ProtocolSacn))
            m_issue.messages << reserved.arg(bus).arg(port).arg(protocolText(Patch::ProtocolSacn));
        if (auto it = usedBy.find(port); it != usedBy.end())
            m_issue.messages << tr("Ethernet bus %1 uses port %2 which is already in use by bus %3")
                                    .arg(bus)
                                    .arg(port)
                                    .arg(it->second);
        else
            usedBy.emplace(port, bus);
    }
}

void ControllerIssueChecker::checkModelFeatures()
{
    switch (m_controller->getType()) {
    case ControllerTypes::Wnf:
        if (m_controller->hasExt() && !(m_state.capabilities & NodeStatus::ExtAttached))
            m_issue.messages << tr("Controller is configured with an %1 but the device, %2, has no attached %1")
                                    .arg(modelName(ExpansionModel), m_serial);
        break;
    case ControllerTypes::KvdX:
        if (m_state.hardwareVariant > 1) {
            if (m_controller->isSerial2Enabled())
                m_issue.messages << tr("Controller has configured serial port 2 but the device, %1, only has one serial port")
                                        .arg(m_serial);
            if (m_controller->getDmxInSource() == 1)
                m_issue.messages << tr("Controller is configured to receive DMX Input but the device, %1, doesn't support DMX Input")
                                        .arg(m_serial);
            if (!(m_state.capabilities & NodeStatus::VideoCaptureUpgrade) && hasLiveVideoOutput())
                m_issue.messages << tr("Controller has live video programming but the device, %1, hasn't been upgraded to support video capture")
                                        .arg(m_serial);
        }
        checkAudioInput();
        break;
    case ControllerTypes::Qmz:
    case ControllerTypes::QmzPlus:
        checkAudioInput();
        break;
    default:
        break;
    }
}

void ControllerIssueChecker::checkAudioInput()
{
    if (!modelHasAudioInput(m_controller->getType(), m_state.hardwareVariant) && m_controller->getAudioInputMode() != 0)
        m_issue.messages << tr("Controller has Audio Input processing enabled but no audio input port");
}

void ControllerIssueChecker::checkRefreshLimit()
{
    if (m_controller->getDmxRefreshRate() != SixtyHertzRefreshSetting)
        return;
    const PatchCache& patch = m_patch ? *m_patch : PatchCache::instance();
    for (quint32 universeId : UsageTracker::universeUsers(qint32(m_controllerId))) {
        Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
        if (!universe || universe->getKey().type != Patch::ProtocolDmx)
            continue;
        // The end address is one past the last patched channel counted from 0, so it is the last
        // channel counted from 1; all ones when nothing is patched.
        const quint32 end = patch.universeEndAddress(qint32(universeId));
        if (end != 0xFFFFFFFFu && end > SixtyHertzChannelLimit) {
            m_issue.messages << tr("Controller has fixtures patched above channel %1 which is unsupported with 60Hz refresh")
                                    .arg(SixtyHertzChannelLimit);
            return;
        }
    }
}

void ControllerIssueChecker::checkTouchPanel()
{
    if (m_controller->getType() != ControllerTypes::Wnf)
        return;
    if (!m_controller->hasScreenObject())
        m_issue.messages << tr("No interface has been chosen");
    Patch::UniverseKey firstDmx;
    firstDmx.type = Patch::ProtocolDmx;
    firstDmx.number = 0; // DMX ports count from 0
    const qint32 universe = UsageTracker::findUniverse(qint32(m_controllerId), firstDmx);
    const qint32 proxy = UsageTracker::controllerIndexLookup(qint32(m_controllerId), true);
    const PatchCache& patch = m_patch ? *m_patch : PatchCache::instance();
    if (proxy == -1 && !m_controller->hasExt() && universe != -1 && patch.universeEndAddress(universe) != 0xFFFFFFFFu)
        m_issue.messages << tr("%1 has patch on DMX 1 but hasn't been configured with an %2 or a proxy %3")
                                .arg(modelName(ControllerTypes::Wnf), modelName(ExpansionModel), modelName(ProxyModel));
    if (universe == -1 && proxy == -1 && m_controller->hasActiveEdmxPassThroughBus())
        m_issue.messages << tr("%1 has eDMX pass-through set but has no DMX universe configured.").arg(modelName(ControllerTypes::Wnf));
}

bool ControllerIssueChecker::hasLiveVideoOutput() const
{
    if (!Archive::findArray(PixelMatrix::ArrayId))
        return false;
    const PatchCache& patch = m_patch ? *m_patch : PatchCache::instance();
    const qint32 controller = qint32(m_controllerId);
    for (const auto& [matrixId, uses] : UsageTracker::pixelMatrixLiveVideoUses()) {
        if (uses <= 0)
            continue;
        const Archive::ConstObjectPtr<PixelMatrix> matrix(Archive::getObject(PixelMatrix::ArrayId, matrixId));
        if (!matrix)
            continue;
        for (const auto& [key, item] : matrix->items()) {
            const bool patched = item.elementId == PixmatFixtureInfo::WholeFixture
                                     ? patch.isFixturePatchedOnController(item.fixtureId, controller)
                                     : patch.isElementPatchedOnController(qint32(item.elementId), controller);
            if (patched)
                return true;
        }
    }
    return false;
}

bool ControllerIssueChecker::holdsDirectControlFixtures(const PixelMatrix& matrix)
{
    FixtureElementCache cache;
    const auto supports = [&cache](quint32 elementId) {
        cache.setElement(elementId);
        return EditorSupport::supportsDirectColour(cache.modelElement(), cache.fixture() ? cache.fixture().get() : nullptr);
    };
    for (const auto& [key, item] : matrix.items()) {
        if (item.elementId != PixmatFixtureInfo::WholeFixture) {
            if (supports(item.elementId))
                return true;
            continue;
        }
        const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, item.fixtureId));
        if (!fixture)
            continue;
        for (quint32 element : fixture->getElementIds())
            if (supports(element))
                return true;
    }
    return false;
}

void ControllerIssueChecker::checkDviPixelMatrix()
{
    const qint32 matrixId = qint32(m_controller->getDviPixelMatrixId());
    if (matrixId == -1 || !Archive::findArray(PixelMatrix::ArrayId))
        return;
    const Archive::ConstObjectPtr<PixelMatrix> matrix(Archive::getObject(PixelMatrix::ArrayId, quint32(matrixId)));
    if (!matrix || !holdsDirectControlFixtures(*matrix))
        return;
    m_issue.messages << tr("There are direct control fixtures on the pixel matrix, %1, used for DVI/DisplayPort output. The output may not be as intended.")
                            .arg(pixelMatrixDisplayName(quint32(matrixId)));
}
