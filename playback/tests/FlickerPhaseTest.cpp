// The four harmonics of a flicker element and where their phase offsets come from in the look
// element: harmonic 1 from flag bits 5-8 (high nibble) and the style nibble, harmonic 2 from flag
// bits 5-12, harmonic 3 from flag bits 16-19 and 9-12, harmonic 4 from the style nibble and flag
// bits 16-19; harmonic k runs 1, 2, 4 or 8 times as fast.

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"

#include "programming/Curves.h"
#include "programming/Lkel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace playtest;

namespace {

TEST(FlickerPhases, EachHarmonicTakesItsOwnBits)
{
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    PlayFixElement element;
    element.initialise(5, model({{FunctionKind::Intensity}}), 0, {});
    element.setCurves(engine.curves());
    PlayParam& p = *element.intensityParam();
    // The flicker shape is full up to just before the half and 0 from there on.
    FxTable square;
    square.table.fill(0x10000);
    for (std::size_t i = 62; i < square.table.size(); ++i)
        square.table[i] = 0;
    engine.curves().setFxTable(17, square);

    struct Case {
        const char* name;
        int harmonic; // 1..4, amplitude 100
        std::function<void(Lkel&)> bits;
        qint32 result;
    };
    const qint32 full = 100 * 65536 / 255; // flicker 100
    const std::vector<Case> cases = {
        {"no offset", 1, [](Lkel&) {}, full},
        {"1: flag bit 8 is the top of the offset", 1, [](Lkel& l) { l.setFxTable(0x01); }, 0},
        {"1: the style is the low nibble", 1, [](Lkel& l) { l.setFxStyle(0x8); }, full},
        {"2: flag bit 11 is a quarter, doubled", 2, [](Lkel& l) { l.setFxTable(0x08); }, 0},
        {"2: flag bit 10 is an eighth, doubled", 2, [](Lkel& l) { l.setFxTable(0x04); }, full},
        {"3: flag bit 17 is an eighth, four times", 3, [](Lkel& l) { l.setLowNibble(0x2); }, 0},
        {"3: flag bits 9-12 are the low nibble", 3, [](Lkel& l) { l.setFxTable(0x1E); }, full},
        {"4: the style is the high nibble, eight times", 4, [](Lkel& l) { l.setFxStyle(0x1); }, 0},
        {"4: flag bits 16-19 are the low nibble", 4, [](Lkel& l) { l.setLowNibble(0xF); }, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lkel l;
        l.setType(LKEL_FLICKER);
        l.setTarget(200);
        l.setValues(100, 0, 100);
        l.setWord2(quint32(100) << (8 * (c.harmonic - 1)));
        c.bits(l);
        AddLookData data;
        auto el = std::make_unique<FlickerLtpPlayEl<unsigned char>>(a, 1, &a.fxTimer);
        el->initialise(l, p, data);
        auto* f = el.get();
        add(p, std::move(el));
        a.time = 0;
        a.fxTimer.time = 0;
        element.refresh();
        EXPECT_EQ(f->result, c.result);
        p.removePlayback(a);
    }
}

} // namespace
