#include "programming/presets/Gradient2DPreset.h"

#include "programming/presets/Contour.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PatternLookSupport.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"
#include "util/PresetTexts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

namespace Gradient2DPreset {

namespace {

quint16 positionOf(const Contour& contour, qint32 x, qint32 y)
{
    return quint16(quint32(contour.lookup(quint32(x), quint32(y), 0.0f) * 65535) & 0xFFFF);
}

class Module final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const GradientParameters* p = context.fragment.getTimelineEl().parameters.record<GradientParameters>();
        if (p == nullptr)
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_contour.prepare(p->contour, quint32(std::max(context.width, 0)), quint32(std::max(context.height, 0)));
        m_gradient = p->gradient;
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        // An empty gradient gives no intensity: its pixels stay dark.
        quint32 intensity = 0;
        const RGBData c = m_gradient.colourAt(positionOf(m_contour, e.column, e.row), true, &intensity);
        const FixtureModelElement& model = *e.modelElement;
        Lkel lkel = PatternLook::head(e, m_mode);
        const auto add = [&](int channel, qint64 fraction) {
            lkel.setParameterIndex(quint8(channel));
            lkel.setTarget(PatternLook::value(model, channel, fraction));
            accumulator.addLkel(lkel, e.duration);
        };
        add(PresetChannel::Intensity, intensity);
        if (PatternLook::mixesColour(model)) {
            add(PresetChannel::Cyan, (255u - c.red) * 65536u / 255u);
            add(PresetChannel::Magenta, (255u - c.green) * 65536u / 255u);
            add(PresetChannel::Yellow, (255u - c.blue) * 65536u / 255u);
        }
        if (PatternLook::takesTemperature(model))
            add(PresetChannel::ColourTemperature, PatternLook::temperatureValue(c));
    }

private:
    quint8 m_mode = 0;
    Contour m_contour;
    ColourGradient m_gradient;
};

} // namespace

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Module>();
}

QPixmap icon(const GradientParameters& p, int width, int height)
{
    Contour contour;
    contour.prepare(p.contour, quint32(std::max(width, 0)), quint32(std::max(height, 0)));
    return QPixmap::fromImage(PatternLook::pixelImage(width, height, [&](int x, int y) {
        return previewColour(p.gradient.colourAt(positionOf(contour, x, y)));
    }));
}

QString summary(const GradientParameters& p)
{
    return PresetSummary::gradient(p.gradient)
           + QCoreApplication::translate("QObject", "Type %1").arg(contourDescription(p.contour));
}

} // namespace Gradient2DPreset
