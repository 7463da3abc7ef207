#include "programming/FadeTime.h"

#include <algorithm>
#include <bit>
#include <random>

quint16 fadeTimeToCode(qint32 time)
{
    if (time <= 8191)
        return quint16(time);
    if (time <= 90109)
        return quint16(((time - 8190) / 10) | 0x2000);
    if (time <= 1728489)
        return quint16(((time - 90090) / 100) | 0x4000);
    if (time <= 34496089)
        return quint16(((time - 1728090) / 1000) | 0x8000);
    return 0xFFFF;
}

quint32 fadeTimeFromCode(quint16 code)
{
    if (code & 0x8000)
        return quint32(code & 0x7FFF) * 1000 + 1728090;
    if (code & 0x4000)
        return quint32(code & 0x3FFF) * 100 + 90090;
    if (code & 0x2000)
        return quint32(code & 0x1FFF) * 10 + 8190;
    return code & 0x1FFF;
}

uint skewStepCount(uint targets, uint repeat, uint buddies)
{
    if (repeat >= 2)
        return repeat;
    const quint64 perStep = std::max(buddies, 1u);
    return uint((quint64(targets) + perStep - 1) / perStep);
}

namespace {

// h * a / b without losing the high bits of the product; the quotient never exceeds h here.
quint32 scaled(quint64 h, quint64 a, quint64 b)
{
    return quint32(h * a / b);
}

} // namespace

void computeSkew(uint skewType, uint direction, uint& fade, int& delay, uint position, uint targets,
                 const std::vector<quint16>& shuffledOrder, uint repeat, uint buddies)
{
    if (skewType == SkewType::None || skewType > SkewType::Multispeed)
        return;
    // Buddies of 0 from a damaged record would divide by zero; a group of one is meant.
    const uint perStep = std::max(buddies, 1u);
    uint s = position / perStep;
    uint n = 0;
    if (repeat >= 2) {
        s %= repeat;
        n = repeat;
    } else {
        n = skewStepCount(targets, repeat, perStep);
    }
    if (n == 0)
        return;
    // A position beyond the targets stays on the last step rather than wrapping below zero.
    s = std::min(s, n - 1);

    switch (direction) {
    case SkewDirection::Backwards:
        s = n - 1 - s;
        break;
    case SkewDirection::In: {
        const uint half = (n + 1) / 2;
        if (half == 1)
            return;
        s = s <= half - 1 ? s : n - 1 - s;
        n = half;
        break;
    }
    case SkewDirection::Out: {
        const uint half = (n + 1) / 2;
        if (half == 1)
            return;
        const uint t = std::min(s, n - 1 - s);
        s = half - 1 - t;
        n = half;
        break;
    }
    case SkewDirection::Shuffled:
        // An order built for other targets cannot name this step; it then keeps its place.
        if (s < shuffledOrder.size() && shuffledOrder[s] < n)
            s = shuffledOrder[s];
        break;
    default:
        break;
    }

    const quint32 h = fade;
    quint32 outFade = 0;
    quint32 outDelay = 0;
    switch (skewType) {
    case SkewType::Snaps:
        outFade = 0;
        outDelay = n < 2 ? 0 : scaled(h, s, n - 1);
        break;
    case SkewType::Individually:
        outFade = h / n;
        outDelay = scaled(h, s, n);
        break;
    case SkewType::Wave:
        outFade = h / 4;
        outDelay = n < 2 ? 0 : scaled(h - h / 4, s, n - 1);
        break;
    case SkewType::Spread:
        outFade = h >> 1;
        outDelay = n < 2 ? 0 : scaled(h >> 1, s, n - 1);
        break;
    case SkewType::Staggered:
        outFade = scaled(h, n - s, n);
        outDelay = scaled(h, s, n);
        break;
    case SkewType::Multispeed:
        outFade = scaled(h, n - s, n);
        outDelay = 0;
        break;
    default:
        return;
    }
    fade = outFade;
    delay = int(outDelay);
}

namespace {

// A uniform draw from 0..m: lowest bits of one generator output, rejected while above m.
quint32 drawUpTo(std::mt19937& generator, quint32 m)
{
    if (m == 0)
        return 0;
    const int width = std::bit_width(m);
    const quint32 mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
    for (;;) {
        const quint32 value = quint32(generator()) & mask;
        if (value <= m)
            return value;
    }
}

} // namespace

void makeShuffledOrder(std::vector<quint16>& order, uint targets, int seed, uint repeat, uint buddies)
{
    const uint n = skewStepCount(targets, repeat, buddies);
    if (n == 0)
        return;
    // Steps are numbered in 16 bits; a longer order could not be kept.
    const uint count = std::min(n, 65536u);
    order.resize(count);
    for (uint i = 0; i < count; ++i)
        order[i] = quint16(i);
    std::mt19937 generator{quint32(seed)};
    if (count <= 2)
        return;
    for (uint i = 0; i + 3 <= count; ++i) {
        const quint32 k = drawUpTo(generator, count - 2 - i);
        if (k != 0)
            std::swap(order[i], order[i + k]);
    }
}
