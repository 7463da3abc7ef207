#include "programming/presets/TilesPreset.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PatternLookSupport.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace TilesPreset {

namespace {

quint32 cantor(quint32 d, quint32 f)
{
    return f + (d + f) * (d + f + 1) / 2;
}

// The cycle, steps and hold of the element: a count of 0 counts as 1 and a step count of 0 as
// one step, so nothing divides by zero; a fade longer than a step holds for 0.
void timing(const TilesParameters& p, qint32 durationMs, Layout& l)
{
    quint32 b = 0;
    quint32 c = 0;
    if (p.loop.byPeriod) {
        b = p.loop.periodOrCount;
        c = 10;
    } else {
        b = quint32(std::max(durationMs, 0)) / 10;
        c = std::max<quint32>(p.loop.periodOrCount, 1);
    }
    const quint32 cycle = b < c ? 1 : b / c;
    l.cycle = qint32(std::min<quint32>(cycle, 0x7FFFFFFF));
    const qint32 stepCount = std::max<qint32>(p.steps, 1);
    if (l.cycle < stepCount) {
        l.steps = 1;
        l.hold = 4095;
        return;
    }
    l.steps = stepCount;
    const qint64 g = l.cycle / stepCount;
    const qint64 hold = (g * 4095 - qint64(p.fade / 10) * 4095) / g;
    l.hold = qint32(std::clamp<qint64>(hold, 0, 4095));
}

class Module final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const TilesParameters* p = context.fragment.getTimelineEl().parameters.record<TilesParameters>();
        if (p == nullptr || p->option == 0) // no sequence to refer to
            return false;
        std::optional<Layout> built = layout(*p, context.fragment.end() - context.fragment.start(), context.width,
                                             context.height);
        if (!built)
            return false;
        m_layout = std::move(*built);
        m_mode = PatternLook::modeOf(context.fragment);
        for (std::size_t k = 0; k < m_layout.colours.size(); ++k) {
            LookSequence sequence;
            for (std::size_t j = 0; j < m_layout.colours[k].size(); ++j) {
                const RGBData& c = m_layout.colours[k][j];
                sequence.addStep(PresetChannel::Intensity, qint32(m_layout.intensities[k][j]));
                sequence.addStep(PresetChannel::Cyan, qint32((255u - c.red) * 65536u / 255u));
                sequence.addStep(PresetChannel::Magenta, qint32((255u - c.green) * 65536u / 255u));
                sequence.addStep(PresetChannel::Yellow, qint32((255u - c.blue) * 65536u / 255u));
                sequence.addStep(PresetChannel::ColourTemperature, PatternLook::temperatureValue(c));
            }
            sequence.repeatFirstSteps();
            m_ids.push_back(context.accumulator.addSequence(sequence));
        }
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        const std::optional<quint32> i = tileIndex(m_layout, e.column, e.row);
        if (!i)
            return;
        const quint32 v = m_layout.table[*i];
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setType(LKEL_SEQUENCE_REF);
        lkel.setTarget(quint16(m_ids[v % m_layout.sequenceCount]));
        const qint64 cycle = m_layout.cycle;
        lkel.setValues(qint32(cycle), qint32((cycle * v / 65535) % cycle), m_layout.hold);
        PatternLook::addPerChannel(lkel, e, accumulator);
    }

private:
    Layout m_layout;
    std::vector<quint32> m_ids;
    quint8 m_mode = 0;
};

} // namespace

std::optional<Layout> layout(const TilesParameters& p, qint32 durationMs, qint32 width, qint32 height)
{
    Layout l;
    l.tileWidth = std::max<quint8>(p.tileWidth, 1);
    l.tileHeight = std::max<quint8>(p.tileHeight, 1);
    l.splits = p.tileSplits;
    l.sequenceCount = p.option;
    timing(p, durationMs, l);

    l.columns = (std::max(width, 0) + l.tileWidth - 1) / l.tileWidth;
    l.rows = (std::max(height, 0) + l.tileHeight - 1) / l.tileHeight;
    const quint64 d = quint64(l.columns) + quint64(l.rows);
    const quint64 size = d == 0 ? 0 : d * (d - 1) / 2;
    if (size > TableLimit) {
        qWarning("Tiles: a grid of %d x %d tiles is too large to build; the element is not built", l.columns, l.rows);
        return std::nullopt;
    }
    l.tableSize = quint32(size);

    PresetRandom random = presetRandom(p.seed);
    l.colours.resize(p.option);
    l.intensities.resize(p.option);
    for (quint32 k = 0; k < p.option; ++k) {
        for (qint32 j = 0; j < l.steps; ++j) {
            const quint16 position = quint16(drawUnit16(random));
            quint32 intensity = 0;
            l.colours[k].push_back(p.gradient.colourAt(position, true, &intensity));
            l.intensities[k].push_back(intensity);
        }
    }
    l.table.reserve(l.tableSize);
    for (quint32 n = 0; n < l.tableSize; ++n)
        l.table.push_back(quint16(drawUnit16(random)));
    return l;
}

std::optional<quint32> tileIndex(const Layout& l, qint32 x, qint32 y)
{
    if (x < 0 || y < 0)
        return std::nullopt;
    quint32 d = quint32(x) / l.tileWidth;
    quint32 f = quint32(y) / l.tileHeight;
    if (d >= quint32(l.columns) || f >= quint32(l.rows) || l.tableSize == 0)
        return std::nullopt;
    quint32 i = cantor(d, f);
    if (l.splits == 0)
        return i;
    quint32 w = l.tileWidth;
    quint32 h = l.tileHeight;
    bool acrossX = (l.table[i] & 2) != 0;
    quint32 n = l.splits - 1u;
    while ((l.table[i] & 1) != 0) {
        const bool first = (l.table[i] & 4) != 0;
        quint32 m = 0;
        if (acrossX) {
            m = w / 2;
            if (first != (quint32(x) % w < m))
                break;
            d += 1;
            acrossX = false;
        } else {
            const quint32 o = h / 2;
            if (first != (o != 0 && quint32(y) % h < o))
                break;
            h = o;
            f += 1;
            m = w;
            acrossX = true;
        }
        i = cantor(d, f) % l.tableSize;
        if (n == 0 || m == 0)
            break;
        n -= 1;
        if (h == 0)
            break;
        w = m;
    }
    return i;
}

TilesLayout computeTilesLayout(const TilesParameters& parameters, qint32 durationMs)
{
    const qint32 width = PlayerGrid * std::max<quint8>(parameters.tileWidth, 1);
    const qint32 height = PlayerGrid * std::max<quint8>(parameters.tileHeight, 1);
    TilesLayout out;
    const std::optional<Layout> l = layout(parameters, durationMs, width, height);
    if (!l)
        return out;
    out.width = quint16(width);
    out.height = quint16(height);
    out.period = quint32(l->cycle);
    out.fade = quint32(l->hold);
    out.stepCount = quint8(l->steps);
    out.xTiles = quint16(l->columns);
    out.yTiles = quint16(l->rows);
    out.tileCount = quint16(l->tableSize);
    // The player shows what the fixtures play: the full-brightness colour at its intensity.
    for (std::size_t k = 0; k < l->colours.size(); ++k) {
        std::vector<RGBData> steps;
        for (std::size_t j = 0; j < l->colours[k].size(); ++j) {
            RGBData c = l->colours[k][j];
            const quint64 level = l->intensities[k][j];
            const auto scale = [level](quint8 v) { return quint8(std::min<quint64>((v * level + 0x8000) >> 16, 255)); };
            c.red = scale(c.red);
            c.green = scale(c.green);
            c.blue = scale(c.blue);
            steps.push_back(c);
        }
        out.sequences.push_back(std::move(steps));
    }
    out.randoms.assign(l->table.begin(), l->table.end());
    return out;
}

void installLayoutFunction()
{
    setTilesLayoutFunction(&computeTilesLayout);
}

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Module>();
}

QImage preview(const TilesParameters& parameters, int width, int height)
{
    const std::optional<Layout> l = layout(parameters, 0, width, height);
    const qint64 cycle = l ? l->cycle : 1;
    return PatternLook::pixelImage(width, height, [&](int x, int y) {
        const std::optional<quint32> i = l && l->sequenceCount != 0 ? tileIndex(*l, x, y) : std::nullopt;
        if (!i)
            return QColor();
        const quint32 v = l->table[*i];
        const qint64 step = ((v * cycle / 65535) % cycle) * l->steps / cycle;
        return previewColour(l->colours[v % l->sequenceCount][std::size_t(step)]);
    });
}

QPixmap icon(const TilesParameters& parameters, int width, int height)
{
    return QPixmap::fromImage(preview(parameters, width, height));
}

QString summary(const TilesParameters& p)
{
    return PresetSummary::gradient(p.gradient)
           + QCoreApplication::translate("QObject", "%1, Width %2, Height %3, Splits %4, Step Count %5, Fade Time %6s, Seed %7")
                 .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount), QString::number(p.tileWidth),
                      QString::number(p.tileHeight), QString::number(p.tileSplits), QString::number(p.steps),
                      QString::number(p.fade / 1000.0, 'g', 15), QString::number(p.seed));
}

} // namespace TilesPreset
