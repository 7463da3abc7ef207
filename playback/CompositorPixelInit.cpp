#include "playback/CompositorPixelInit.h"

#include "fixtures/PixtureContainer.h"
#include "model/fixtures/FixtureModel.h"

#include "archive/ArchiveAccess.h"

#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace {

struct ModelTemplate {
    bool resolved = false;
    std::vector<QPoint> geometry; // 16.16
    ModelData data;
};

ModelTemplate makeTemplate(const FixtureModel* model)
{
    ModelTemplate t;
    if (model == nullptr)
        return t;
    t.resolved = true;
    t.geometry = model->spec.geometry;
    ModelData& d = t.data;
    if (model->hasFunction(FixtureFunction::Amber))
        d.flags |= ModelData::HasAmber;
    if (model->hasFunction(FixtureFunction::White))
        d.flags |= ModelData::HasWhite;
    if (model->firstIntensityIsReal())
        d.flags |= ModelData::Monochrome;
    const FixtureModelElement* first = model->element(0);
    if (first != nullptr && first->hasFlag(FixtureModelElement::AdditiveWhiteFlag))
        d.flags |= ModelData::AdditiveWhite;
    // The three colour-mixing functions' dimmer ranges; a function the element lacks is taken as
    // a plain full-range channel.
    const quint32 functions[3] = {FixtureFunction::Red, FixtureFunction::Green, FixtureFunction::Blue};
    for (int i = 0; i < 3; ++i) {
        const Parameter* parameter = first ? first->parameter(functions[i]) : nullptr;
        const ParamRange* range = parameter ? parameter->defaultRange() : nullptr;
        if (range == nullptr)
            continue;
        const quint32 from = range->from;
        const quint32 span = range->to > range->from ? quint32(range->to - range->from) : 0u;
        if (parameter->is16Bit()) {
            d.low[i] = quint8(from >> 8);
            d.width[i] = quint8(span >> 8);
        } else {
            d.low[i] = quint8(std::min(from, 255u));
            d.width[i] = quint8(std::min(span, 255u));
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (d.low[i] != 0 || d.width[i] != 255)
            d.flags |= ModelData::ScaledChannels;
    }
    return t;
}

// Rounded to four decimals, halves away from zero.
double fourDecimals(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

} // namespace

bool initialiseCompositorPixels(Compositor& compositor, const PixtureContainer& pixtures, const CompositorBounds& bounds,
                                std::map<quint32, quint32>& firstPixel, int databaseId)
{
    // Models are loaded once per run and shared by every pixture of the model; the count below
    // is exactly the number of pixels streamed.
    std::unordered_map<quint16, ModelTemplate> templates;
    auto templateOf = [&](quint16 modelId) -> const ModelTemplate& {
        auto found = templates.find(modelId);
        if (found == templates.end()) {
            const Archive::ConstObjectPtr<FixtureModel> model(
                Archive::getObject(FixtureModel::ArrayId, modelId, databaseId));
            found = templates.emplace(modelId, makeTemplate(model.get())).first;
        }
        return found->second;
    };
    quint64 pixelCount = 0;
    for (qint64 k = pixtures.firstKey(); k != -1; k = pixtures.nextKey(quint64(k)))
        pixelCount += templateOf(pixtures.getPixture(quint32(k)).modelIndex).geometry.size();

    const Compositor::PixelSink sink = compositor.startMemoryInitialise(quint32(std::min<quint64>(pixelCount, 0xFFFFFFFFu)));
    if (!sink)
        return false;
    compositor.bounds = bounds;

    quint32 n = 0;
    for (qint64 k = pixtures.firstKey(); k != -1; k = pixtures.nextKey(quint64(k))) {
        const Pixture& p = pixtures.getPixture(quint32(k));
        firstPixel.emplace(quint32(k), n);
        const ModelTemplate& t = templateOf(p.modelIndex);
        if (!t.resolved)
            continue;
        const double x0 = double(p.x) / 65536.0;
        const double y0 = double(p.y) / 65536.0;
        const double angle = double(p.rotation) * (std::numbers::pi / 180.0);
        const float c = float(fourDecimals(std::cos(angle)));
        const float s = float(fourDecimals(std::sin(angle)));
        ModelData data = t.data;
        const quint32 level = p.maxIntensity();
        if (level != 255) {
            data.flags |= ModelData::ScaledChannels;
            for (quint8& w : data.width)
                w = quint8(quint32(w) * level / 255);
        }
        for (const QPoint& point : t.geometry) {
            const float px = float(point.x()) / 65536.0f;
            const float py = float(point.y()) / 65536.0f;
            const float x = float(x0 + double(c * px) - double(s * py));
            const float y = float(y0 + double(s * px) + double(c * py));
            sink(n, x, y, data);
            ++n;
        }
    }
    return compositor.finishMemoryInitialise();
}
