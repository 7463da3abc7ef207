// The universe-patch and touch-interface operations of the clipboard.

#include "appengine/clipboard/Clipboard.h"

#include "appengine/ArchiveCommand.h"
#include "archive/ArchiveAccess.h"
#include "appengine/clipboard/PayloadStreams.h"
#include "commands/InterfacePasteCommands.h"
#include "commands/PatchPasteCommands.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <stdexcept>

namespace {

constexpr qint16 UniverseVersion = 4;
constexpr qint16 ControlsVersion = 1;
constexpr qint16 PageVersion = 3;
constexpr qint64 MinControlRecord = 2 + 1 + 2 + 1;

struct ControllerFacts {
    bool exists = false;
    bool qmz = false;
    qint32 dviLayout = -1;
};

ControllerFacts controllerFacts(qint32 id)
{
    ControllerFacts f;
    if (id < 0 || !Archive::findArray(Controller::ArrayId))
        return f;
    const Archive::ConstObjectPtr<Controller> c(Archive::getObject(Controller::ArrayId, quint32(id)));
    if (!c)
        return f;
    f.exists = true;
    f.qmz = Patch::isQmz(c->getType());
    f.dviLayout = f.qmz ? c->getDviLayoutId() : -1;
    return f;
}

Archive::ConstObjectPtr<Universe> universeOf(quint32 id)
{
    if (id >= Universe::Capacity || !Archive::findArray(Universe::ArrayId))
        return {};
    return Archive::ConstObjectPtr<Universe>(Archive::getObject(Universe::ArrayId, id));
}

// Clears a go-to-page button's target and the control's infrared slots, as a paste does.
void prepareControl(InterfaceControl& control, const std::function<bool(quint32 target)>& keepTarget)
{
    if (auto* button = dynamic_cast<InterfaceButton*>(&control)) {
        if (button->getButtonFunction() == Interface::ButtonFunction::GoToPage) {
            const quint32 target = button->getTargetPageId();
            if (!keepTarget(target))
                button->setTargetPageId(0xFFFFFFFFu);
        }
        button->setIrSlot(InterfaceControl::ButtonPress, InterfaceControl::NoIrSlot);
    } else if (dynamic_cast<InterfaceSlider*>(&control)) {
        control.setIrSlot(InterfaceControl::SliderIncrement, InterfaceControl::NoIrSlot);
        control.setIrSlot(InterfaceControl::SliderDecrement, InterfaceControl::NoIrSlot);
    }
}

bool testBit(const Clipboard::Bits& bits, qint64 id) { return id >= 0 && quint64(id) < bits.size() && bits.test(std::size_t(id)); }

} // namespace

qint32 Clipboard::configurationOfPage(qint32 pageId)
{
    if (pageId < 0 || !Archive::findArray(InterfacePageArrayId))
        return -1;
    const Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, quint32(pageId)));
    if (!page)
        return -1;
    return qint32(page->getConfigurationId());
}

// ---- universes

void Clipboard::copyUniverse(quint32 universeId) { copyUniverses({universeId}); }

void Clipboard::copyUniverses(const std::vector<quint32>& universeIds)
{
    std::vector<UniverseRecord> records;
    for (quint32 id : universeIds) {
        UniverseRecord record;
        if (record.fill(id))
            records.push_back(std::move(record));
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const std::size_t count = std::min<std::size_t>(records.size(), 0xFFFF);
    out << UniverseVersion << m_activationId << qint16(quint16(count));
    for (std::size_t i = 0; i < count; ++i)
        records[i].write(out);
    setPayload(ClipboardMime::Universe, bytes);
}

const std::vector<UniverseRecord>& Clipboard::universeRecords()
{
    if (!m_hasUniverses || !m_universeCache.empty())
        return m_universeCache;
    const QByteArray bytes = payload(ClipboardMime::Universe);
    QDataStream in(bytes);
    qint16 version = 0;
    QUuid id;
    quint16 count = 0;
    in >> version >> id >> count;
    if (in.status() != QDataStream::Ok || version != UniverseVersion || id != m_activationId)
        return m_universeCache;
    // Each record takes at least its fixed fields and the 512 priorities.
    if (qint64(count) * (4 + 2 + UniverseRecord::ChannelCount + 1) > bytesLeft(in))
        return m_universeCache;
    std::vector<UniverseRecord> records;
    for (quint16 i = 0; i < count; ++i) {
        UniverseRecord record;
        if (!record.read(in))
            return m_universeCache; // a damaged payload decodes to nothing
        records.push_back(std::move(record));
    }
    m_universeCache = std::move(records);
    return m_universeCache;
}

bool Clipboard::canPasteUniverses(const std::vector<quint32>& targets, qint32 controllerId)
{
    const std::vector<UniverseRecord>& records = universeRecords();
    if (records.empty() || records.size() != targets.size())
        return false;
    const bool toQmz = controllerFacts(controllerId).qmz;
    for (const UniverseRecord& r : records) {
        if (r.controllerId == -1)
            continue;
        if (r.fromQmz != toQmz || (toQmz && r.controllerId != controllerId))
            return false;
    }
    return true;
}

void Clipboard::pasteUniverses(const std::vector<quint32>& targets, qint32 controllerId)
{
    const std::vector<UniverseRecord> records = universeRecords();
    if (records.empty() || records.size() != targets.size())
        return;
    // Universe ids beyond the capacity name no universe: such a paste is refused outright.
    for (quint32 t : targets)
        if (t >= quint32(UniverseBits) || !universeOf(t))
            return;
    const ControllerFacts target = controllerFacts(controllerId);
    const qint32 targetLayout = target.qmz ? target.dviLayout : -1;
    Bits moved(UniverseBits);
    PatchRecordContainer added;
    for (std::size_t n = 0; n < records.size(); ++n) {
        const UniverseRecord& r = records[n];
        const quint32 t = targets[n];
        const ControllerFacts source = controllerFacts(r.controllerId);
        const bool sourceIsQmz = source.exists && source.qmz;
        const qint32 sourceLayout = sourceIsQmz ? source.dviLayout : -1;
        if (universeOf(t)->getControllerId() != controllerId)
            moved.set(t);
        for (const UniverseRecord::Entry& e : r.entries) {
            if (sourceIsQmz || target.qmz) {
                if (sourceLayout != targetLayout)
                    continue;
                const auto removed = m_removedPixtures.find(targetLayout);
                if (removed != m_removedPixtures.end() && testBit(removed->second, e.objectKey))
                    continue;
                added.addQmzRecord(targetLayout, qint32(t), {e.objectKey, e.patchPoint, e.startAddress, e.channelCount});
            } else {
                if (testBit(m_removedFixtures, e.objectKey))
                    continue;
                PatchRecordContainer::Entry entry;
                entry.objectId = e.objectKey;
                entry.elementId = e.element;
                entry.universeId = qint32(t);
                entry.patchPoint = e.patchPoint;
                entry.startAddress = e.startAddress;
                entry.channelCount = e.channelCount;
                entry.uniqueChannelCount = e.channelCount;
                entry.elementOffset = e.elementOffset;
                added.insert(entry);
            }
        }
    }
    PatchRecordContainer replaced;
    const PatchRecordContainer& cache = PatchCache::instance().entries();
    for (quint32 t : targets)
        for (auto [it, end] = cache.findUniverse(qint32(t)); it != end; ++it)
            replaced.insert(*it);

    auto* compound = new CompoundCommand(QStringLiteral("Paste Universe"));
    if (moved.any())
        new MoveUniverseCommand(moved, controllerId, compound);
    new PatchFixturesCommand(std::move(replaced), std::move(added), PatchRecordContainer(), controllerId, moved,
                             target.qmz ? (PatchFixturesCommand::PasteFlag | PatchFixturesCommand::QmzFlag)
                                        : PatchFixturesCommand::PasteFlag,
                             compound);
    for (std::size_t n = 0; n < records.size(); ++n)
        if (universeOf(targets[n])->getKey().type == Patch::ProtocolSacn)
            new SetSacnChannelPriorityCommand(targets[n], records[n].priorities, compound);
    pushCompound(compound);
}

// ---- touch interface

void Clipboard::copyInterfaceControls(qint32 pageId, const Bits& controls, bool keepKeys)
{
    PayloadWriter writer;
    OutStream& out = writer.out;
    std::vector<MIMEInterfaceControl> records;
    for (auto i = controls.find_first(); i != controls.npos && records.size() < 0xFFFF; i = controls.find_next(i))
        records.emplace_back(quint32(i), keepKeys);
    out << ControlsVersion << m_activationId << pageId << quint16(records.size());
    for (const MIMEInterfaceControl& r : records) {
        out.openTag(int(MIMEInterfaceControl::ArchiveTypeId), true);
        r.write(out);
        out.closeTag(int(MIMEInterfaceControl::ArchiveTypeId));
    }
    out << (m_context.selectedControlsRect ? m_context.selectedControlsRect() : QRect(0, 0, -1, -1));
    setPayload(ClipboardMime::InterfaceControls, writer.bytes);
}

void Clipboard::pasteInterfaceControls(qint32 pageId)
{
    const QByteArray bytes = payload(ClipboardMime::InterfaceControls);
    if (bytes.isEmpty())
        return;
    try {
        PayloadReader reader(bytes);
        InStream& in = reader.in;
        qint16 version = 0;
        in >> version;
        in.checkRead();
        if (version != ControlsVersion)
            return;
        QUuid id;
        qint32 source = -1;
        quint16 count = 0;
        in >> id >> source >> count;
        in.checkRead();
        const bool foreign = id != m_activationId;
        if (foreign)
            source = -1;
        if (qint64(count) > reader.left() / MinControlRecord)
            throw std::runtime_error("Error reading from file");
        const qint32 pageConfiguration = configurationOfPage(pageId);
        const qint32 sourceConfiguration = configurationOfPage(source);
        std::vector<MIMEInterfaceControl> records;
        for (quint16 i = 0; i < count; ++i) {
            MIMEInterfaceControl r;
            in.openTag(int(MIMEInterfaceControl::ArchiveTypeId));
            r.read(in);
            in.closeTag(int(MIMEInterfaceControl::ArchiveTypeId));
            if (r.control)
                prepareControl(*r.control, [&](quint32 t) {
                    if (foreign || t == 0xFFFFFFFFu)
                        return false;
                    if (testBit(m_removedPages, t) || source == -1 || testBit(m_removedPages, source))
                        return false;
                    return !(pageConfiguration != -1 && sourceConfiguration != -1 && pageConfiguration != sourceConfiguration);
                });
            records.push_back(std::move(r));
        }
        QRect rect;
        in >> rect;
        in.checkRead();

        QPoint offset = m_pasteOffset;
        if (m_contextPosition == QPoint(-1, -1)) {
            if (pageId == m_lastPageTarget)
                offset += QPoint(FixtureStep, FixtureStep);
            else if (pageId == source)
                offset = QPoint(FixtureStep, FixtureStep);
            else
                offset = QPoint(0, 0);
        } else {
            offset = QPoint(m_contextPosition.x() - rect.left(), m_contextPosition.y() - rect.top());
        }
        m_lastPageTarget = pageId;
        if (pageId < 0 || !Archive::findArray(InterfacePageArrayId) || !Archive::getObject(InterfacePageArrayId, quint32(pageId)))
            return; // the page is gone: nothing is pushed
        if (pageConfiguration != -1 && Archive::findArray(InterfaceConfigurationArrayId)) {
            const Archive::ConstObjectPtr<InterfaceConfiguration> configuration(
                Archive::getObject(InterfaceConfigurationArrayId, quint32(pageConfiguration)));
            if (configuration) {
                const QSize size = configuration->getScreenSize();
                if (qint64(offset.x()) + rect.right() >= size.width())
                    offset.setX(size.width() - rect.right());
                if (qint64(offset.y()) + rect.bottom() >= size.height())
                    offset.setY(size.height() - rect.bottom());
            }
        }
        m_pasteOffset = offset;
        push(new PasteInterfaceControlsCommand(pageId, std::move(records), offset));
    } catch (const std::exception&) {
        // A damaged payload pushes nothing.
    }
}

void Clipboard::copyInterfacePage(qint32 pageId, bool keepKeys)
{
    MIMEInterfacePage record;
    if (pageId < 0 || !record.fill(quint32(pageId)))
        return;
    record.keepKeys = keepKeys;
    PayloadWriter writer;
    OutStream& out = writer.out;
    out << PageVersion << m_activationId;
    out.openTag(int(MIMEInterfacePage::ArchiveTypeId), true);
    record.write(out);
    out.closeTag(int(MIMEInterfacePage::ArchiveTypeId));
    setPayload(ClipboardMime::InterfacePage, writer.bytes);
}

void Clipboard::pasteInterfacePage(qint32 configurationId)
{
    const QByteArray bytes = payload(ClipboardMime::InterfacePage);
    if (bytes.isEmpty())
        return;
    try {
        PayloadReader reader(bytes);
        InStream& in = reader.in;
        qint16 version = 0;
        in >> version;
        in.checkRead();
        if (version != PageVersion)
            return;
        QUuid id;
        in >> id;
        const bool foreign = id != m_activationId;
        MIMEInterfacePage record;
        in.openTag(int(MIMEInterfacePage::ArchiveTypeId));
        record.read(in);
        in.closeTag(int(MIMEInterfacePage::ArchiveTypeId));
        if (foreign) {
            record.page.iconId = -1;
            record.page.backgroundImageId = 0xFFFFFFFFu;
            record.page.pageSwitcherId = -1;
        } else if (record.page.pageSwitcherId != -1 && testBit(m_removedPageSwitchers, record.page.pageSwitcherId)) {
            record.page.pageSwitcherId = -1;
        }
        for (MIMEInterfaceControl& c : record.controls)
            if (c.control)
                prepareControl(*c.control, [&](quint32 t) {
                    if (foreign || t == 0xFFFFFFFFu || testBit(m_removedPages, t))
                        return false;
                    return configurationOfPage(qint32(t)) == configurationId;
                });
        const int mode = record.keepKeys ? AddInterfacePageCommand::KeepControlKeys : AddInterfacePageCommand::NewControlKeys;
        push(new AddInterfacePageCommand(configurationId, std::move(record), mode));
    } catch (const std::exception&) {
    }
}
