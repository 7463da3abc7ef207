// Tags, tag sets, time tags, taggable objects and gradients.
#include "model/Gradient.h"
#include "model/Tags.h"

#include "ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <cmath>

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

class Tags : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, Tags, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

// Written, read back and written again gives the same bytes. (A text that was never set is
// null, which the XML form reads back empty; the objects get a name and a text first.)
template <class T>
void expectRoundTrip(T object, Form form)
{
    if constexpr (std::is_base_of_v<TagSet, T>)
        object.id.setUserName(object.id.getUserName() + QStringLiteral("n"));
    else if constexpr (std::is_base_of_v<Tag, T>) {
        object.setUserName(object.getUserName() + QStringLiteral("n"));
        object.setText(object.getText() + QStringLiteral("t"));
    }
    const auto back = ModelTest::roundTrip(object, form);
    ASSERT_NE(back, nullptr);
    const QByteArray a = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { object.write(out); });
    const QByteArray b = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { back->write(out); });
    EXPECT_EQ(a, b) << typeid(T).name();
}

TEST_P(Tags, EveryKindRoundTrips)
{
    const Form form = GetParam();
    Tag tag;
    tag.setUserName(QStringLiteral("Open"));
    tag.setUserNumber(4);
    tag.setText(QStringLiteral("second text"));
    expectRoundTrip(tag, form);

    OccupancyTagSet occupancy;
    occupancy.id = UserObjectId(2, QStringLiteral("Rooms"));
    occupancy.insertTag(7);
    occupancy.insertTag(3);
    occupancy.occupancyFlag = false;
    expectRoundTrip(occupancy, form);
    expectRoundTrip(DayNightTagSet(), form);
    expectRoundTrip(TwentyFourHourRhythmTagSet(), form);
    TypeOfDayTagSet typeOfDay;
    typeOfDay.changeTime = QTime(4, 30);
    expectRoundTrip(typeOfDay, form);
    expectRoundTrip(SeasonTagSet(), form);
    OpeningTimesTagSet opening;
    opening.addPeriod(1, QTime(9, 0), 1, QTime(17, 0));
    opening.addPeriod(5, QTime(22, 0), 6, QTime(2, 0));
    opening.periods[1].tagId = 11;
    expectRoundTrip(opening, form);
    EmergencyTagSet emergency;
    emergency.emergencyValue = 9;
    expectRoundTrip(emergency, form);
    expectRoundTrip(RotaryDialTagSet(), form);
    NLightOutputTagSet nlight;
    nlight.outputByte = 3;
    expectRoundTrip(nlight, form);
    CustomTagSet custom;
    custom.customName = QStringLiteral("Mood");
    expectRoundTrip(custom, form);

    {
        TaggableObject taggable;
        taggable.setTag(130, true);
        taggable.setTag(2, true);
        const auto back = ModelTest::roundTrip(taggable, form);
        EXPECT_EQ(back->tags, taggable.tags);
    }

    AnnualEventTag annual;
    annual.day = 24;
    annual.month = 12;
    annual.autoScheduleId = 5;
    expectRoundTrip(annual, form);
    AstroOrActualTimeTag sunrise;
    sunrise.setEvent(0);
    sunrise.setOffset(-30);
    expectRoundTrip(sunrise, form);
    AstroOrActualTimeTag fixed;
    fixed.setTime(QTime(7, 45, 30));
    expectRoundTrip(fixed, form);
    DaysOfWeekTag days;
    days.setDays({1, 4, 6}, true);
    expectRoundTrip(days, form);
    ComplexScheduleTag complex;
    complex.autoScheduleIds = {3, 9, 3};
    expectRoundTrip(complex, form);
}

TEST(TagSet, KindsAndTheirTraits)
{
    struct Case {
        std::unique_ptr<TagSet> set;
        quint8 type;
        bool flagC;
        bool initial;
        bool traitA;
        bool traitB;
        quint32 timeValue;
    };
    Case cases[] = {
        {std::make_unique<OccupancyTagSet>(), 0, false, true, true, false, 200},
        {std::make_unique<DayNightTagSet>(), 1, true, true, true, false, 30000},
        {std::make_unique<TwentyFourHourRhythmTagSet>(), 2, true, false, true, false, 30000},
        {std::make_unique<TypeOfDayTagSet>(), 3, true, false, true, false, 30000},
        {std::make_unique<OpeningTimesTagSet>(), 4, true, true, true, false, 30000},
        {std::make_unique<EmergencyTagSet>(), 5, false, true, false, false, 100},
        {std::make_unique<SeasonTagSet>(), 6, true, false, true, false, 30000},
        {std::make_unique<RotaryDialTagSet>(), 8, false, true, false, true, 100},
        {std::make_unique<HardwareInputTagSet>(), 9, true, true, true, false, 0},
        {std::make_unique<NLightOutputTagSet>(), 10, false, true, true, false, 30000},
        {std::make_unique<CustomTagSet>(), 254, true, true, true, false, 0},
        {std::make_unique<TagSet>(), 255, true, true, true, false, 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.set->getType(), c.type);
        EXPECT_EQ(c.set->flagCEffective(), c.flagC) << int(c.type);
        EXPECT_EQ(c.set->hasInitialTag(), c.initial) << int(c.type);
        EXPECT_EQ(c.set->traitA(), c.traitA) << int(c.type);
        EXPECT_EQ(c.set->traitB(), c.traitB) << int(c.type);
        EXPECT_EQ(c.set->timeValue, c.timeValue) << int(c.type);
        // Every kind copies itself, the base and the legacy kind too (an edit works on a copy).
        const std::unique_ptr<Archive::ObjectBase> copy(c.set->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dynamic_cast<TagSet*>(copy.get())->getType(), c.type);
        // Made by the registry under their ids.
        const std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(c.set->typeId()));
        EXPECT_EQ(dynamic_cast<TagSet*>(made.get())->getType(), c.type);
    }
    SeasonTagSet season;
    season.tags = {4, 5};
    EXPECT_EQ(season.initialTag(), TagSet::NoTag);
    OccupancyTagSet occupancy;
    EXPECT_EQ(occupancy.initialTag(), TagSet::NoTag);
    occupancy.tags = {7, 3};
    EXPECT_EQ(occupancy.initialTag(), 7u);
}

TEST(TagSet, MemberList)
{
    TagSet set;
    set.insertTag(1);
    set.insertTag(2);
    set.insertTag(3, 0);
    set.insertTag(2);
    EXPECT_EQ(set.tags, (std::vector<quint32>{3, 1, 2, 2}));
    EXPECT_EQ(set.removeTag(2), 2);
    EXPECT_EQ(set.tags, (std::vector<quint32>{3, 1, 2}));
    EXPECT_EQ(set.removeTag(9), -1);
    set.insertTag(4);
    set.moveTag(0, 3); // before position 3
    EXPECT_EQ(set.tags, (std::vector<quint32>{1, 2, 3, 4}));
    set.moveTag(3, 1);
    EXPECT_EQ(set.tags, (std::vector<quint32>{1, 4, 2, 3}));
    set.moveTag(7, 0);
    set.moveTag(-1, 2);
    EXPECT_EQ(set.tags, (std::vector<quint32>{1, 4, 2, 3}));
    EXPECT_EQ(set.tagAt(1), 4u);
    EXPECT_EQ(set.tagAt(4), TagSet::NoTag);
}

// The tag set fields of an older stream.
Stored oldTagSet(quint16 version, quint32 timeValue, bool flagD)
{
    return Stored(Form::Binary, version, [=](OutStream& out) {
        Model::writeRecord(out, UserObjectId(1, QStringLiteral("Old")));
        out << true << quint32(0) << timeValue << quint8(0);
        if (version >= 361)
            out << quint32(77);
        out << false << true;
        out.openTag(6, true);
        out << quint32(1) << quint32(8);
        out.closeTag(6);
        if (version >= 735)
            out << flagD;
    });
}

TEST(TagSet, OlderStreams)
{
    EXPECT_EQ(oldTagSet(433, 300, false).readFields<TagSet>().timeValue, 30000u);
    EXPECT_EQ(oldTagSet(434, 300, false).readFields<TagSet>().timeValue, 300u);
    const auto v360 = oldTagSet(360, 1, false).readFields<TagSet>();
    EXPECT_EQ(v360.numberB, 0u);
    EXPECT_FALSE(v360.flagB);
    EXPECT_EQ(v360.tags, std::vector<quint32>{8});
    EXPECT_TRUE(oldTagSet(735, 1, false).readFields<DayNightTagSet>().flagD);
    EXPECT_FALSE(oldTagSet(736, 1, false).readFields<DayNightTagSet>().flagD);

    // A tag up to 375 carries one more uint32; a time tag of 362 has no schedule id.
    const Stored tag375(Form::Binary, 375, [](OutStream& out) {
        Model::writeRecord(out, UserObjectId(3, QStringLiteral("Xmas")));
        out << QStringLiteral("t") << quint32(99) << quint8(25) << quint8(12) << quint32(6);
    });
    const auto annual = tag375.readFields<AnnualEventTag>();
    EXPECT_EQ(annual.day, 25);
    EXPECT_EQ(annual.autoScheduleId, 6u);
    const Stored tag362(Form::Binary, 362, [](OutStream& out) {
        Model::writeRecord(out, UserObjectId(3, QStringLiteral("Xmas")));
        out << QStringLiteral("t") << quint32(99) << quint8(25) << quint8(12);
    });
    EXPECT_EQ(tag362.readFields<AnnualEventTag>().autoScheduleId, 0xFFFFFFFFu);

    // The legacy hardware-input kind reads its extra uint32 and writes it back.
    const Stored hardware(Form::Binary, 500, [](OutStream& out) {
        Model::writeRecord(out, UserObjectId(1, QStringLiteral("In")));
        out << true << quint32(0) << quint32(5) << quint8(0) << quint32(0) << true << true;
        out.openTag(6, true);
        out << quint32(0);
        out.closeTag(6);
        out << quint32(1234);
    });
    const auto legacy = hardware.readFields<HardwareInputTagSet>();
    EXPECT_EQ(legacy.legacyValue, 1234u);
    EXPECT_EQ(legacy.timeValue, 5u);
    expectRoundTrip(legacy, Form::Binary);
}

TEST(TimeTags, PeriodsTaggablesAndCalendar)
{
    const auto period = [](quint8 sd, QTime st, quint8 ed, QTime et) {
        OpenPeriod p;
        p.startDay = sd;
        p.startTime = st;
        p.endDay = ed;
        p.endTime = et;
        return p.duration();
    };
    EXPECT_EQ(period(1, QTime(22, 0), 2, QTime(2, 0)), 14400);
    EXPECT_EQ(period(3, QTime(10, 0), 3, QTime(10, 0)), 604800);
    EXPECT_EQ(period(3, QTime(9, 0), 3, QTime(17, 0)), 28800);
    EXPECT_EQ(period(6, QTime(20, 0), 0, QTime(4, 0)), 28800);

    TaggableObject object;
    object.tags.resize(64);
    object.setTag(130, true);
    EXPECT_EQ(object.tags.size(), 131u);
    object.setTag(200, false);
    EXPECT_EQ(object.tags.size(), 131u);
    object.setTag(-1, true);
    object.toggleTag(140);
    EXPECT_TRUE(object.hasTag(140));
    object.toggleTag(140);
    EXPECT_FALSE(object.hasTag(140));
    object.setTag(TaggableObject::MaxTag + 1, true); // a damaged number does not grow the set
    EXPECT_EQ(object.tags.size(), 141u);

    AnnualEventTag april31;
    april31.day = 31;
    april31.month = 4;
    EXPECT_FALSE(april31.isValid());
    EXPECT_TRUE(april31.nextOccurrence(QDate(2026, 3, 10)).isNull());
    struct Occurrence {
        int day;
        int month;
        QDate today;
        QDate expected;
    };
    const Occurrence occurrences[] = {
        {29, 2, QDate(2026, 3, 10), QDate(2028, 2, 29)},
        {15, 3, QDate(2026, 3, 10), QDate(2026, 3, 15)},
        {1, 3, QDate(2026, 3, 10), QDate(2027, 3, 1)},
        {10, 3, QDate(2026, 3, 10), QDate(2026, 3, 10)},
        {29, 2, QDate(2028, 1, 5), QDate(2028, 2, 29)},
        // The century rule: 2100 is not a leap year.
        {29, 2, QDate(2097, 3, 1), QDate(2104, 2, 29)},
    };
    for (const Occurrence& o : occurrences) {
        AnnualEventTag tag;
        tag.day = quint8(o.day);
        tag.month = quint8(o.month);
        EXPECT_TRUE(tag.isValid());
        EXPECT_EQ(tag.nextOccurrence(o.today), o.expected) << o.day << "/" << o.month;
    }
    EXPECT_EQ(AnnualEventTag::nextLeapYear(2026), 2028);
    EXPECT_EQ(AnnualEventTag::nextLeapYear(2096), 2104);

    AstroOrActualTimeTag astro;
    astro.setEvent(1);
    astro.setOffset(1441);
    astro.setOffset(-1441);
    EXPECT_EQ(astro.offset(), 0);
    astro.setOffset(-1440);
    EXPECT_EQ(astro.offset(), -1440);
    EXPECT_TRUE(astro.time().isNull());
    astro.setTime(QTime());
    EXPECT_TRUE(astro.isAstronomical());
    astro.setTime(QTime(7, 45, 30));
    EXPECT_FALSE(astro.isAstronomical());
    EXPECT_EQ(astro.time(), QTime(7, 45));
    astro.setOffset(10);
    EXPECT_EQ(astro.offset(), 0);
    // Two uint8 after the event for a fixed time, one int16 for a solar event.
    const QByteArray fixedBytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { astro.write(out); });
    EXPECT_BYTES_EQ(fixedBytes.right(7), hexBytes("02 07 2D FF FF FF FF"));
    AstroOrActualTimeTag sunset;
    sunset.setEvent(1);
    sunset.setOffset(-2);
    const QByteArray sunsetBytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { sunset.write(out); });
    EXPECT_EQ(sunsetBytes.size(), fixedBytes.size());
    EXPECT_EQ(quint8(sunsetBytes.at(sunsetBytes.size() - 7)), 1);

    DaysOfWeekTag days;
    EXPECT_EQ(days.firstDay(), 7);
    days.setDay(1, true);
    days.setDay(4, true);
    days.setDay(9, true);
    EXPECT_EQ(days.firstDay(), 1);
    EXPECT_EQ(days.nextDay(1), 4);
    EXPECT_EQ(days.nextDay(4), 7);
    EXPECT_EQ(DaysOfWeekTag::clampDay(12), 7);
    const QByteArray dayBytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { days.write(out); });
    EXPECT_BYTES_EQ(dayBytes.right(7), hexBytes("00 13 12 FF FF FF FF"));

    ComplexScheduleTag complex;
    complex.autoScheduleIds = {3, 9, 3};
    EXPECT_TRUE(complex.hasAutoScheduleId(9));
    complex.removeAutoScheduleId(3);
    EXPECT_EQ(complex.autoScheduleIds, std::vector<quint32>{9});
}

// ---- Gradients ----

TEST(Gradient, SharingEqualityAndStops)
{
    Gradient a;
    Gradient b;
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(a == b);
    b.setName(QStringLiteral("Sunset"));
    EXPECT_FALSE(b.isNull());
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(a.getName().isEmpty());

    Gradient c = b;
    c.insertStop(0.5, RGBData(255, 0, 0));
    EXPECT_TRUE(b.getStops().empty()); // the copy detached
    EXPECT_FALSE(c.insertStop(0.5, RGBData(255, 0, 0)).second);
    EXPECT_TRUE(c.insertStop(0.5, RGBData(0, 255, 0)).second); // same place, other colour
    EXPECT_EQ(c.getStops().size(), 2u);

    Gradient d;
    d.setName(QStringLiteral("Sunset"));
    Gradient e = d;
    d.insertStop(0.5, RGBData(1, 2, 3));
    e.insertStop(0.5000000000001, RGBData(1, 2, 3));
    EXPECT_TRUE(d == e);
    Gradient f = d;
    Gradient g = d;
    f.setStops({{0.0, RGBData(1, 2, 3)}});
    g.setStops({{1e-300, RGBData(1, 2, 3)}});
    EXPECT_TRUE(f != g);
}

TEST(Gradient, StoredForms)
{
    Gradient gradient;
    gradient.setName(QStringLiteral("Three"));
    gradient.insertStop(0.0, RGBData(255, 0, 0));
    gradient.insertStop(0.5, RGBData(0, 255, 0, 128));
    gradient.insertStop(1.0, RGBData(0, 0, 255, 255, RGBData::NoColour));
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { gradient.write(out); });
    EXPECT_BYTES_EQ(bytes.right(12), hexBytes("3F F0 00 00 00 00 00 00 FF 00 00 FF"));

    for (Form form : BothForms) {
        const Stored stored(form, CurrentStreamVersion, [&](OutStream& out) { gradient.write(out); });
        Gradient back;
        stored.read([&](InStream& in) { back.read(in); });
        EXPECT_EQ(back.getName(), gradient.getName());
        ASSERT_EQ(back.getStops().size(), 3u);
        for (const GradientStop& stop : back.getStops())
            EXPECT_EQ(stop.colour.componentWord, RGBData::CompleteColour);
        EXPECT_TRUE(back != gradient); // the incomplete colour comes back complete
    }

    // A null name and no stops leave what the gradient had.
    const Stored empty(Form::Binary, CurrentStreamVersion, [](OutStream& out) { out << QString() << quint32(0); });
    Gradient kept = gradient;
    empty.read([&](InStream& in) { kept.read(in); });
    EXPECT_TRUE(kept == gradient);

    // A count larger than the data is an error, not an endless read.
    const Stored huge(Form::Binary, CurrentStreamVersion, [](OutStream& out) { out << QString() << quint32(0xFFFFFFFF); });
    EXPECT_NE(ModelTest::failureText([&] { huge.read([](InStream& in) { Gradient().read(in); }); }), "no exception");

    // QDataStream form, with QVariant and the meta-type's equality.
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out << gradient;
    }
    Gradient fromData;
    {
        QDataStream in(data);
        in >> fromData;
        EXPECT_EQ(in.status(), QDataStream::Ok);
    }
    EXPECT_EQ(fromData.getStops().size(), 3u);
    const QVariant v = QVariant::fromValue(fromData);
    EXPECT_TRUE(v == QVariant::fromValue(fromData));
    EXPECT_FALSE(v == QVariant::fromValue(gradient));
    QByteArray truncated = data.left(data.size() - 5);
    QDataStream shortIn(truncated);
    Gradient partial;
    shortIn >> partial;
    EXPECT_NE(shortIn.status(), QDataStream::Ok);
    EXPECT_TRUE(partial.isNull());
}

TEST(Gradient, RandomStops)
{
    RandomGradientParameters p;
    p.seed = 7;
    p.stopCount = 1;
    auto stops = randomStops(p);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops.begin()->position, 0.0);
    p.stopCount = 3;
    stops = randomStops(p);
    std::vector<double> positions;
    for (const GradientStop& s : stops)
        positions.push_back(s.position);
    EXPECT_EQ(positions, (std::vector<double>{0.0, 0.5, 1.0}));
    for (const GradientStop& s : stops)
        EXPECT_EQ(s.colour.componentWord, RGBData::CompleteColour);

    // With full variance every position is a draw of the generator (the colour draws come
    // first from a generator of their own).
    p.positionVariance = 1.0;
    p.baseColour = RGBData(10, 20, 30);
    stops = randomStops(p);
    quint64 state = 7;
    std::vector<double> draws;
    for (int i = 0; i < 3; ++i) {
        state = state * 48271 % 2147483647;
        draws.push_back(double(state - 1) / 2147483646.0);
    }
    std::sort(draws.begin(), draws.end());
    ASSERT_EQ(stops.size(), 3u);
    auto stop = stops.begin();
    for (double draw : draws)
        EXPECT_NEAR((stop++)->position, draw, 1e-15);
    EXPECT_EQ(randomStops(p), stops); // reproducible
    p.stopCount = 0;
    EXPECT_TRUE(randomStops(p).empty());
    EXPECT_TRUE(randomGradientColours(p).empty());
}

} // namespace

TEST(GradientStopConversions, ToAndFromQtStops)
{
    Gradient::Stops stops{{0.0, RGBData(255, 0, 0)}, {0.5, RGBData(1, 2, 3, 128)}, {1.0, RGBData(9, 9, 9, 255, RGBData::NoColour)}};
    const QGradientStops qt = toGradientStops(stops);
    ASSERT_EQ(qt.size(), 3);
    EXPECT_EQ(qt[0].first, 0.0);
    EXPECT_EQ(qt[0].second.rgba64(), QRgba64::fromRgba64(65535, 0, 0, 65535));
    EXPECT_EQ(qt[1].second.rgba64(), QRgba64::fromRgba64(257, 514, 771, 128 * 257));
    EXPECT_FALSE(qt[2].second.isValid());

    // Back: 8-bit colours, an invalid colour opaque black, the first stop of a position kept,
    // positions that are not numbers dropped.
    const QGradientStops input{{0.75, QColor(10, 20, 30, 40)},
                               {0.25, QColor()},
                               {0.75, QColor(Qt::white)},
                               {std::nan(""), QColor(Qt::red)}};
    EXPECT_EQ(fromGradientStops(input),
              (Gradient::Stops{{0.25, RGBData(0, 0, 0, 255)}, {0.75, RGBData(10, 20, 30, 40)}}));
}
