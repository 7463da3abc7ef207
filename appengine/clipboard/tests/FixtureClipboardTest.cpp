// Fixtures through the system clipboard on a real project database and the real undo stack: the
// payload's bytes against hand-written golden bytes, where keyboard and context-menu pastes land,
// instance pastes and removed fixtures, and damaged payloads.

#include "appengine/clipboard/tests/ClipboardTestSupport.h"

#include "archive/BinaryStream.h"
#include "commands/FixturePasteCommands.h"
#include "src/selection/IdChangeSet.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>
#include <QtGui/QAction>

#include <gtest/gtest.h>

#include <functional>

using namespace ClipboardTest;
using TestSupport::hexBytes;

namespace {

class FixtureClipboard : public Project {
protected:
    // Three fixtures on layout 5; their bounding rectangle is (100, 100) to (300, 150).
    void placeThree()
    {
        m_instances = {place({100, 100}), place({200, 100}), place({300, 150})};
        m_rect = QRect(QPoint(100, 100), QPoint(300, 150));
    }
    Clipboard::Bits three() const { return bits({m_instances[0], m_instances[1], m_instances[2]}); }

    // The instances the last push created, in record order.
    std::vector<QPointF> lastPasted()
    {
        const auto* command = dynamic_cast<const PasteFixturesCommand*>(
            UndoController::instance().stack().command(UndoController::instance().stack().count() - 1));
        if (!command)
            return {};
        return instancePositions(command->createdInstances());
    }
    std::size_t stackCount() const { return std::size_t(UndoController::instance().stack().count()); }

    std::vector<quint32> m_instances;
    QRect m_rect;
};

TEST_F(FixtureClipboard, PayloadMatchesTheGoldenBytes)
{
    const quint32 instance = place({100, 200});
    const quint32 fixtureId = get<FixtureInstance>(FixtureInstance::ArrayId, instance)->getFixtureId();
    ASSERT_EQ(fixtureId, 0u);
    {
        Archive::EditTransaction t;
        Fixture* f = Archive::editObject(Fixture::ArrayId, fixtureId).as<Fixture>();
        f->setUserName(QStringLiteral("Ab"));
        f->setUserNumber(7);
        f->setMaximumIntensity(0x10000);
        f->setDimmerCurve(4);
        f->setPanInverted(true);
        Archive::editObject(FixtureElement::ArrayId, f->getElementIds()[0])
            .as<FixtureElement>()
            ->setSlotNameOverrides(FixtureElement::SlotNames{{{11, 2}, QStringLiteral("Red")}});
        FixtureInstance* i = Archive::editObject(FixtureInstance::ArrayId, instance).as<FixtureInstance>();
        i->setRotation(90);
        i->setComments(QStringLiteral("c"));
        t.commit();
    }
    clipboard->copyFixtures(5, bits({instance}), QRect(QPoint(90, 190), QPoint(119, 209)));

    const QByteArray expected = hexBytes("00 03") + clipboard->activationId().toRfc4122() + hexBytes(R"(
        00 00 00 05  00 00 00 01
        80 00
        00 00 00 00
        00 00 00 12 00 66 00 6D 00 6B 00 3A 00 35 00 2F 00 36 00 2F 00 31
        04  00 07  00 00 00 04 00 41 00 62
        00 01 00 00  04  01 00 00
        00
        40 59 00 00 00 00 00 00  40 69 00 00 00 00 00 00
        00 5A  00 0A 00 0A  00  00  FF FF FF FF  00 00 00 02 00 63
        00 06 00 00 00 02
          00 08 00 00 00 01  00 10 00 00 00 0B 00 00 00 02  00 00 00 06 00 52 00 65 00 64
          00 08 00 00 00 00
        00 00 00 5A 00 00 00 BE 00 00 00 77 00 00 00 D1)");
    const QByteArray bytes = clipboardBytes(ClipboardMime::Fixtures);
    ASSERT_BYTES_EQ(bytes, expected);
    // The fields sit where the layout puts them.
    EXPECT_EQ(bytes.mid(2, 16), clipboard->activationId().toRfc4122());
    EXPECT_BYTES_EQ(bytes.mid(18, 4), hexBytes("00 00 00 05"));
    EXPECT_BYTES_EQ(bytes.mid(22, 4), hexBytes("00 00 00 01"));
    EXPECT_BYTES_EQ(bytes.mid(26, 2), hexBytes("80 00"));
}

TEST_F(FixtureClipboard, ADaliModelAddsEightBytesAfterTheSwapFlag)
{
    FixtureModel dali = ModelTest::barModel(1);
    dali.spec.key = FixtureModelKey(7, 1, 0);
    dali.spec.modelClass = FixModelClassDali;
    const quint32 daliModel = addModel(dali);
    FixtureModel led = ModelTest::barModel(1);
    led.spec.key = FixtureModelKey(7, 2, 0);
    const quint32 ledModel = addModel(led);

    QString name;
    const auto recordOf = [&](quint32 model) {
        MIMEFixture record;
        EXPECT_TRUE(record.fill(place({0, 0}, model)));
        name = record.name;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out;
        out.setDevice(&buffer);
        record.write(out);
        return bytes;
    };
    const QByteArray withDali = recordOf(daliModel);
    const QByteArray without = recordOf(ledModel);
    ASSERT_EQ(withDali.size(), without.size() + 8);
    // id 4, key text 4 + 2 x 9, type 1, number 2, name, intensity 4, curve 1, 3 flags.
    const int afterSwap = 4 + 4 + 18 + 1 + 2 + (4 + 2 * int(name.size())) + 4 + 1 + 3;
    EXPECT_BYTES_EQ(withDali.mid(afterSwap - 1, 10), hexBytes("00  00 FE 01 FF 00 07 00  00  00"));
    EXPECT_BYTES_EQ(withDali.mid(afterSwap + 8), without.mid(afterSwap));

    // Reading follows the type code read.
    for (const QByteArray& bytes : {withDali, without}) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        MIMEFixture read;
        read.read(in);
        in.checkRead();
        EXPECT_EQ(buffer.size() - buffer.pos(), 0);
    }
}

TEST_F(FixtureClipboard, MoreThan255PropertyValuesKeepCountAndValuesConsistent)
{
    MIMEFixture record;
    for (int i = 0; i < 300; ++i)
        record.customValues[QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'))] = QStringLiteral("v");
    record.comments = QStringLiteral("after");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out;
    out.setDevice(&buffer);
    record.write(out);

    QBuffer reading(&bytes);
    reading.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&reading);
    MIMEFixture read;
    read.read(in);
    in.checkRead();
    EXPECT_EQ(read.customValues.size(), 255u);
    EXPECT_EQ(read.customValues.begin()->first, QStringLiteral("p000"));
    EXPECT_EQ(read.customValues.rbegin()->first, QStringLiteral("p254"));
    EXPECT_EQ(read.comments, QStringLiteral("after"));
}

TEST_F(FixtureClipboard, KeyboardPastesStepAndJumpToTheLeftEdge)
{
    addLayout(6, QSize(500, 800));
    placeThree();
    clipboard->copyFixtures(5, three(), m_rect);

    // Into another layout: the copied coordinates.
    clipboard->pasteFixtures(6, false);
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{100, 100}, {200, 100}, {300, 150}}));
    // Back into the source: +50, then +100.
    clipboard->pasteFixtures(5, false);
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{150, 150}, {250, 150}, {350, 200}}));
    clipboard->pasteFixtures(5, false);
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{200, 200}, {300, 200}, {400, 250}}));

    // Layout 6 is 500 wide: +50, +100, +150, then 200 + right 300 reaches the width.
    m_currentLayout = 6;
    clipboard->pasteFixtures(6, false); // neither the last target nor the source: as copied
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{100, 100}, {200, 100}, {300, 150}}));
    clipboard->pasteFixtures(6, false);
    clipboard->pasteFixtures(6, false);
    clipboard->pasteFixtures(6, false);
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{250, 250}, {350, 250}, {450, 300}}));
    clipboard->pasteFixtures(6, false);
    EXPECT_EQ(clipboard->pasteOffset(), QPoint(-100, 200));
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{0, 300}, {100, 300}, {200, 350}}));
    EXPECT_EQ(stackCount(), 8u);
}

TEST_F(FixtureClipboard, ContextPastesCentreTheBlockWithTruncatingDivision)
{
    placeThree();
    // left + right = -3: the centre is -1 (truncated), not -2.
    clipboard->copyFixtures(5, three(), QRect(QPoint(-3, 10), QPoint(0, 21)));
    clipboard->setContextPosition(QPointF(99.5, 100.4)); // rounds to (100, 100)
    EXPECT_EQ(clipboard->contextPosition(), QPoint(100, 100));
    clipboard->pasteFixtures(5, false);
    EXPECT_EQ(clipboard->pasteOffset(), QPoint(101, 85));
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{201, 185}, {301, 185}, {401, 235}}));

    // A block that would start left of or above 0 is moved to 0.
    clipboard->setContextPosition(QPointF(-50, -50));
    clipboard->pasteFixtures(5, false);
    EXPECT_EQ(clipboard->pasteOffset(), QPoint(3, -10));
    clipboard->clearContextPosition();
    EXPECT_EQ(clipboard->contextPosition(), QPoint(-1, -1));
}

TEST_F(FixtureClipboard, AMoveOfThePastedItemsCarriesIntoTheNextPasteUntilTheSelectionChanges)
{
    placeThree();
    clipboard->copyFixtures(5, three(), m_rect);
    clipboard->pasteFixtures(5, false);
    clipboard->moveLastPaste(QPoint(20, -10));
    clipboard->pasteFixtures(5, false);
    EXPECT_EQ(clipboard->pasteOffset(), QPoint(120, 90));
    EXPECT_EQ(lastPasted().front(), QPointF(220, 190));

    // Clicking another fixture stops the carrying.
    IdChangeSet selected;
    selected.insert(FixtureInstance::ArrayId, m_instances[0]);
    clipboard->onSelectionChanged(IdChangeSet(), selected);
    clipboard->moveLastPaste(QPoint(20, -10));
    clipboard->pasteFixtures(5, false);
    EXPECT_EQ(clipboard->pasteOffset(), QPoint(170, 140));
    // The paste itself clears the flag again.
    EXPECT_FALSE(clipboard->selectionChangedSincePaste());
}

TEST_F(FixtureClipboard, InstancePastesAndRemovedFixtures)
{
    QAction paste;
    QAction pasteInstance;
    Clipboard::Actions::instance().layoutPaste = &paste;
    Clipboard::Actions::instance().layoutPasteInstance = &pasteInstance;
    placeThree();
    clipboard->copyFixtures(5, three(), m_rect);
    EXPECT_TRUE(clipboard->hasFixtures());
    EXPECT_TRUE(paste.isEnabled());
    EXPECT_TRUE(pasteInstance.isEnabled());

    const std::size_t fixtures = Archive::objectCount(Fixture::ArrayId);
    clipboard->pasteFixtures(5, true);
    EXPECT_EQ(Archive::objectCount(Fixture::ArrayId), fixtures); // instances of the same fixtures
    EXPECT_EQ(Archive::objectCount(FixtureInstance::ArrayId), 6u);

    // Deleting a copied fixture disables "Paste Instance" and leaves "Paste"; that record
    // becomes a new fixture even through "Paste Instance".
    const quint32 gone = get<FixtureInstance>(FixtureInstance::ArrayId, m_instances[1])->getFixtureId();
    clipboard->fixtureRemoved(gone);
    EXPECT_TRUE(paste.isEnabled());
    EXPECT_FALSE(pasteInstance.isEnabled());
    clipboard->pasteFixtures(5, true);
    EXPECT_EQ(Archive::objectCount(Fixture::ArrayId), fixtures + 1);

    // Undoing the paste reports the fixture it created as removed.
    clipboard->resetTracking();
    UndoController::instance().stack().undo();
    EXPECT_EQ(clipboard->removedFixtures().count(), 1u);

    Clipboard::Actions::instance().layoutPaste = nullptr;
    Clipboard::Actions::instance().layoutPasteInstance = nullptr;
}

TEST_F(FixtureClipboard, CutTakesTheFixturesOutAndPastesThemAsNewOnes)
{
    QAction pasteInstance;
    Clipboard::Actions::instance().layoutPasteInstance = &pasteInstance;
    placeThree();
    clipboard->cutFixtures(three(), m_rect);
    EXPECT_EQ(Archive::objectCount(FixtureInstance::ArrayId), 0u);
    EXPECT_EQ(Archive::objectCount(Fixture::ArrayId), 0u);
    EXPECT_BYTES_EQ(clipboardBytes(ClipboardMime::Fixtures).mid(18, 4), hexBytes("FF FF FF FF"));
    EXPECT_EQ(clipboard->removedFixtures().count(), 3u);
    EXPECT_FALSE(pasteInstance.isEnabled());

    clipboard->pasteFixtures(5, true);
    EXPECT_EQ(lastPasted(), (std::vector<QPointF>{{100, 100}, {200, 100}, {300, 150}}));
    EXPECT_EQ(Archive::objectCount(Fixture::ArrayId), 3u);
    Clipboard::Actions::instance().layoutPasteInstance = nullptr;
}

TEST_F(FixtureClipboard, ANewActivationMakesThePayloadForeign)
{
    placeThree();
    clipboard->copyFixtures(5, three(), m_rect);
    clipboard->deactivate();
    clipboard->activate();
    const std::size_t fixtures = Archive::objectCount(Fixture::ArrayId);
    clipboard->pasteFixtures(5, true);
    // Foreign: no instances, the source counts as unknown (no +50).
    EXPECT_EQ(Archive::objectCount(Fixture::ArrayId), fixtures + 3);
    EXPECT_EQ(lastPasted().front(), QPointF(100, 100));
}

TEST_F(FixtureClipboard, OtherVersionsAndDamagedPayloadsPushNothing)
{
    placeThree();
    clipboard->copyFixtures(5, three(), m_rect);
    const QByteArray good = clipboardBytes(ClipboardMime::Fixtures);

    QByteArray version2 = good;
    version2[1] = 2;
    setClipboardBytes(ClipboardMime::Fixtures, version2);
    clipboard->pasteFixtures(5, false);
    EXPECT_EQ(stackCount(), 0u);
    EXPECT_EQ(clipboard->lastLayoutTarget(), -1);

    // Every truncation, a huge count and a wrong tag: nothing pushed, no crash.
    std::vector<QByteArray> damaged;
    for (int n = 3; n < good.size(); n += 7)
        damaged.push_back(good.left(n));
    QByteArray hugeCount = good;
    hugeCount.replace(22, 4, hexBytes("7F FF FF FF"));
    damaged.push_back(hugeCount);
    QByteArray wrongTag = good;
    wrongTag[26] = char(0x81);
    damaged.push_back(wrongTag);
    for (const QByteArray& bytes : damaged) {
        setClipboardBytes(ClipboardMime::Fixtures, bytes);
        clipboard->pasteFixtures(5, true);
    }
    EXPECT_EQ(stackCount(), 0u);
    EXPECT_EQ(Archive::objectCount(FixtureInstance::ArrayId), 3u);
}

TEST_F(FixtureClipboard, SceneFoldersOnTheClipboardGoWithFixtureChanges)
{
    const auto hasContent = [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && !data->formats().isEmpty();
    };
    // Any other content stays.
    placeThree();
    clipboard->copyFixtures(5, three(), m_rect);
    clipboard->fixtureRemoved(0);
    clipboard->fixtureTypesChanged();
    EXPECT_TRUE(hasContent());

    for (const auto& change : {std::function<void()>([this] { clipboard->fixtureRemoved(0); }),
                              std::function<void()>([this] { clipboard->fixtureTypesChanged(); })}) {
        setClipboardBytes(ClipboardMime::SceneFolders, QByteArray("folders"));
        ASSERT_TRUE(clipboard->hasSceneFolders());
        change();
        EXPECT_FALSE(hasContent());
        EXPECT_FALSE(clipboard->hasSceneFolders()); // the change notice reset the flags
    }
}

TEST_F(FixtureClipboard, AVersion2PayloadOffersNoInstances)
{
    QAction pasteInstance;
    Clipboard::Actions::instance().layoutPasteInstance = &pasteInstance;
    placeThree();
    clipboard->copyFixtures(5, three(), m_rect);
    EXPECT_TRUE(pasteInstance.isEnabled());
    QByteArray version2 = clipboardBytes(ClipboardMime::Fixtures);
    version2[1] = 2;
    setClipboardBytes(ClipboardMime::Fixtures, version2);
    EXPECT_FALSE(pasteInstance.isEnabled());
    Clipboard::Actions::instance().layoutPasteInstance = nullptr;
}

} // namespace
