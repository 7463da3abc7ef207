// Universes and pixtures through the system clipboard: the universe payload's bytes, which
// controllers a universe record pastes onto, the order of the commands of "Paste Universe",
// removed fixtures, ids beyond the bit sets, and pixture keys, numbers and paste steps.

#include "appengine/clipboard/tests/ClipboardTestSupport.h"

#include "archive/BinaryStream.h"
#include "commands/FixturePasteCommands.h"
#include "commands/PatchPasteCommands.h"
#include "fixtures/PixtureContainer.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

using namespace ClipboardTest;
using TestSupport::hexBytes;

namespace {

class UniverseClipboard : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        addController(0, Patch::ControllerKvd);
        addController(1, Patch::ControllerKvd);
        addController(2, Patch::ControllerQmz);
        addController(3, Patch::ControllerQmzPlus);
        m_fixture = addFixture(m_model);
        m_element = fixture(m_fixture)->getElementIds().front();
        Universe dmx(1, {Patch::ProtocolDmx, 0, 0}, 0);
        dmx.addPatchRecord({qint32(m_element), 0, 1, 3});
        add(Universe::ArrayId, dmx, 0);
        add(Universe::ArrayId, Universe(2, {Patch::ProtocolSacn, 1, 0}, 1), 1);
        add(Universe::ArrayId, Universe(3, {Patch::ProtocolArtNet, 2, 0}, 0), 2);
        PatchCache::instance().rebuild(m_db);
        clipboard->context().pushCompound = [this](CompoundCommand* compound) {
            m_children.clear();
            for (int i = 0; i < compound->childCount(); ++i) {
                const QUndoCommand* c = compound->child(i);
                m_children.push_back(dynamic_cast<const MoveUniverseCommand*>(c)      ? "move"
                                     : dynamic_cast<const PatchFixturesCommand*>(c)   ? "patch"
                                     : dynamic_cast<const SetSacnChannelPriorityCommand*>(c) ? "priority"
                                                                                       : "other");
            }
            m_compoundText = compound->text();
            const bool pushed = UndoController::instance().push(compound);
            PatchCache::instance().rebuild(m_db);
            return pushed;
        };
    }
    void TearDown() override
    {
        PatchCache::instance().clear();
        Project::TearDown();
    }
    void addController(quint32 id, quint8 type) { add(Controller::ArrayId, Controller(type), id); }
    // A universe payload of the current activation holding the records.
    void offer(const std::vector<UniverseRecord>& records)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint16(4) << clipboard->activationId() << qint16(records.size());
        for (const UniverseRecord& r : records)
            r.write(out);
        setClipboardBytes(ClipboardMime::Universe, bytes);
    }
    Archive::ConstObjectPtr<Universe> universe(quint32 id) { return get<Universe>(Universe::ArrayId, id); }

    quint32 m_fixture = 0;
    quint32 m_element = 0;
    std::vector<std::string> m_children;
    QString m_compoundText;
};

TEST_F(UniverseClipboard, PayloadOfAUniverseWithoutPatch)
{
    clipboard->copyUniverse(2);
    const QByteArray expected = hexBytes("00 04") + clipboard->activationId().toRfc4122()
                                + hexBytes("00 01  FF FF FF FF  00 00") + QByteArray(512, char(0xFF)) + hexBytes("00");
    EXPECT_BYTES_EQ(clipboardBytes(ClipboardMime::Universe), expected);
    ASSERT_EQ(clipboard->universeRecordCount(), 1);
    EXPECT_EQ(clipboard->universeRecords().front().controllerId, -1);
}

TEST_F(UniverseClipboard, OneRecordOntoTwoTargetsIsRefused)
{
    clipboard->copyUniverse(0);
    EXPECT_FALSE(clipboard->canPasteUniverses({1, 2}, 1));
    clipboard->pasteUniverses({1, 2}, 1);
    EXPECT_TRUE(m_children.empty());
    EXPECT_EQ(UndoController::instance().stack().count(), 0);
}

TEST_F(UniverseClipboard, WhichControllersARecordPastesOnto)
{
    struct Case {
        qint32 source;
        bool fromQmz;
        qint32 target;
        bool accepted;
    };
    const Case cases[] = {
        {2, true, 2, true},   {2, true, 3, false},  {2, true, 0, false}, // QMZ: only its own controller
        {0, false, 0, true},  {0, false, 1, true},  {0, false, 2, false}, {0, false, 3, false},
        {-1, false, 0, true}, {-1, false, 2, true}, // no patch: anywhere
    };
    for (const Case& c : cases) {
        UniverseRecord r;
        r.controllerId = c.source;
        r.fromQmz = c.fromQmz;
        offer({r});
        EXPECT_EQ(clipboard->canPasteUniverses({2}, c.target), c.accepted) << c.source << " -> " << c.target;
    }
}

TEST_F(UniverseClipboard, AMovedSacnTargetGetsMoveThenPatchThenPriority)
{
    clipboard->copyUniverse(0);
    ASSERT_EQ(clipboard->universeRecords().front().entries.size(), 1u);
    // Universe 1 is an sACN universe of controller 1; pasting it as controller 0's moves it.
    clipboard->pasteUniverses({1}, 0);
    EXPECT_EQ(m_compoundText, QStringLiteral("Paste Universe"));
    EXPECT_EQ(m_children, (std::vector<std::string>{"move", "patch", "priority"}));
    EXPECT_EQ(universe(1)->getControllerId(), 0);
    EXPECT_EQ(universe(1)->fixtureRecords().size(), 1u);
    EXPECT_EQ(universe(1)->getChannelPriority(0), 255);

    // Same controller, not sACN: the patch command alone.
    clipboard->pasteUniverses({2}, 0);
    EXPECT_EQ(m_children, (std::vector<std::string>{"patch"}));
    EXPECT_EQ(universe(2)->fixtureRecords().size(), 1u);
}

TEST_F(UniverseClipboard, AFixtureDeletedAfterTheCopyIsLeftOut)
{
    clipboard->copyUniverse(0);
    clipboard->fixtureRemoved(m_fixture);
    clipboard->pasteUniverses({2}, 0);
    EXPECT_EQ(m_children, (std::vector<std::string>{"patch"}));
    EXPECT_TRUE(universe(2)->fixtureRecords().empty());
}

TEST_F(UniverseClipboard, IdsBeyondTheBitSetsAreRefused)
{
    clipboard->copyUniverse(0);
    clipboard->pasteUniverses({10600}, 0);
    clipboard->pasteUniverses({Universe::Capacity}, 0);
    EXPECT_TRUE(m_children.empty());
    // Pixture indexes beyond 24 bits and containers never seen do not write out of range.
    clipboard->pixturesRemoved(4, 0x7FFFFFFF);
    clipboard->pixturesRemoved(4, 12);
    clipboard->pixturesRemoved(4, -5);
    ASSERT_EQ(clipboard->removedPixtures().count(4), 1u);
    EXPECT_EQ(clipboard->removedPixtures().at(4).size(), 13u);
    EXPECT_EQ(clipboard->removedPixtures().at(4).count(), 1u);
    clipboard->pixturesRemoved(4, -1);
    EXPECT_EQ(clipboard->removedPixtures().at(4).count(), 13u);
}

TEST_F(UniverseClipboard, DamagedUniversePayloadsDecodeToNothing)
{
    clipboard->copyUniverse(0);
    const QByteArray good = clipboardBytes(ClipboardMime::Universe);
    std::vector<QByteArray> damaged;
    for (int n = 0; n < good.size(); n += 37)
        damaged.push_back(good.left(n));
    QByteArray hugeCount = good;
    hugeCount.replace(18, 2, hexBytes("FF FF"));
    damaged.push_back(hugeCount);
    QByteArray hugeEntries = good;
    hugeEntries.replace(24, 2, hexBytes("FF FF"));
    damaged.push_back(hugeEntries);
    for (const QByteArray& bytes : damaged) {
        setClipboardBytes(ClipboardMime::Universe, bytes);
        EXPECT_EQ(clipboard->universeRecordCount(), 0);
        clipboard->pasteUniverses({2}, 0);
    }
    EXPECT_TRUE(m_children.empty());
}

class PixtureClipboard : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        clipboard->context().isControllerLayout = [](qint32 id) { return id == 7; };
        const Archive::ConstObjectPtr<FixtureModel> model = get<FixtureModel>(FixtureModel::ArrayId, m_model);
        PixtureContainer c(PixtureContainer::MaxPixtures);
        Pixture a;
        a.setNumber(70000);
        a.x = 10 << 16;
        a.y = 20 << 16;
        a.modelIndex = quint16(m_model);
        c.addPixture(0, a, model.get());
        Pixture b = a;
        b.setNumber(2);
        b.x = 30 << 16;
        c.addPixture(1, b, model.get());
        add(PixtureContainer::ArrayId, c, 7);
        addLayout(7, QSize(1000, 1000));
    }
    std::vector<QPointF> lastPasted()
    {
        const auto* command = dynamic_cast<const PastePixturesCommand*>(
            UndoController::instance().stack().command(UndoController::instance().stack().count() - 1));
        std::vector<QPointF> out;
        if (!command)
            return out;
        const auto container = get<PixtureContainer>(PixtureContainer::ArrayId, 7);
        for (quint32 i : command->createdIndices()) {
            const Pixture& p = container->getPixture(i);
            out.emplace_back(p.x / 65536.0, p.y / 65536.0);
        }
        return out;
    }
};

TEST_F(PixtureClipboard, KeysNumbersAndTheRecordBytes)
{
    EXPECT_EQ(MIMEPixture::pixtureKey(5, 300) & 0xFFu, 255u);
    EXPECT_EQ(MIMEPixture::pixtureKey(5, 7), (5u << 8) | 7u);
    EXPECT_EQ(MIMEPixture::pixtureKey(0xFFFFFF, 7), 0xFFFFFF07u);
    EXPECT_EQ(MIMEPixture::indexOfKey(0xFFFFFF07u), -1);
    EXPECT_EQ(MIMEPixture::containerOfKey(MIMEPixture::pixtureKey(5, 300)), -1);

    clipboard->copyPixtures(7, bits({0}), QRect(10, 20, 1, 1));
    const QByteArray bytes = clipboardBytes(ClipboardMime::Pixtures);
    const QByteArray expected = hexBytes("00 01") + clipboard->activationId().toRfc4122() + hexBytes(R"(
        00 00 00 07  00 00 00 01
        80 03
        01 A5  00 05 00 06 00 01
        11 70
        40 24 00 00 00 00 00 00  40 34 00 00 00 00 00 00
        00 00 00 00 00 00 00 00
        00 00 00 0A 00 00 00 14 00 00 00 0A 00 00 00 14)");
    EXPECT_BYTES_EQ(bytes, expected); // 70000 travels as 4464 (0x1170)
}

TEST_F(PixtureClipboard, SecondPasteLandsTwoUnitsFromTheOriginals)
{
    clipboard->copyPixtures(7, bits({0, 1}), QRect(QPoint(10, 20), QPoint(30, 20)));
    clipboard->pastePixtures(7);
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{11, 21}, {31, 21}}));
    clipboard->pastePixtures(7);
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{12, 22}, {32, 22}}));
    // Undoing the paste reports the pixtures it made.
    UndoController::instance().stack().undo();
    ASSERT_EQ(clipboard->removedPixtures().count(7), 1u);
    EXPECT_EQ(clipboard->removedPixtures().at(7).count(), 2u);
}

} // namespace
