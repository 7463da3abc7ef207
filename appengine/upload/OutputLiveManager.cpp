#include "appengine/upload/OutputLiveManager.h"

#include "appengine/BrevixPreferences.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "common/comms/NodeController.h"
#include "fixtures/PixtureContainer.h"
#include "io/OutputLive.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "output/OutputLivePacket.h"
#include "output/Universe.h"
#include "output/drivers/OutputDriver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace {

constexpr quint32 FixtureSelection = 2;
constexpr quint32 PixtureSelection = 98;
constexpr const char* ProductName = "Velmar Orchelin";

// The message box of the question, over the active window.
bool askWithMessageBox(OutputLiveManager::Question question, const QString& text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(OutputLiveManager::tr("Output Live"));
    box.setIconPixmap(QIcon(QStringLiteral("vlmr:/icons/locked.svg")).pixmap(32, 32));
    box.setText(text);
    if (question == OutputLiveManager::Question::AllNeedAuthentication) {
        box.exec();
        return false;
    }
    QPushButton* go = box.addButton(OutputLiveManager::tr("Output Live"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == go;
}

QAction* makeAction(QObject* parent, const QString& text, const char* icon)
{
    auto* action = new QAction(QIcon(QLatin1String(icon)), text, parent);
    action->setCheckable(true);
    action->setEnabled(false);
    return action;
}

template <class T>
Archive::ConstObjectPtr<T> read(quint32 arrayId, quint32 objectId)
{
    try {
        if (!Archive::databaseExists() || !Archive::findArray(arrayId))
            return {};
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, objectId));
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

} // namespace

OutputLiveManager::OutputLiveManager(NodeController* nodeController, QObject* parent)
    : QObject(parent)
    , m_nodeController(nodeController)
    , m_rebuildTimer(new QTimer(this))
    , m_flashTimer(new QTimer(this))
    , m_outputLiveAction(makeAction(this, tr("Output Live"), "vlmr:/icons/output_live.svg"))
    , m_highlightAction(makeAction(this, tr("Highlight"), "vlmr:/icons/highlight.svg"))
    , m_patchHighlightAction(makeAction(this, tr("Highlight"), "vlmr:/icons/highlight.svg"))
    , m_prompt(&askWithMessageBox)
{
    m_rebuildTimer->setSingleShot(true);
    m_rebuildTimer->setInterval(CycleMs);
    m_flashTimer->setInterval(CycleMs);
    connect(m_rebuildTimer, &QTimer::timeout, this, &OutputLiveManager::rebuildHighlight);
    connect(m_flashTimer, &QTimer::timeout, this, &OutputLiveManager::flashCycle);
    connect(m_outputLiveAction, &QAction::toggled, this, &OutputLiveManager::onOutputLiveToggled);
    connect(m_highlightAction, &QAction::toggled, this, &OutputLiveManager::onHighlightToggled);
    connect(m_patchHighlightAction, &QAction::toggled, this, &OutputLiveManager::onPatchHighlightToggled);
    if (BrevixPreferences* preferences = BrevixPreferences::instance()) {
        setHighlightMode(preferences->value(BrevixPreferences::HighlightModeId).toInt());
        connect(preferences, &Preferences::valueChanged, this, [this](quint32 id, const QVariant& value) {
            if (id == BrevixPreferences::HighlightModeId)
                setHighlightMode(value.toInt());
        });
    }
    if (m_nodeController) {
        // DALI interfaces are owned by controllers and remote devices of the project.
        m_nodeController->setDaliOwnerLookup([](uint16_t interfaceKey) -> std::optional<NodeController::DaliOwner> {
            const DaliInterfaceOwner owner = UsageTracker::daliInterfaceOwner(interfaceKey);
            if (owner.objectId < 0)
                return std::nullopt;
            return NodeController::DaliOwner{owner.arrayId != qint32(Controller::ArrayId), owner.objectId, owner.port};
        });
    }
}

OutputLiveManager::~OutputLiveManager()
{
    if (OutputLive::receiver() == m_nodeController)
        OutputLive::setReceiver(nullptr);
}

void OutputLiveManager::setOutputLiveMaskAction(QAction* action) { m_maskAction = action; }

SelectionManager* OutputLiveManager::selection() const
{
    return m_selection ? m_selection : &BrevixSelectionManager::instance();
}

// ---- Availability --------------------------------------------------------------------------

void OutputLiveManager::activateProject()
{
    if (m_nodeController) {
        for (auto signal : {&NodeController::nodeFound, &NodeController::nodeLost, &NodeController::nodeConfigChanged,
                            &NodeController::nodeAuthenticated, &NodeController::nodeUnauthenticated})
            connect(m_nodeController, signal, this, &OutputLiveManager::updateAvailability);
    }
    updateAvailability();
}

void OutputLiveManager::deactivateProject()
{
    if (m_nodeController)
        disconnect(m_nodeController, nullptr, this, nullptr);
    for (QAction* action : {m_outputLiveAction, m_highlightAction, m_patchHighlightAction}) {
        action->setChecked(false);
        action->setEnabled(false);
    }
    m_projectControllers = 0;
    m_authenticated = 0;
}

void OutputLiveManager::updateAvailability()
{
    m_projectControllers = 0;
    m_authenticated = 0;
    bool matched = false;
    const auto states = m_nodeController ? m_nodeController->getNodeStates() : decltype(m_nodeController->getNodeStates())();
    if (!states.empty() && Archive::databaseExists() && Archive::findArray(Controller::ArrayId)) {
        const QUuid project = Archive::databaseUuid();
        try {
            Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId));
            while (it.next()) {
                const Controller& controller = *it.current();
                const QString serial = controller.getSerialNumber(0);
                if (serial.isEmpty() || !isControllerModel(ProductModel(controller.getType())))
                    continue;
                ++m_projectControllers;
                const NodeKey key = NodeKey::controller(controller.getType(), serial);
                auto found = states.find(key);
                if (found == states.end() || found->second.status.project != project)
                    continue;
                matched = true;
                if (m_nodeController->isAuthenticated(key))
                    ++m_authenticated;
            }
        } catch (const Archive::archive_exception&) {
        }
    }
    for (QAction* action : {m_outputLiveAction, m_highlightAction, m_patchHighlightAction}) {
        if (!matched)
            action->setChecked(false);
        action->setEnabled(matched);
    }
}

bool OutputLiveManager::confirmAuthentication()
{
    const QString product = QLatin1String(ProductName);
    if (m_authenticated == 0) {
        if (m_prompt)
            m_prompt(Question::AllNeedAuthentication,
                     tr("All controllers require authentication before they can output from %1.").arg(product));
        return false;
    }
    if (m_authenticated == m_projectControllers)
        return true;
    return m_prompt
           && m_prompt(Question::SomeNeedAuthentication,
                       tr("Some controllers require authentication before they can output from %1.\nDo you want to "
                          "output to controllers that are already authenticated?")
                           .arg(product));
}

void OutputLiveManager::refuse(QAction* action)
{
    const bool blocked = action->blockSignals(true);
    action->setChecked(false);
    action->blockSignals(blocked);
}

// ---- The three modes -----------------------------------------------------------------------

void OutputLiveManager::onOutputLiveToggled(bool on)
{
    if (on == m_outputLive)
        return;
    if (on) {
        if (!confirmAuthentication()) {
            refuse(m_outputLiveAction);
            return;
        }
        m_outputLive = true;
        m_highlightAction->setChecked(false);
        m_patchHighlightAction->setChecked(false);
        OutputLive::setReceiver(m_nodeController);
        if (m_maskAction)
            m_maskAction->setEnabled(false);
    } else {
        m_outputLive = false;
        OutputLive::setReceiver(nullptr);
        if (m_nodeController)
            m_nodeController->stopOutputLive();
        if (m_maskAction)
            m_maskAction->setEnabled(true);
    }
    if (m_editorReload)
        m_editorReload();
}

void OutputLiveManager::onHighlightToggled(bool on)
{
    if (on == m_highlight)
        return;
    if (on) {
        if (!confirmAuthentication()) {
            refuse(m_highlightAction);
            return;
        }
        m_highlight = true;
        m_outputLiveAction->setChecked(false);
        m_patchHighlightAction->setChecked(false);
        m_patchConnection = connect(&PatchCache::instance(), &PatchCache::patchChanged, this, &OutputLiveManager::onPatchChanged);
        rebuildHighlight();
        if (!m_flashTimer->isActive())
            m_flashTimer->start();
    } else {
        m_highlight = false;
        m_flashTimer->stop();
        m_universes.clear();
        if (m_nodeController)
            m_nodeController->stopOutputLive();
        disconnect(m_patchConnection);
    }
}

void OutputLiveManager::onPatchHighlightToggled(bool on)
{
    if (on == m_patchHighlight)
        return;
    if (on) {
        if (!confirmAuthentication()) {
            refuse(m_patchHighlightAction);
            return;
        }
        m_patchHighlight = true;
        m_outputLiveAction->setChecked(false);
        m_highlightAction->setChecked(false);
    } else {
        m_patchHighlight = false;
        if (m_nodeController)
            m_nodeController->stopOutputLive();
    }
    emit patchHighlightToggled(m_patchHighlight);
}

// ---- Highlight -----------------------------------------------------------------------------

void OutputLiveManager::startRebuildTimer()
{
    if (!m_rebuildTimer->isActive())
        m_rebuildTimer->start();
}

void OutputLiveManager::onPatchChanged() { startRebuildTimer(); }

void OutputLiveManager::selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    for (const IdChangeSet* set : {&deselected, &selected}) {
        if (set->contains(FixtureSelection) || set->contains(PixtureSelection)) {
            startRebuildTimer();
            return;
        }
    }
}

void OutputLiveManager::onUniversesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes)
        if (!change.newObject())
            m_universes.erase(int(change.objectId));
}

int OutputLiveManager::nextSendMode()
{
    if (m_highlightMode == Flashing)
        m_flashPhase = m_flashPhase == 0 ? DefaultValues : HighlightValues;
    else
        m_flashPhase = HighlightValues;
    return m_flashPhase;
}

void OutputLiveManager::flashCycle()
{
    if (!m_highlight)
        return;
    const int mode = nextSendMode();
    for (const auto& [universe, record] : m_universes)
        sendUniverse(universe, record, mode);
}

void OutputLiveManager::applyEntries(quint32 modelId,
                                     const std::vector<std::tuple<int, quint16, quint32, qint64>>& entries,
                                     std::map<int, UniverseHighlight>& old)
{
    // Many fixtures share a few models: each is read once per rebuild.
    auto cached = m_rebuildModels.find(modelId);
    if (cached == m_rebuildModels.end())
        cached = m_rebuildModels.emplace(modelId, read<FixtureModel>(FixtureModel::ArrayId, modelId)).first;
    const Archive::ConstObjectPtr<FixtureModel>& model = cached->second;
    if (!model)
        return;
    for (const auto& [universeId, start, offset, patchPoint] : entries) {
        if (offset != 0)
            continue;
        auto found = m_universes.find(universeId);
        if (found == m_universes.end()) {
            const Archive::ConstObjectPtr<Universe> universe = read<Universe>(Universe::ArrayId, quint32(universeId));
            if (!universe)
                continue;
            const int channels = universeChannelCount(universe->getKey().type);
            UniverseHighlight record;
            record.controller = universe->getControllerId();
            record.highlightValues = QByteArray(channels, '\0');
            record.defaultValues = QByteArray(channels, '\0');
            record.mask.resize(size_t(channels));
            found = m_universes.emplace(universeId, std::move(record)).first;
        }
        old.erase(universeId);
        UniverseHighlight& record = found->second;
        const quint32 length = quint32(record.highlightValues.size());
        if (start >= length)
            continue;
        auto* lit = reinterpret_cast<quint8*>(record.highlightValues.data());
        auto* dark = reinterpret_cast<quint8*>(record.defaultValues.data());
        model->fillDefaultValues(patchPoint, lit, start, length, 1);
        const quint32 count = model->fillDefaultValues(patchPoint, dark, start, length, 0);
        for (quint32 c = start; c < std::min<quint32>(start + count, length); ++c)
            record.mask.set(c);
    }
}

void OutputLiveManager::rebuildHighlight()
{
    if (!m_highlight)
        return;
    std::map<int, UniverseHighlight> old = std::exchange(m_universes, {});
    m_rebuildModels.clear();
    const PatchRecordContainer& patch = PatchCache::instance().entries();
    SelectionManager* sm = selection();

    using Entries = std::vector<std::tuple<int, quint16, quint32, qint64>>;
    const auto collect = [](auto range) {
        Entries entries;
        for (auto it = range.first; it != range.second; ++it)
            entries.emplace_back(it->universeId, it->startAddress, it->elementOffset, qint64(it->patchPoint));
        return entries;
    };
    const IdBitset& fixtures = sm->selection(FixtureSelection);
    for (auto id = fixtures.find_first(); id != IdBitset::npos; id = fixtures.find_next(id)) {
        const Entries entries = collect(patch.findFixture(quint32(id)));
        if (entries.empty())
            continue;
        const Archive::ConstObjectPtr<Fixture> fixture = read<Fixture>(Fixture::ArrayId, quint32(id));
        if (fixture && fixture->getDaliDeviceKind() == Fixture::NotDali)
            applyEntries(fixture->getFixtureModelId(), entries, old);
    }
    const IdBitset& pixtures = sm->selection(PixtureSelection);
    if (pixtures.any()) {
        const auto* brevix = dynamic_cast<BrevixSelectionManager*>(sm);
        const quint32 containerId = brevix ? quint32(brevix->currentPixtureContainer()) : 0xFFFFFFFFu;
        const Archive::ConstObjectPtr<PixtureContainer> container =
            read<PixtureContainer>(PixtureContainer::ArrayId, containerId);
        if (container) {
            for (auto g = pixtures.find_first(); g != IdBitset::npos; g = pixtures.find_next(g)) {
                const quint32 key = (std::min<quint32>(quint32(g), 16777215u) << 8) | std::min<quint32>(containerId, 255u);
                const Entries entries = collect(patch.findPixture(key));
                if (!entries.empty())
                    applyEntries(container->getPixture(quint32(g)).modelIndex, entries, old);
            }
        }
    }
    m_rebuildModels.clear();
    if (!m_highlight)
        return;
    const int mode = nextSendMode();
    for (const auto& [universe, record] : m_universes)
        sendUniverse(universe, record, mode);
    for (const auto& [universe, record] : old)
        sendUniverse(universe, record, Release);
}

void OutputLiveManager::sendUniverse(int universeId, const UniverseHighlight& record, int mode)
{
    const Archive::ConstObjectPtr<Universe> universe = read<Universe>(Universe::ArrayId, quint32(universeId));
    if (!universe || !m_nodeController)
        return;
    const quint16 protocol = universe->getKey().type;
    const int channels = universeChannelCount(protocol);
    const int pages = (channels + OutputLive::ChannelsPerPacket - 1) / OutputLive::ChannelsPerPacket;
    for (int page = 0; page < pages; ++page) {
        auto packet = std::make_unique<OutputLive::Packet>();
        OutputLive::initPacket(*packet, protocol, 0);
        OutputLive::fillPacketHeader(*packet, universeId, quint8(page));
        if (mode != Release) {
            const QByteArray& values = mode == HighlightValues ? record.highlightValues : record.defaultValues;
            const int first = page * OutputLive::ChannelsPerPacket;
            const int offset = OutputLive::valueOffset(protocol);
            const int count = std::min({OutputLive::ChannelsPerPacket, int(values.size()) - first,
                                        OutputLive::valueLength(protocol)});
            if (offset >= 0 && count > 0)
                std::copy_n(values.constData() + first, count, reinterpret_cast<char*>(packet->bytes.data() + offset));
            quint8* mask = packet->bytes.data() + OutputLive::MaskOffset;
            for (int k = 0; k < OutputLive::ChannelsPerPacket; ++k) {
                const size_t channel = size_t(first + k);
                if (int(channel) < channels && channel < record.mask.size() && record.mask.test(channel))
                    mask[k / 8] |= quint8(1u << (k % 8));
            }
        }
        int target = record.controller;
        if (protocol == quint16(Patch::ProtocolDmx)) {
            const qint32 mapped = controllerRedirect(record.controller);
            if (mapped != -1) {
                target = mapped;
                OutputLive::putBigEndian16(*packet, OutputLive::AddressingOffset, 1);
            }
        }
        QCoreApplication::postEvent(m_nodeController, new OutputLive::DmxOutputEvent(target, std::move(packet)));
    }
}
