#include "io/Variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

std::string text(const Variant& v)
{
    const char* t = nullptr;
    EXPECT_TRUE(v.toString(t));
    return t ? std::string(t) : std::string("<null>");
}

// The error text a failed conversion gave (read after the conversion ran).
std::string error(bool ok, const char*& e)
{
    EXPECT_FALSE(ok);
    return e ? std::string(e) : std::string();
}

} // namespace

TEST(Variant, DefaultIsNoneAndConvertsToNothing)
{
    Variant v;
    EXPECT_EQ(v.kind(), Variant::None);
    EXPECT_EQ(v.bound(), -1);
    qint32 i = 77;
    quint32 a = 77;
    const char* s = "untouched";
    const char* e = nullptr;
    EXPECT_EQ(error(v.toInteger(i, &e), e), "Can't convert unknown type to integer");
    EXPECT_EQ(error(v.toReal(i, &e), e), "Can't convert unknown type to real");
    EXPECT_EQ(error(v.toFraction(i, &e), e), "Can't convert unknown type to fraction");
    EXPECT_EQ(error(v.toIpAddress(a, &e), e), "Can't convert unknown type to ip address");
    EXPECT_EQ(error(v.toString(s, &e), e), "Can't convert unknown type to string");
    EXPECT_EQ(i, 77);
    EXPECT_EQ(a, 77u);
    EXPECT_STREQ(s, "untouched");
    EXPECT_TRUE(v == Variant());
}

TEST(Variant, ConversionTable)
{
    const char* e = nullptr;
    qint32 r = 0;
    quint32 a = 0;

    // Real -> integer truncates toward zero.
    EXPECT_TRUE(Variant::real(-2 * 65536 - 49152).toInteger(r));
    EXPECT_EQ(r, -2);
    EXPECT_TRUE(Variant::real(2 * 65536 + 49152).toInteger(r));
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(Variant::ipAddress(0xC0A80001).toInteger(r));
    EXPECT_EQ(quint32(r), 0xC0A80001u);

    // Fractions: the share of the bound's range.
    EXPECT_TRUE(Variant::integer(128, 255).toFraction(r));
    EXPECT_EQ(r, 32896);
    EXPECT_TRUE(Variant::integer(255, 255).toFraction(r));
    EXPECT_EQ(r, 65536);
    EXPECT_TRUE(Variant::integer(65535, 65535).toFraction(r));
    EXPECT_EQ(r, 65536);
    EXPECT_EQ(error(Variant::integer(5, 0).toFraction(r, &e), e), "Can't convert unbound integer to fraction");
    EXPECT_EQ(error(Variant::integer(5, -1).toFraction(r, &e), e), "Can't convert unbound integer to fraction");
    EXPECT_EQ(error(Variant::ipAddress(1).toFraction(r, &e), e), "Can't convert ip address to fraction");
    EXPECT_EQ(error(Variant::string("1").toFraction(r, &e), e), "Can't convert string to fraction");

    // Integer -> real: 32-bit 16.16, so only -32768..32767 fit.
    EXPECT_TRUE(Variant::integer(3).toReal(r));
    EXPECT_EQ(r, 3 * 65536);
    EXPECT_TRUE(Variant::integer(-32768).toReal(r));
    EXPECT_EQ(r, -32768 * 65536);
    r = 9;
    EXPECT_FALSE(Variant::integer(32768).toReal(r));
    EXPECT_FALSE(Variant::integer(-40000).toReal(r));
    EXPECT_EQ(r, 9);
    EXPECT_EQ(error(Variant::string("x").toReal(r, &e), e), "Can't convert string to real");
    EXPECT_EQ(error(Variant::string("x").toInteger(r, &e), e), "Can't convert string to integer");

    EXPECT_TRUE(Variant::integer(0x01020304).toIpAddress(a));
    EXPECT_EQ(a, 0x01020304u);
    EXPECT_EQ(error(Variant::real(65536).toIpAddress(a, &e), e), "Can't convert real to ip address");
    EXPECT_EQ(error(Variant::string("1.2.3.4").toIpAddress(a, &e), e), "Can't convert string to ip address");
}

TEST(Variant, Texts)
{
    struct Case {
        qint32 real;
        const char* text;
    };
    const Case reals[] = {
        {65536, "1.0"},    {163840, "2.5"},       {16384, "0.25"},   {3277, "0.05"},        {-98304, "-1.5"},
        {-32768, "-0.5"},  {65536 + 6, "1.0"},    {0, "0.0"},        {-65536, "-1.0"},      {INT_MIN, "-32768.0"},
        {INT_MAX, "32767.999"},
    };
    for (const Case& c : reals)
        EXPECT_EQ(text(Variant::real(c.real)), c.text) << c.real;
    EXPECT_EQ(text(Variant::integer(-7)), "-7");
    EXPECT_EQ(text(Variant::ipAddress(0xC0A80001)), "192.168.0.1");
    EXPECT_EQ(text(Variant::string("abcdef", 3)), "abc");
    EXPECT_EQ(text(Variant::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(text(Variant::string(nullptr)), "<null>");
}

TEST(Variant, EqualityCopiesAndOwnership)
{
    EXPECT_FALSE(Variant::integer(5, 10) == Variant::integer(5, 11));
    EXPECT_TRUE(Variant::integer(5, 10) == Variant::integer(5, 10));
    EXPECT_FALSE(Variant::integer(5) == Variant::real(5));
    EXPECT_TRUE(Variant::string("a") == Variant::string("a"));
    EXPECT_FALSE(Variant::string("a") == Variant::string("b"));

    Variant s = Variant::string("hello");
    Variant copy(s);
    EXPECT_NE(copy.text(), s.text());
    EXPECT_TRUE(copy == s);
    Variant& self = s;
    s = self;
    EXPECT_STREQ(s.text(), "hello");
    s.setString(s.text(), 2); // from its own text
    EXPECT_STREQ(s.text(), "he");
    s.setInteger(4, 9);
    EXPECT_EQ(s.kind(), Variant::Integer);
    EXPECT_STREQ(copy.text(), "hello");

    Variant moved(std::move(copy));
    EXPECT_STREQ(moved.text(), "hello");
    VariantList list{Variant::string("x"), Variant::integer(1, 2)};
    VariantList other = list;
    EXPECT_TRUE(other == list);
    // A string set on an integer keeps its bound; setting a real resets it.
    Variant b = Variant::integer(1, 99);
    b.setString("t");
    EXPECT_EQ(b.bound(), 99);
    b.setReal(1);
    EXPECT_EQ(b.bound(), -1);
}

TEST(Variant, TextBuffersBelongToTheirThread)
{
    // Each thread converts its own values; a text keeps its value while another thread converts.
    const char* mine = nullptr;
    ASSERT_TRUE(Variant::integer(111).toString(mine));
    std::string theirs;
    std::thread t([&] {
        const char* p = nullptr;
        for (int i = 0; i < 1000; ++i)
            Variant::integer(222000 + i).toString(p);
        theirs = p;
    });
    t.join();
    EXPECT_STREQ(mine, "111");
    EXPECT_EQ(theirs, "222999");
}
