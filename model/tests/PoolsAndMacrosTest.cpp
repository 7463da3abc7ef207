#include "model/CueMacro.h"
#include "model/FreeUserNumbers.h"
#include "model/ThirdPartyDeviceTypes.h"

#include "ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>
#include <QtCore/QVariant>

using ModelTest::BothForms;
using ModelTest::failureText;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

TEST(FreeUserNumbers, HandsOutAscendingAndWraps)
{
    FreeUserNumbers pool(100000);
    EXPECT_EQ(pool.allocate(), 1u);
    EXPECT_EQ(pool.allocate(), 2u);
    EXPECT_EQ(pool.allocate(), 3u);
    EXPECT_FALSE(pool.isFree(0));
    EXPECT_FALSE(pool.isFree(100000));
    EXPECT_TRUE(pool.isFree(4));

    FreeUserNumbers a;
    a.take(5, true);
    EXPECT_EQ(a.allocate(), 6u);
    FreeUserNumbers b;
    b.take(5, false);
    EXPECT_EQ(b.allocate(), 1u);

    // A released number below the hint comes back only after the search wraps.
    FreeUserNumbers c(6);
    for (quint32 n = 1; n <= 3; ++n)
        EXPECT_EQ(c.allocate(), n);
    c.release(2);
    EXPECT_EQ(c.allocate(), 4u);
    EXPECT_EQ(c.allocate(), 5u);
    EXPECT_EQ(c.hint(), 0u); // the top number restarts the hint
    EXPECT_EQ(c.allocate(), 2u);
    EXPECT_EQ(c.allocate(), 0u);
    EXPECT_EQ(c.usedCount(), 6u);
}

TEST(FreeUserNumbers, FullPoolsDriftAndReset)
{
    FreeUserNumbers pool(16);
    for (quint32 n = 1; n < 16; ++n)
        pool.take(n, false);
    const FreeUserNumbers full = pool;
    EXPECT_EQ(pool.allocate(), 0u);
    EXPECT_EQ(pool.peekNext(), 0u);
    EXPECT_EQ(pool.findFree(3, true), 0u);
    EXPECT_TRUE(pool == full);
    pool.release(7);
    EXPECT_EQ(pool.allocate(), 7u);

    // Taking a used number again does not count it twice, so the pool is not full before its
    // numbers are; one release frees a number however often it was taken.
    FreeUserNumbers again(4);
    again.take(1, false);
    again.take(1, false);
    again.take(1, false);
    EXPECT_EQ(again.usedCount(), 2u);
    EXPECT_EQ(again.findFree(0, true), 2u);
    EXPECT_EQ(again.allocate(), 2u);
    EXPECT_EQ(again.allocate(), 3u);
    EXPECT_EQ(again.usedCount(), 4u);
    EXPECT_EQ(again.allocate(), 0u);
    again.release(1);
    EXPECT_TRUE(again.isFree(1));
    EXPECT_EQ(again.usedCount(), 3u);
    again.release(2);
    again.release(2);
    EXPECT_EQ(again.usedCount(), 2u);

    FreeUserNumbers r(100);
    for (int i = 0; i < 5; ++i)
        r.allocate();
    r.reset();
    EXPECT_EQ(r.usedCount(), 1u);
    EXPECT_EQ(r.hint(), 5u);
    EXPECT_EQ(r.allocate(), 6u);
    EXPECT_EQ(r.setHint(99), 99u);
    EXPECT_EQ(r.hint(), 0u);
}

TEST(FreeUserNumbers, Searches)
{
    FreeUserNumbers pool(100);
    for (quint32 n = 1; n <= 10; ++n)
        pool.take(n, false);
    const struct {
        quint32 from;
        bool forward;
        quint32 expected;
    } cases[] = {
        {1, false, 99}, {0, false, 99}, {20, false, 19}, {11, false, 99}, {500, false, 99},
        {0, true, 11},  {11, true, 12}, {98, true, 99}, {99, true, 11},  {500, true, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pool.findFree(c.from, c.forward), c.expected) << c.from << " " << c.forward;
    FreeUserNumbers one(1);
    EXPECT_EQ(one.allocate(), 0u);
    EXPECT_EQ(one.findFree(0, false), 0u);
}

TEST(FreeUserNumbers, NumbersOutsideThePoolChangeNothing)
{
    FreeUserNumbers pool(10);
    const FreeUserNumbers fresh = pool;
    pool.take(10, true);
    pool.take(0xFFFFFFFF, true);
    pool.release(10);
    pool.release(0); // 0 is never free
    pool.setHint(50);
    EXPECT_TRUE(pool == fresh);
    EXPECT_EQ(pool.allocate(), 1u);
}

TEST(FreeUserNumbers, StoredFormIsCheckedOnRead)
{
    FreeUserNumbers pool(10);
    pool.allocate();
    pool.allocate();
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { Model::writeRecord(out, pool); }),
                    hexBytes("00FE 0018 0000000A F8 03 00000002 00000003 0000000A"));
    EXPECT_TRUE(ModelTest::recordRoundTrip(pool, Form::Binary) == pool);
    std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(254));
    EXPECT_EQ(static_cast<Model::RecordObject<FreeUserNumbers>&>(*made).value.capacity(), 100000u);

    auto stored = [](quint32 bitCount, const QByteArray& bits, quint32 hint, quint32 used, quint32 capacity) {
        return Stored(Form::Binary, CurrentStreamVersion, [=](OutStream& out) {
            out.openTag(ClassCode::BitVector, true);
            out << bitCount;
            out.writeRawData(bits.constData(), bits.size());
            out.closeTag(ClassCode::BitVector);
            out << hint << used << capacity;
        });
    };
    // Number 0 stored free, a hint outside the pool and a drifted count are repaired.
    const FreeUserNumbers repaired = stored(10, hexBytes("FF 03"), 40, 77, 10).readFields<FreeUserNumbers>();
    EXPECT_FALSE(repaired.isFree(0));
    EXPECT_EQ(repaired.hint(), 0u);
    EXPECT_EQ(repaired.usedCount(), 1u);
    EXPECT_EQ(FreeUserNumbers(repaired).allocate(), 1u);
    // A capacity that disagrees with the bits, or none, is refused.
    for (const auto& bad : {stored(10, hexBytes("FE 03"), 0, 1, 20), stored(0, {}, 0, 1, 0)})
        EXPECT_EQ(failureText([&] { bad.readFields<FreeUserNumbers>(); }), "Damaged pool of free user numbers");
    // A bit count far beyond the data fails at the end of the data.
    EXPECT_EQ(failureText([&] { stored(0xFFFFFFF0, hexBytes("FE"), 0, 1, 0xFFFFFFF0).readFields<FreeUserNumbers>(); }),
              "Error reading from file");
}

TEST(CueMacro, OwnershipAndKinds)
{
    CueMacro dali;
    dali.setKind(5);
    ASSERT_NE(dali.daliMacro(), nullptr);
    dali.daliMacro()->address = 0x41;
    CueMacro copy = dali;
    copy.daliMacro()->address = 0x42;
    EXPECT_EQ(dali.daliMacro()->address, 0x41);
    copy = dali;
    EXPECT_TRUE(copy == dali);
    copy.setKind(5);
    EXPECT_EQ(copy.daliMacro()->address, DaliMacro().address);
    copy.setKind(3);
    EXPECT_EQ(copy.daliMacro(), nullptr);
    copy.setKind(0x10000);
    EXPECT_EQ(copy.kind(), 3);
    copy.reset();
    EXPECT_EQ(copy.kind(), 0);
}

TEST(CueMacro, StoredFormAndOldLayouts)
{
    CueMacro three;
    three.setKind(3);
    three.setValue(7);
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { three.write(out); }),
                    hexBytes("0003 00000007"));
    CueMacro dali;
    dali.setKind(5);
    dali.daliMacro()->interface = 2;
    dali.daliMacro()->address = 0x45;
    for (const Form form : BothForms) {
        for (const CueMacro& m : {CueMacro(), three, dali})
            EXPECT_TRUE(ModelTest::recordRoundTrip(m, form) == m) << ModelTest::formName(form);
    }

    const quint32 word32 = 0x0002450Au;
    const quint64 word64 = 0x000245000A000000ull;
    const struct {
        quint16 version;
        qint32 kind;
        bool wide;
    } cases[] = {{119, 5, false}, {119, 3, false}, {120, 5, true}, {176, 5, true}, {176, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            out << quint16(c.kind);
            if (c.wide)
                out << word64;
            else
                out << word32;
        });
        const CueMacro read = stored.readFields<CueMacro>();
        EXPECT_EQ(read.kind(), c.kind);
        if (c.kind == 5) {
            ASSERT_NE(read.daliMacro(), nullptr);
            EXPECT_TRUE(*read.daliMacro() == (c.wide ? DaliActionData::fromLayoutB(word64) : DaliActionData::fromLayoutA(word32)));
        } else {
            EXPECT_EQ(read.daliMacro(), nullptr);
            EXPECT_EQ(read.value(), c.wide ? quint32(word64) : word32);
        }
    }
    // From 177 on the DALI macro is its own record.
    const Stored v177(Form::Binary, 177, [&](OutStream& out) {
        out << quint16(5);
        out.openTag(403, true);
        out << word32 << quint64(0);
        out.closeTag(403);
    });
    const CueMacro read = v177.readFields<CueMacro>();
    ASSERT_NE(read.daliMacro(), nullptr);
    EXPECT_TRUE(*read.daliMacro() == DaliActionData::fromLayoutC(word32, 0));
}

TEST(HardwareType, MetaTypeAndDataStream)
{
    using ThirdPartyDevices::HardwareType;
    const int id = ThirdPartyDevices::hardwareTypeMetaTypeId();
    EXPECT_EQ(QMetaType(id).name(), QByteArray("ThirdPartyDevices::HardwareType"));
    EXPECT_TRUE(HardwareType(2) < HardwareType(0xFFFF));
    EXPECT_TRUE(HardwareType(7) == HardwareType(7));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << HardwareType(0xFFFE);
    }
    EXPECT_EQ(bytes, hexBytes("FF FE"));
    QDataStream in(bytes);
    HardwareType read{};
    in >> read;
    EXPECT_EQ(read, HardwareType(0xFFFE));
    EXPECT_EQ(QVariant::fromValue(HardwareType(9)).value<HardwareType>(), HardwareType(9));
}

} // namespace
