#include "model/FamilyHolder.h"
#include "model/vask/Playlist.h"
#include "model/vask/VaskProject.h"

#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

using ModelTest::BothForms;
using ModelTest::failureText;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;
using namespace Vask;

namespace {

DelayPlayAction delay(qint32 d)
{
    DelayPlayAction a;
    a.delay = d;
    return a;
}

const JumpPlayAction& jumpAt(const Playlist& p, quint32 position)
{
    const auto* jump = dynamic_cast<const JumpPlayAction*>(p.action(p.order().at(position)));
    EXPECT_NE(jump, nullptr);
    static const JumpPlayAction none;
    return jump ? *jump : none;
}

TEST(Playlist, NewPlaylistAndSections)
{
    Playlist p;
    EXPECT_EQ(p.slotCount(), 0u);
    EXPECT_FALSE(p.isLooping());
    EXPECT_EQ(p.intSetting, 2000);
    EXPECT_EQ(p.colour, 0xFF000000u);
    for (const auto s : {PlaylistSection::All, PlaylistSection::Main, PlaylistSection::Start, PlaylistSection::End})
        EXPECT_EQ(p.sectionSize(s), 0u);
    EXPECT_TRUE(p.sectionEnabled(PlaylistSection::Main));
    EXPECT_FALSE(p.sectionEnabled(PlaylistSection::End));
    EXPECT_FALSE(p.sectionEnabled(PlaylistSection::All));
    EXPECT_TRUE(p.enableSection(PlaylistSection::End));
    EXPECT_FALSE(p.enableSection(PlaylistSection::End));
    EXPECT_FALSE(p.enableSection(PlaylistSection::Main));
    p.insertAction(delay(1), PlaylistSection::End, Playlist::None);
    EXPECT_FALSE(p.disableSection(PlaylistSection::End));
    ASSERT_TRUE(p.removeAction(0));
    EXPECT_TRUE(p.disableSection(PlaylistSection::End));
    EXPECT_FALSE(p.disableSection(PlaylistSection::Start));
    EXPECT_EQ(p.insertAction(delay(1), static_cast<PlaylistSection>(7), 0), Playlist::None);
    EXPECT_EQ(p.sectionSize(PlaylistSection::All), 0u);
}

TEST(Playlist, LoopJumpFollowsTheStartSection)
{
    Playlist p;
    p.setLoop(true);
    ASSERT_EQ(p.order().size(), 1u);
    EXPECT_EQ(p.mainEnd(), 1u);
    EXPECT_EQ(p.sectionSize(PlaylistSection::Main), 0u);
    EXPECT_EQ(jumpAt(p, 0).targetPosition, 0);
    EXPECT_TRUE(p.sectionActionIds(PlaylistSection::Main).empty());

    // Inserting into the main section at its end lands before the loop jump.
    EXPECT_EQ(p.insertAction(delay(5), PlaylistSection::Main, Playlist::None), 0u);
    EXPECT_EQ(p.order(), (std::vector<quint32>{1, 0}));

    p.enableSection(PlaylistSection::Start);
    EXPECT_EQ(p.insertAction(delay(6), PlaylistSection::Start, Playlist::None), 0u);
    EXPECT_EQ(p.insertAction(delay(7), PlaylistSection::Start, Playlist::None), 1u);
    EXPECT_EQ(jumpAt(p, p.mainEnd() - 1).targetPosition, 2);
    EXPECT_TRUE(p.removeAction(2));
    EXPECT_EQ(jumpAt(p, p.mainEnd() - 1).targetPosition, 1);
    // The jump goes only with the loop.
    EXPECT_FALSE(p.removeAction(0));
    EXPECT_FALSE(p.replaceAction(0, delay(1)));
    JumpPlayAction elsewhere;
    elsewhere.targetPosition = 9;
    EXPECT_TRUE(p.replaceAction(0, elsewhere));
    EXPECT_EQ(jumpAt(p, p.mainEnd() - 1).targetPosition, 1);
    EXPECT_FALSE(p.moveAction(0, PlaylistSection::Main, 0));

    p.setLoop(false);
    EXPECT_FALSE(p.hasAction(0));
    EXPECT_EQ(p.sectionSize(PlaylistSection::Main), 1u);
    // The freed slot is used by the next insertion.
    p.insertAction(delay(8), PlaylistSection::End, 0);
    EXPECT_TRUE(p.hasAction(0));
    EXPECT_EQ(p.action(0)->kind(), PlayAction::Delay);
}

TEST(Playlist, SlotsAndLookups)
{
    Playlist p;
    p.insertAction(delay(1), PlaylistSection::Main, 0);
    p.insertAction(delay(2), PlaylistSection::Main, 0);
    EXPECT_EQ(p.order(), (std::vector<quint32>{1, 0}));
    EXPECT_EQ(p.positionOf(0), 1u);
    EXPECT_EQ(p.positionOf(9), Playlist::None);
    EXPECT_TRUE(p.removeAction(0));
    EXPECT_FALSE(p.removeAction(0));
    EXPECT_EQ(p.action(0), nullptr);
    EXPECT_EQ(failureText([&] { p.action(2); }), "actionId out of range");
    EXPECT_TRUE(p.replaceAction(0, delay(3)));
    EXPECT_FALSE(p.replaceAction(2, delay(3)));
    EXPECT_EQ(static_cast<const DelayPlayAction*>(p.action(0))->delay, 3);
    p.insertAction(delay(4), PlaylistSection::All, Playlist::None);
    EXPECT_EQ(p.order(), (std::vector<quint32>{1, 2}));
    EXPECT_EQ(p.sectionSize(PlaylistSection::End), 1u);

    IntensityPlayAction level;
    level.setLevel(101);
    EXPECT_EQ(level.level(), 100u);
    level.setLevel(40);
    level.setLevel(101);
    EXPECT_EQ(level.level(), 40u);
    level.setLevel(100);
    EXPECT_EQ(level.level(), 100u);
    EXPECT_EQ(TimelinePlayAction::commandText(0), QStringLiteral("Start"));
    EXPECT_EQ(TimelinePlayAction::commandText(2), QStringLiteral("Toggle"));
    EXPECT_EQ(TimelinePlayAction::commandText(3), QString());
    EXPECT_FALSE(MediaPlayAction().isInstant());
    EXPECT_TRUE(TriggerPlayAction().isInstant());
}

TEST(Playlist, MovesStayInTheirSection)
{
    Playlist p;
    p.enableSection(PlaylistSection::Start);
    p.insertAction(delay(0), PlaylistSection::Start, Playlist::None); // id 0
    p.insertAction(delay(1), PlaylistSection::Main, Playlist::None);  // id 1
    p.insertAction(delay(2), PlaylistSection::Main, Playlist::None);  // id 2
    p.setLoop(true);                                                  // id 3
    p.insertAction(delay(4), PlaylistSection::End, Playlist::None);   // id 4
    EXPECT_EQ(p.order(), (std::vector<quint32>{0, 1, 2, 3, 4}));

    EXPECT_TRUE(p.moveAction(2, PlaylistSection::Main, 0));
    EXPECT_EQ(p.order(), (std::vector<quint32>{0, 2, 1, 3, 4}));
    EXPECT_TRUE(p.moveAction(2, PlaylistSection::Main, 99)); // clamped before the loop jump
    EXPECT_EQ(p.order(), (std::vector<quint32>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(p.moveAction(4, PlaylistSection::Main, 0)); // not in that section
    EXPECT_FALSE(p.moveAction(0, PlaylistSection::End, 0));
    EXPECT_FALSE(p.moveAction(4, PlaylistSection::All, 0)); // would displace the loop jump
    EXPECT_EQ(p.order(), (std::vector<quint32>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(p.moveAction(1, PlaylistSection::All, 2));
    EXPECT_EQ(p.order(), (std::vector<quint32>{0, 2, 1, 3, 4}));

    struct Collect : PlaylistVisitor {
        std::vector<std::pair<qint32, int>> seen;
        void visitJump(JumpPlayAction&) override { seen.emplace_back(currentActionId, PlayAction::Jump); }
        void visitDelay(DelayPlayAction&) override { seen.emplace_back(currentActionId, PlayAction::Delay); }
    } visitor;
    p.visitSection(PlaylistSection::Main, visitor);
    EXPECT_EQ(visitor.seen, (std::vector<std::pair<qint32, int>>{{2, 1}, {1, 1}, {3, 2}}));
    visitor.seen.clear();
    p.visitSection(PlaylistSection::All, visitor);
    EXPECT_TRUE(visitor.seen.empty());
    EXPECT_EQ(p.sectionActionIds(PlaylistSection::Main), (std::vector<quint32>{2, 1}));
}

Playlist samplePlaylist()
{
    Playlist p;
    p.id = UserObjectId(3, QStringLiteral("Evening"));
    p.flagByte = -2;
    p.reference = 9;
    p.mode = 1;
    p.intSetting = 1500;
    p.secondReference = 4;
    p.uuid = QUuid::fromString(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}"));
    p.text = QStringLiteral("t");
    p.colour = 0xFF336699;
    p.setExtraFlag(true);
    p.enableSection(PlaylistSection::Start);
    MediaPlayAction media;
    media.mediaNumber = 12;
    TriggerPlayAction trigger;
    trigger.targetName = QStringLiteral("Doors");
    trigger.targetNumber = 2;
    TimelinePlayAction timeline;
    timeline.targetName = QStringLiteral("Show");
    timeline.command = TimelinePlayAction::Toggle;
    IntensityPlayAction level;
    level.setLevel(30);
    p.insertAction(media, PlaylistSection::Start, 0);
    p.insertAction(trigger, PlaylistSection::Main, 0);
    p.insertAction(timeline, PlaylistSection::Main, 1);
    p.insertAction(level, PlaylistSection::End, 0);
    p.insertAction(delay(250), PlaylistSection::End, 1);
    p.setLoop(true);
    p.removeAction(1); // leaves an empty slot
    return p;
}

TEST(Playlist, CloneAndStreamsKeepEverything)
{
    const Playlist p = samplePlaylist();
    std::unique_ptr<Playlist> copy(p.clone());
    EXPECT_TRUE(*copy == p);
    EXPECT_NE(copy->action(0), p.action(0));
    static_cast<MediaPlayAction*>(copy->action(0))->mediaNumber = 99;
    EXPECT_EQ(static_cast<const MediaPlayAction*>(p.action(0))->mediaNumber, 12u);

    for (const Form form : BothForms) {
        const auto back = ModelTest::roundTrip(p, form);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == p) << ModelTest::formName(form);
        EXPECT_FALSE(back->hasAction(1));
        EXPECT_EQ(back->colour, 0xFF336699u);
        EXPECT_EQ(jumpAt(*back, back->mainEnd() - 1).targetPosition, 1);
    }
}

TEST(Playlist, StoredForm)
{
    Playlist p;
    p.id = UserObjectId(1, QStringLiteral("P"));
    p.insertAction(delay(5), PlaylistSection::Main, Playlist::None);
    p.insertAction(MediaPlayAction(), PlaylistSection::Main, Playlist::None);
    p.removeAction(1);
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { p.write(out); }),
                    hexBytes("01B9 00000001 00000002 0050"                  // id
                             "00 FFFFFFFF 00 00000000 000007D0"            // settings
                             "0006 00000002 0167 00000005 0012"            // slots: a delay, an empty one
                             "0006 00000001 00000000"                      // play order
                             "00000000 00000001"                           // section bounds
                             "FFFFFFFF 00000000000000000000000000000000 FFFFFFFF FF000000"));
}

TEST(Playlist, OlderStreams)
{
    for (const Form form : BothForms) {
        // Version 190: no second reference, uuid, text or colour.
        const Stored v190(form, 190, [](OutStream& out) {
            out << quint32(6) << QStringLiteral("Old");
            out << qint8(0) << quint32(1) << quint8(0) << quint32(0) << qint32(2000);
            Model::writeCounted(out, ClassCode::Vector, std::vector<int>{}, [](OutStream&, int) {});
            Model::writeVector(out, std::vector<quint32>{});
            out << quint32(0) << quint32(0);
        });
        const auto old = v190.readFields<Playlist>();
        EXPECT_EQ(old.id, UserObjectId(6, QStringLiteral("Old")));
        EXPECT_EQ(old.secondReference, Playlist::None);
        EXPECT_TRUE(old.uuid.isNull());
        EXPECT_TRUE(old.text.isEmpty());
        EXPECT_EQ(old.colour, 0xFF000000u);

        const Stored v299(form, 299, [](OutStream& out) {
            out << quint32(8) << QStringLiteral("Untagged");
            out << qint8(0) << quint32(1) << quint8(0) << quint32(0) << qint32(2000);
            Model::writeCounted(out, ClassCode::Vector, std::vector<int>{}, [](OutStream&, int) {});
            Model::writeVector(out, std::vector<quint32>{});
            out << quint32(0) << quint32(0) << quint32(2) << QUuid() << QStringLiteral("x") << quint32(0xFF010203);
        });
        const auto tagged = v299.readFields<Playlist>();
        EXPECT_EQ(tagged.id, UserObjectId(8, QStringLiteral("Untagged")));
        EXPECT_EQ(tagged.colour, 0xFF010203u);
        EXPECT_EQ(tagged.secondReference, 2u);
    }
}

// A playlist stream of one slot (given by writeSlot) with the given order and bounds.
void writeDamaged(OutStream& out, quint32 flags, const std::function<void(OutStream&)>& writeSlots,
                  const std::vector<quint32>& order, quint32 startEnd, quint32 mainEnd)
{
    UserObjectId().writeInOwner(out);
    out << qint8(0) << quint32(0) << quint8(0) << flags << qint32(2000);
    writeSlots(out);
    Model::writeVector(out, order);
    out << startEnd << mainEnd << quint32(0) << QUuid() << QString() << quint32(0);
}

void oneDelay(OutStream& out)
{
    out.openTag(ClassCode::Vector, true);
    out << quint32(2);
    const DelayPlayAction d;
    Model::writeFamilyMember<PlayAction>(out, &d);
    Model::writeFamilyMember<PlayAction>(out, nullptr);
    out.closeTag(ClassCode::Vector);
}

TEST(Playlist, DamagedStreamsAreRefused)
{
    const auto slotOf = [](quint16 id) {
        return [id](OutStream& out) {
            out.openTag(ClassCode::Vector, true);
            out << quint32(1);
            out.openTag(id, true);
            out << quint32(0);
            out.closeTag(id);
            out.closeTag(ClassCode::Vector);
        };
    };
    struct Case {
        const char* what;
        std::function<void(OutStream&)> write;
        std::string error;
    };
    const Case cases[] = {
        {"main end past the order", [](OutStream& o) { writeDamaged(o, 0, oneDelay, {0}, 0, 2); },
         "Playlist section bounds lie outside its play order"},
        {"start end past main end", [](OutStream& o) { writeDamaged(o, 0, oneDelay, {0}, 1, 0); },
         "Playlist section bounds lie outside its play order"},
        {"an empty slot", [](OutStream& o) { writeDamaged(o, 0, oneDelay, {1}, 0, 1); },
         "Playlist play order names an empty action slot"},
        {"a missing slot", [](OutStream& o) { writeDamaged(o, 0, oneDelay, {0, 7}, 0, 2); },
         "Playlist play order names an empty action slot"},
        {"a loop without a jump", [](OutStream& o) { writeDamaged(o, Playlist::Loop, oneDelay, {0}, 0, 1); },
         "Playlist loop has no jump at the end of its main section"},
        {"a loop with an empty main section", [](OutStream& o) { writeDamaged(o, Playlist::Loop, oneDelay, {}, 0, 0); },
         "Playlist loop has no jump at the end of its main section"},
        {"the abstract action", [&](OutStream& o) { writeDamaged(o, 0, slotOf(356), {}, 0, 0); },
         "Trying to make an abstract object, id 356"},
        {"an object that is no action", [&](OutStream& o) { writeDamaged(o, 0, slotOf(758), {}, 0, 0); },
         "Stored type 758 (ColourTag) is not a play action"},
        {"an unregistered id", [&](OutStream& o) { writeDamaged(o, 0, slotOf(12345), {}, 0, 0); },
         "Bad registry lookup, id 12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Stored stored(Form::Binary, CurrentStreamVersion, c.write);
        EXPECT_EQ(failureText([&] { stored.readFields<Playlist>(); }), c.error);
    }
    // A slot count far beyond the data ends at the end of the data.
    const Stored huge(Form::Binary, CurrentStreamVersion, [](OutStream& o) {
        writeDamaged(o, 0, [](OutStream& s) {
            s.openTag(ClassCode::Vector, true);
            s << quint32(0x7FFFFFFF);
            s.closeTag(ClassCode::Vector);
        }, {}, 0, 0);
    });
    EXPECT_NE(failureText([&] { huge.readFields<Playlist>(); }), "no exception");
}

TEST(Playlist, DirectoryOfThePlaylistArray)
{
    PlaylistDirectory directory;
    directory.assign(3, 1.5);
    EXPECT_EQ(directory.typeId(), 404u);
    for (const Form form : BothForms) {
        const auto back = ModelTest::roundTrip(directory, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->objectFor(1.5), 3u);
    }
}

} // namespace
