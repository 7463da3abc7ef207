#include "programming/Lkel.h"

#include "ProgrammingTestSupport.h"
#include "testsupport/Golden.h"

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

Lkel entryOfType(quint8 type)
{
    Lkel e;
    e.setType(type);
    return e;
}

TEST(Lkel, DefaultIsZeroAndReferencesAreBuiltAsSuch)
{
    static_assert(sizeof(Lkel) == 20);
    const Lkel zero;
    EXPECT_EQ(zero.getElementIndex(), 0);
    EXPECT_EQ(zero.getType(), 0);
    EXPECT_EQ(zero.fadeCode(), 0);
    const Lkel ref = Lkel::makeReference(321);
    EXPECT_EQ(ref.getElementIndex(), 0xFFFF);
    EXPECT_EQ(ref.getParameterIndex(), 0xFF);
    EXPECT_EQ(ref.getType(), LKEL_REFERENCE);
    EXPECT_EQ(ref.getReference(), 321);
    EXPECT_EQ(ref.getOrderRank(), 0);
}

TEST(Lkel, SetValuesScalesToTwelveBits)
{
    struct Case {
        quint8 type;
        int a, b, c;
        quint16 period, offset, length;
        quint8 scale;
        int getPeriod, getOffset, getLength;
    } cases[] = {
        {LKEL_VALUE, 5000, 10, 7, 500, 1, 0, 1, 5000, 10, 0},
        {LKEL_VALUE, 4095, 4095, 4095, 4095, 4095, 4095, 0, 4095, 4095, 4095},
        {LKEL_SEQUENCE_REF, 50000, 300, 7, 500, 3, 7, 2, 50000, 300, 7},
        {LKEL_FLICKER, 4095, 1, 2, 4095, 0, 0, 0, 4095, 0, 4095},
        {LKEL_TEXT, 123456, 1, 2, 1234, 0, 0, 2, 123400, 0, 123400},
        // Negative times count as 0; a sequence's unscaled third time stops at 12 bits.
        {LKEL_VALUE, -5, -1, 40, 0, 0, 40, 0, 0, 0, 40},
        {LKEL_SEQUENCE_REF, 10, 0, 5000, 10, 0, 4095, 0, 10, 0, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Lkel e = entryOfType(c.type);
        e.setWord2(c.type == LKEL_VALUE || c.type == LKEL_SEQUENCE_REF ? 0 : 0xA1B2C3D4);
        const quint32 word2Before = e.word2();
        e.setValues(c.a, c.b, c.c);
        EXPECT_EQ(e.rawFxPeriod(), c.period);
        EXPECT_EQ(e.getScale(), c.scale);
        EXPECT_EQ(e.getFxPeriod(), c.getPeriod);
        EXPECT_EQ(e.getFxOffset(), c.getOffset);
        EXPECT_EQ(e.getFxLength(), c.getLength);
        if (c.type == LKEL_FLICKER || c.type == LKEL_TEXT) {
            EXPECT_EQ(e.word2(), word2Before);
        } else {
            EXPECT_EQ(e.rawFxOffset(), c.offset);
            EXPECT_EQ(e.rawFxLength(), c.length);
        }
    }
}

TEST(Lkel, TextTypesKeepTheEffectSizeInTwoNibbles)
{
    Lkel e = entryOfType(LKEL_TEXT_TRANSPARENCY);
    e.setFxSize(0xA5);
    EXPECT_EQ(e.getFxSize(), 0xA5);
    EXPECT_EQ(e.getLowNibble(), 0x5);
    EXPECT_EQ(e.word2() & 0xFF, 0u);
    EXPECT_EQ(e.getFxStyle(), 0); // not an effect style for these types
    Lkel v = entryOfType(LKEL_VALUE);
    v.setFxSize(0xA5);
    EXPECT_EQ(v.getFxSize(), 0xA5);
    EXPECT_EQ(v.word2() & 0xFF, 0xA5u);
}

TEST(Lkel, FadeAndDelayUseTheFadeTimeCode)
{
    Lkel e;
    e.setFadeTime(8192);
    e.setDelayTime(200);
    EXPECT_EQ(e.getFadeTime(), 8190);
    EXPECT_EQ(e.getDelayTime(), 200);
    Lkel f;
    f.copyTimes(e);
    EXPECT_EQ(f.fadeCode(), 0x2000);
    EXPECT_EQ(f.delayCode(), 200);
}

Lkel sample(quint8 type)
{
    Lkel e = entryOfType(type);
    e.setElementIndex(77);
    e.setParameterIndex(5);
    e.setOrderRank(0xABC);
    e.setTarget(0x1234);
    e.setPath(7);
    e.setFlags(0x15);
    e.setFxTable(9);
    e.setFxMode(3);
    e.setFxStyle(6);
    e.setLowNibble(0xC);
    e.setValues(300, 20, 10);
    if (type == LKEL_LIVE_VIDEO || type == LKEL_FLICKER || type == LKEL_TEXT || type == LKEL_OTHER_12)
        e.setWord2(0x89ABCDEF);
    else
        e.setFxSize(200);
    e.setFadeCode(0x2001);
    e.setDelayCode(45);
    return e;
}

TEST(Lkel, EveryTypeRoundTripsInBothForms)
{
    for (quint8 type = 0; type <= 12; ++type) {
        for (Form form : ModelTest::BothForms) {
            SCOPED_TRACE(testing::Message() << int(type) << " " << ModelTest::formName(form));
            const Lkel e = sample(type);
            EXPECT_EQ(ModelTest::recordRoundTrip(e, form), e);
        }
    }
}

TEST(Lkel, CurrentLayoutBytes)
{
    const Lkel e = sample(LKEL_VALUE);
    const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { e.write(out); });
    EXPECT_BYTES_EQ(stored.data(), TestSupport::hexBytes("00 4D 05 0A BC 00 12 34 07 15 09"
                                                          " C8 01 2C 00 14 00 0A"
                                                          " 00 03 06 0C 20 01 00 2D"));
}

// The fields of a stored entry at an old version, in the old layout.
Stored oldEntry(quint16 version, quint8 type, quint16 target, quint8 size, quint8 scale, quint8 mode,
                quint8 style, quint16 delay)
{
    return Stored(Form::Binary, version, [=](OutStream& out) {
        out << quint16(1) << quint8(2) << quint16(3) << type << target << quint8(0) << quint8(0) << quint8(0);
        if (type == LKEL_FLICKER)
            out << quint16(100) << quint8(1) << quint8(2) << quint8(3) << quint8(4);
        else if (type == LKEL_TEXT || type == LKEL_TEXT_TRANSPARENCY)
            out << quint16(100) << quint16(0x5678) << quint16(0x1234);
        else
            out << size << quint16(100) << quint16(0) << quint16(0);
        out << scale << mode << style;
        if (version >= 57 && version != 62)
            out << quint8(0);
        out << quint16(10) << delay;
    });
}

TEST(Lkel, OldFlickerEntriesUnpackTheirTargetField)
{
    // style 0xA, mode 5, table 0x13, nibble 0x9 packed into the target.
    const quint16 packed = quint16(0xA | (5 << 4) | (0x13 << 7) | (0x9 << 12));
    for (quint16 version : {quint16(56), quint16(62), quint16(57)}) {
        SCOPED_TRACE(version);
        const Lkel e = oldEntry(version, LKEL_FLICKER, packed, 0, 0, 0, 0, 0).readFields<Lkel>();
        if (version == 57) {
            EXPECT_EQ(e.getTarget(), packed);
            continue;
        }
        EXPECT_EQ(e.getTarget(), 0x00FF);
        EXPECT_EQ(e.getFxTable(), 0x13);
        EXPECT_EQ(e.getLowNibble(), 0x9);
        EXPECT_EQ((e.word2()), 0x04030201u);
    }
}

TEST(Lkel, OldType11EntriesSwapSizeAndDelay)
{
    for (quint16 version : {quint16(145), quint16(150), quint16(151)}) {
        SCOPED_TRACE(version);
        const Lkel e = oldEntry(version, LKEL_OTHER_11, 0, 40, 0, 0, 0, 300).readFields<Lkel>();
        if (version == 151) {
            EXPECT_EQ(e.getFxSize(), 40);
            EXPECT_EQ(e.delayCode(), 300);
        } else {
            EXPECT_EQ(e.getFxSize(), 255);
            EXPECT_EQ(e.delayCode(), 40);
        }
    }
}

TEST(Lkel, OldTextEntriesMoveModeAndStyle)
{
    for (quint16 version : {quint16(388), quint16(400), quint16(403), quint16(389), quint16(404)}) {
        SCOPED_TRACE(version);
        // stored scale 1, mode 6, style 3
        const Lkel e = oldEntry(version, LKEL_TEXT, 0, 0, 1, 6, 3, 0).readFields<Lkel>();
        const bool converted = version <= 388 || (version >= 400 && version <= 403);
        Lkel raw = e;
        raw.setType(LKEL_VALUE); // to see the raw mode and style fields
        if (converted) {
            EXPECT_EQ(raw.getFxMode(), 3);
            EXPECT_EQ(raw.getFxStyle(), 6 | 8);
            EXPECT_EQ(e.getScale(), 0);
        } else {
            EXPECT_EQ(raw.getFxMode(), 6);
            EXPECT_EQ(raw.getFxStyle(), 3);
            EXPECT_EQ(e.getScale(), 1);
        }
    }
}

TEST(LkelDeath, TypedAccessorsRefuseOtherTypes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Lkel frame = [] {
        Lkel e;
        e.setType(LKEL_FRAME_REF);
        return e;
    }();
    EXPECT_DEATH(frame.getReference(), "Assert: 'getType\\(\\) == LKEL_REFERENCE' is FALSE at line 27 in "
                                       "file programming/lkel");
    EXPECT_DEATH(frame.getTargetValue(), "Trap: .* is TRUE at line 19");
    EXPECT_DEATH(Lkel().getFrameRef(), "line 35");
    EXPECT_DEATH(Lkel().getSequenceRef(), "line 43");
}

} // namespace
