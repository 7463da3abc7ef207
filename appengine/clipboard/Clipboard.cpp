#include "appengine/clipboard/Clipboard.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "appengine/clipboard/PayloadStreams.h"
#include "commands/FixturePasteCommands.h"
#include "fixtures/PixtureContainer.h"
#include "model/Layout.h"
#include "model/ViewStates.h"
#include "src/selection/IdChangeSet.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <cmath>
#include <stdexcept>

namespace {

constexpr quint32 LayoutArray = 23;
constexpr quint32 InstanceKind = 4;
constexpr quint32 PixtureKind = 98;
constexpr qint16 FixturesVersion = 3;
constexpr qint16 PixturesVersion = 1;
constexpr qint16 TimelineVersion = 1;

QClipboard* systemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// A count read from a payload must fit the bytes left, at `minimum` bytes per record.
void checkCount(qint64 count, qint64 minimum, qint64 left)
{
    if (count < 0 || (minimum > 0 && count > left / minimum))
        throw std::runtime_error("Error reading from file");
}

QRect readRect(InStream& in)
{
    QRect r;
    in >> r;
    in.checkRead();
    return r;
}

// The smallest tagged records: a tag and the fixed fields.
constexpr qint64 MinFixtureRecord = 2 + 4 + 4 + 1 + 2 + 4 + 4 + 1 + 3 + 1 + 16 + 2 + 4 + 1 + 1 + 4 + 4 + 2 + 4;
constexpr qint64 MinPixtureRecord = 2 + 2 + 6 + 2 + 16 + 8;

} // namespace

Clipboard::Actions& Clipboard::Actions::instance()
{
    static Actions actions;
    return actions;
}

Clipboard::Clipboard(BrevixAppEngine* engine)
    : m_engine(engine)
    , m_removedFixtures(FixtureBits)
    , m_removedPages(PageBits)
    , m_removedPageSwitchers(PageSwitcherBits)
{
    registerClipboardRecordClasses();
    // Until the layout view owns the current layout, it is the one its saved state names.
    m_context.currentLayout = [] {
        if (!Archive::findArray(ViewStateIndex::ArrayId))
            return qint32(-1);
        const Archive::ConstObjectPtr<LayoutManagerState> state(
            Archive::getObject(ViewStateIndex::ArrayId, ViewStateIndex::LayoutManager));
        return state && state->currentTab != LayoutManagerState::NoTab ? qint32(state->currentTab) : qint32(-1);
    };
    m_context.isControllerLayout = [](qint32 layoutId) { return UsageTracker::isControllerLayout(layoutId); };
    m_context.currentPixtureContainer = [] {
        const Archive::ObjectId id = BrevixSelectionManager::instance().currentPixtureContainer();
        return id == Archive::INVALID_OBJECT ? qint32(-1) : qint32(id);
    };
    m_context.isSelected = [](quint32 kind) {
        return BrevixSelectionManager::instance().isSelected(kind, SelectionManager::AnyObject);
    };
    m_context.fixtureTypeChosen = [] { return false; };
    m_context.layoutSize = [](qint32 layoutId) {
        if (layoutId < 0 || !Archive::findArray(LayoutArray))
            return QSize();
        const Archive::ConstObjectPtr<Layout> layout(Archive::getObject(LayoutArray, quint32(layoutId)));
        return layout ? layout->properties().size : QSize();
    };
    m_context.selectedControlsRect = [] { return QRect(0, 0, -1, -1); };
    m_context.push = [](ArchiveCommand* command) { return UndoController::instance().push(command); };
    m_context.pushCompound = [](CompoundCommand* command) { return UndoController::instance().push(command); };
}

Clipboard::~Clipboard() { QObject::disconnect(m_dataChanged); }

// ---- project lifecycle

void Clipboard::activate()
{
    m_activationId = QUuid::createUuid();
    m_payloadFixtures = {};
    QObject::disconnect(m_dataChanged);
    if (QClipboard* clipboard = systemClipboard())
        m_dataChanged = QObject::connect(clipboard, &QClipboard::dataChanged, this, [this] { onDataChanged(); });
    updatePasteActions();
}

void Clipboard::deactivate()
{
    QObject::disconnect(m_dataChanged);
    m_dataChanged = {};
    resetTracking();
}

// ---- action state

void Clipboard::setEnabled(QAction* action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

void Clipboard::onDataChanged()
{
    resetTracking();
    if (QClipboard* clipboard = systemClipboard()) {
        if (const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard)) {
            m_hasFixtures = data->hasFormat(QLatin1String(ClipboardMime::Fixtures));
            m_hasInterfaceControls = data->hasFormat(QLatin1String(ClipboardMime::InterfaceControls));
            m_hasInterfacePage = data->hasFormat(QLatin1String(ClipboardMime::InterfacePage));
            m_hasPixtures = data->hasFormat(QLatin1String(ClipboardMime::Pixtures));
            m_hasSceneFolders = data->hasFormat(QLatin1String(ClipboardMime::SceneFolders));
            m_hasUniverses = data->hasFormat(QLatin1String(ClipboardMime::Universe));
            setEnabled(Actions::instance().timelinePaste, data->hasFormat(QLatin1String(ClipboardMime::TimelineElement)));
        } else {
            setEnabled(Actions::instance().timelinePaste, false);
        }
    }
    updatePasteActions();
}

void Clipboard::updatePasteActions()
{
    Actions& actions = Actions::instance();
    bool instanceOk = false;
    if (m_hasFixtures) {
        // The payload changes only with the clipboard content (which resets the tracking) and
        // its identifier is compared with this activation's: its fixture ids are decoded once.
        if (!m_payloadFixtures.decoded) {
            m_payloadFixtures = {};
            m_payloadFixtures.decoded = true;
            try {
                PayloadReader reader(payload(ClipboardMime::Fixtures));
                qint16 version = 0;
                reader.in >> version;
                QUuid id;
                qint32 source = -1;
                reader.in >> id >> source;
                reader.in.checkRead();
                if (version == FixturesVersion && id == m_activationId && source != -1) {
                    reader.in.setVersion(quint16(FixturesVersion));
                    qint32 count = 0;
                    reader.in >> count;
                    reader.in.checkRead();
                    checkCount(count, MinFixtureRecord, reader.left());
                    for (qint32 i = 0; i < count; ++i) {
                        MIMEFixture record;
                        reader.in.openTag(int(MIMEFixture::ArchiveTypeId));
                        record.read(reader.in);
                        reader.in.closeTag(int(MIMEFixture::ArchiveTypeId));
                        m_payloadFixtures.fixtureIds.push_back(record.fixtureId);
                    }
                    m_payloadFixtures.instancesPossible = true;
                }
            } catch (const std::exception&) {
                m_payloadFixtures.fixtureIds.clear(); // a damaged payload offers no instances
            }
        }
        instanceOk = m_payloadFixtures.instancesPossible;
        for (quint32 fixtureId : m_payloadFixtures.fixtureIds)
            if (fixtureId < m_removedFixtures.size() && m_removedFixtures.test(fixtureId)) {
                instanceOk = false;
                break;
            }
    }
    const qint32 layout = m_context.currentLayout ? m_context.currentLayout() : -1;
    if (layout != -1 && m_context.isControllerLayout && m_context.isControllerLayout(layout)) {
        setEnabled(actions.layoutPaste, m_hasPixtures);
        setEnabled(actions.layoutPasteInstance, false);
    } else if (layout != -1) {
        setEnabled(actions.layoutPaste, m_hasFixtures);
        setEnabled(actions.layoutPasteInstance, instanceOk);
    }
    setEnabled(actions.interfaceControlsPaste, m_hasInterfaceControls);
    setEnabled(actions.interfacePagePaste, m_hasInterfacePage);
}

void Clipboard::updateCopyActions()
{
    const qint32 layout = m_context.currentLayout ? m_context.currentLayout() : -1;
    bool enabled = false;
    if (layout != -1 && m_context.isControllerLayout && m_context.isControllerLayout(layout))
        enabled = m_context.currentPixtureContainer && layout == m_context.currentPixtureContainer()
                  && m_context.isSelected && m_context.isSelected(PixtureKind);
    else
        enabled = m_context.isSelected && m_context.isSelected(InstanceKind);
    setEnabled(Actions::instance().layoutCut, enabled);
    setEnabled(Actions::instance().layoutCopy, enabled);
}

void Clipboard::onLayoutChanged()
{
    updateCopyActions();
    updatePasteActions();
}

void Clipboard::onFixtureTypeChanged()
{
    if (m_context.fixtureTypeChosen && m_context.fixtureTypeChosen()) {
        Actions& actions = Actions::instance();
        for (QAction* a : {actions.layoutCut.data(), actions.layoutCopy.data(), actions.layoutPaste.data(),
                           actions.layoutPasteInstance.data()})
            setEnabled(a, false);
        return;
    }
    updateCopyActions();
    updatePasteActions();
}

void Clipboard::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    updateCopyActions();
    if (deselected.contains(InstanceKind) || selected.contains(InstanceKind))
        m_selectionChangedSincePaste = true;
}

// ---- removed objects

void Clipboard::fixtureRemoved(quint32 fixtureId)
{
    if (fixtureId < m_removedFixtures.size())
        m_removedFixtures.set(fixtureId);
    if (m_hasSceneFolders) {
        if (QClipboard* clipboard = systemClipboard())
            clipboard->clear(QClipboard::Clipboard);
        return;
    }
    updatePasteActions();
}

void Clipboard::fixtureTypesChanged()
{
    if (m_hasSceneFolders)
        if (QClipboard* clipboard = systemClipboard())
            clipboard->clear(QClipboard::Clipboard);
}

void Clipboard::pixturesRemoved(qint32 container, qint32 index)
{
    auto it = m_removedPixtures.find(container);
    if (it == m_removedPixtures.end()) {
        quint32 end = 0;
        if (container >= 0 && Archive::findArray(PixtureContainer::ArrayId))
            if (const Archive::ConstObjectPtr<PixtureContainer> c{
                    Archive::getObject(PixtureContainer::ArrayId, quint32(container))})
                end = c->getEndKey();
        it = m_removedPixtures.emplace(container, Bits(end)).first;
    }
    Bits& bits = it->second;
    if (index >= 0) {
        // A pixture index holds 24 bits: anything beyond names no pixture.
        if (quint32(index) < PixtureContainer::MaxPixtures) {
            if (bits.size() <= std::size_t(index))
                bits.resize(std::size_t(index) + 1);
            bits.set(std::size_t(index));
        }
    } else if (index == -1) {
        bits.set();
    }
    updatePasteActions();
}

void Clipboard::onInterfacePagesChanged(const Archive::ArrayChangeSignal& change)
{
    bool found = false;
    if (change.changes)
        for (const Archive::ArrayObjectChange& c : *change.changes)
            if (!c.newObject()) {
                found = true;
                if (c.objectId < m_removedPages.size())
                    m_removedPages.set(c.objectId);
            }
    if (found)
        updatePasteActions();
}

void Clipboard::onPageSwitchersChanged(const Archive::ArrayChangeSignal& change)
{
    bool found = false;
    if (change.changes)
        for (const Archive::ArrayObjectChange& c : *change.changes)
            if (!c.newObject()) {
                found = true;
                if (c.objectId < m_removedPageSwitchers.size())
                    m_removedPageSwitchers.set(c.objectId);
            }
    if (found)
        updatePasteActions();
}

void Clipboard::onInterfaceControlsChanged(const Archive::ArrayChangeSignal& change)
{
    if (change.changes)
        for (const Archive::ArrayObjectChange& c : *change.changes)
            if (!c.newObject()) {
                updatePasteActions();
                return;
            }
}

void Clipboard::resetTracking()
{
    m_universeCache.clear();
    m_payloadFixtures = {};
    m_removedFixtures.reset();
    m_removedPages.reset();
    m_removedPageSwitchers.reset();
    m_removedPixtures.clear();
    m_lastLayoutTarget = -1;
    m_lastPageTarget = -1;
    m_hasFixtures = m_hasInterfaceControls = m_hasInterfacePage = false;
    m_hasPixtures = m_hasSceneFolders = m_hasUniverses = false;
}

std::function<void(quint32)> Clipboard::fixtureRemovalHook()
{
    QPointer<Clipboard> self(this);
    return [self](quint32 id) {
        if (self)
            self->fixtureRemoved(id);
    };
}

std::function<void(qint32, qint32)> Clipboard::pixtureRemovalHook()
{
    QPointer<Clipboard> self(this);
    return [self](qint32 container, qint32 index) {
        if (self)
            self->pixturesRemoved(container, index);
    };
}

// ---- placement

void Clipboard::setContextPosition(const QPointF& scenePoint)
{
    // std::lround rounds halves away from zero.
    m_contextPosition = QPoint(int(std::lround(scenePoint.x())), int(std::lround(scenePoint.y())));
}

void Clipboard::moveLastPaste(const QPoint& delta)
{
    if (!m_selectionChangedSincePaste)
        m_pasteOffset += delta;
}

// ---- payload plumbing

QByteArray Clipboard::payload(const char* mimeType) const
{
    QClipboard* clipboard = systemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasFormat(QLatin1String(mimeType)))
        return {};
    return data->data(QLatin1String(mimeType));
}

void Clipboard::setPayload(const char* mimeType, const QByteArray& bytes)
{
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return;
    auto* data = new QMimeData();
    data->setData(QLatin1String(mimeType), bytes);
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

bool Clipboard::push(ArchiveCommand* command)
{
    if (m_context.push)
        return m_context.push(command);
    delete command;
    return false;
}

bool Clipboard::pushCompound(CompoundCommand* command)
{
    if (m_context.pushCompound)
        return m_context.pushCompound(command);
    delete command;
    return false;
}

QPoint Clipboard::layoutOffset(qint32 layoutId, qint32 source, const QRect& rect, int step) const
{
    QPoint offset = m_pasteOffset;
    if (m_contextPosition == QPoint(-1, -1)) {
        // Stepping from paste to paste into one target; the first paste into the source lands
        // one step off the copied items, a paste elsewhere on their coordinates.
        if (layoutId == m_lastLayoutTarget)
            offset += QPoint(step, step);
        else if (layoutId == source)
            offset = QPoint(step, step);
        else
            offset = QPoint(0, 0);
        const QSize size = m_context.layoutSize ? m_context.layoutSize(layoutId) : QSize();
        if (size.isValid()) {
            if (qint64(offset.x()) + rect.right() >= size.width())
                offset.setX(-rect.left());
            if (qint64(offset.y()) + rect.bottom() >= size.height())
                offset.setY(-rect.top());
        }
        return offset;
    }
    // The centre of the copied block on the click (sums in 64 bits, division truncating), never
    // left of or above the plan's origin.
    const qint64 dx = qint64(m_contextPosition.x()) - (qint64(rect.left()) + rect.right()) / 2;
    const qint64 dy = qint64(m_contextPosition.y()) - (qint64(rect.top()) + rect.bottom()) / 2;
    return QPoint(int(dx + rect.left() < 0 ? -rect.left() : dx), int(dy + rect.top() < 0 ? -rect.top() : dy));
}

// ---- fixtures

void Clipboard::copyFixtures(qint32 layoutId, const Bits& instances, const QRect& rect)
{
    PayloadWriter writer;
    OutStream& out = writer.out;
    std::vector<MIMEFixture> records;
    for (auto i = instances.find_first(); i != instances.npos; i = instances.find_next(i)) {
        MIMEFixture record;
        if (record.fill(quint32(i)))
            records.push_back(std::move(record));
    }
    out << FixturesVersion << m_activationId << layoutId << qint32(records.size());
    for (const MIMEFixture& record : records) {
        out.openTag(int(MIMEFixture::ArchiveTypeId), true);
        record.write(out);
        out.closeTag(int(MIMEFixture::ArchiveTypeId));
    }
    out << rect;
    setPayload(ClipboardMime::Fixtures, writer.bytes);
}

void Clipboard::cutFixtures(const Bits& instances, const QRect& rect)
{
    copyFixtures(-1, instances, rect);
    push(new RemoveFixturesFromLayoutCommand(fixtureRemovalHook(), instances, 1));
}

void Clipboard::pasteFixtures(qint32 layoutId, bool asInstances)
{
    const QByteArray bytes = payload(ClipboardMime::Fixtures);
    if (!bytes.isEmpty()) {
        try {
            PayloadReader reader(bytes);
            qint16 version = 0;
            reader.in >> version;
            reader.in.checkRead();
            if (version != FixturesVersion)
                return; // another version: nothing at all changes
            reader.in.setVersion(quint16(FixturesVersion));
            QUuid id;
            qint32 source = -1;
            reader.in >> id >> source;
            if (source == -1) {
                asInstances = false;
            } else if (id != m_activationId) {
                source = -1;
                asInstances = false;
            }
            qint32 count = 0;
            reader.in >> count;
            reader.in.checkRead();
            checkCount(count, MinFixtureRecord, reader.left());
            std::vector<MIMEFixture> records;
            for (qint32 i = 0; i < count; ++i) {
                MIMEFixture record;
                reader.in.openTag(int(MIMEFixture::ArchiveTypeId));
                record.read(reader.in);
                reader.in.closeTag(int(MIMEFixture::ArchiveTypeId));
                const bool removed = record.fixtureId < m_removedFixtures.size() && m_removedFixtures.test(record.fixtureId);
                record.instance = asInstances && !removed;
                records.push_back(std::move(record));
            }
            const QRect rect = readRect(reader.in);

            const QPoint offset = layoutOffset(layoutId, source, rect, FixtureStep);
            m_pasteOffset = offset;
            m_lastLayoutTarget = layoutId;
            push(new PasteFixturesCommand(fixtureRemovalHook(), layoutId, std::move(records), offset, rect));
        } catch (const std::exception&) {
            // A damaged payload pushes nothing.
        }
    }
    m_selectionChangedSincePaste = false;
}

// ---- pixtures

void Clipboard::copyPixtures(qint32 layoutId, const Bits& indices, const QRect& rect)
{
    PayloadWriter writer;
    OutStream& out = writer.out;
    std::vector<MIMEPixture> records;
    for (auto i = indices.find_first(); i != indices.npos; i = indices.find_next(i)) {
        MIMEPixture record;
        if (record.fill(MIMEPixture::pixtureKey(quint32(std::min<std::size_t>(i, 0xFFFFFFu)), layoutId)))
            records.push_back(std::move(record));
    }
    out << PixturesVersion << m_activationId << layoutId << qint32(records.size());
    for (const MIMEPixture& record : records) {
        out.openTag(int(MIMEPixture::ArchiveTypeId), true);
        record.write(out);
        out.closeTag(int(MIMEPixture::ArchiveTypeId));
    }
    out << rect;
    setPayload(ClipboardMime::Pixtures, writer.bytes);
}

void Clipboard::cutPixtures(qint32 layoutId, const Bits& indices, const QRect& rect)
{
    copyPixtures(layoutId, indices, rect);
    push(new DeletePixturesCommand(pixtureRemovalHook(), layoutId, indices));
}

void Clipboard::pastePixtures(qint32 layoutId)
{
    const QByteArray bytes = payload(ClipboardMime::Pixtures);
    if (!bytes.isEmpty()) {
        try {
            PayloadReader reader(bytes);
            qint16 version = 0;
            reader.in >> version;
            reader.in.checkRead();
            if (version != PixturesVersion)
                return;
            QUuid id;
            qint32 source = -1;
            reader.in >> id >> source;
            if (id != m_activationId)
                source = -1;
            qint32 count = 0;
            reader.in >> count;
            reader.in.checkRead();
            checkCount(count, MinPixtureRecord, reader.left());
            std::vector<MIMEPixture> records;
            for (qint32 i = 0; i < count; ++i) {
                MIMEPixture record;
                reader.in.openTag(int(MIMEPixture::ArchiveTypeId));
                record.read(reader.in);
                reader.in.closeTag(int(MIMEPixture::ArchiveTypeId));
                records.push_back(std::move(record));
            }
            const QRect rect = readRect(reader.in);
            const QPoint offset = layoutOffset(layoutId, source, rect, PixtureStep);
            m_pasteOffset = offset;
            m_lastLayoutTarget = layoutId;
            push(new PastePixturesCommand(pixtureRemovalHook(), layoutId, std::move(records), offset));
        } catch (const std::exception&) {
        }
    }
    m_selectionChangedSincePaste = false;
}

// ---- timeline elements

void Clipboard::copyTimelineElements(const TimelineElementList& elements)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << TimelineVersion << m_activationId;
    elements.write(out);
    setPayload(ClipboardMime::TimelineElement, bytes);
}

bool Clipboard::readTimelineElements(TimelineElementList& elements, bool& foreign) const
{
    const QByteArray bytes = payload(ClipboardMime::TimelineElement);
    if (bytes.isEmpty())
        return false;
    QDataStream in(bytes);
    qint16 version = 0;
    QUuid id;
    in >> version;
    if (in.status() != QDataStream::Ok || version != TimelineVersion)
        return false;
    in >> id;
    TimelineElementList read;
    if (!read.read(in))
        return false; // a damaged payload gives nothing
    elements = std::move(read);
    foreign = id != m_activationId;
    return true;
}
