#include "programming/presets/looks/DirectColourPreset.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PresetHelpers.h"
#include "programming/presets/looks/LookEmitting.h"
#include "programming/presets/looks/LookIcons.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/HueComponents.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

using Entry = DirectColourParameters::Entry;

// Only integer levels count; unset and mixed entries count as 0.
quint32 levelOf(const Entry& entry)
{
    return entry.state == DirectColourParameters::State::Value ? entry.value : 0;
}

quint32 fractionOf(quint64 part, quint64 whole)
{
    return quint32(65536 - std::min<quint64>(part * 65536 / whole, 65536));
}

} // namespace

bool DirectColourPreset::prepare(const LookPresetContext& context)
{
    const DirectColourParameters* p = context.fragment.getTimelineEl().parameters.record<DirectColourParameters>();
    if (!p)
        return false;
    m_mode = LookEmitting::elementMode(context.fragment);
    m_levels.clear();
    for (const Entry& entry : p->entries)
        m_levels[entry.name] = levelOf(entry); // a later entry of a name replaces an earlier one
    return true;
}

quint32 DirectColourPreset::level(const QString& name) const
{
    const auto it = m_levels.find(name);
    return it == m_levels.end() ? 0 : it->second;
}

void DirectColourPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const FixtureModelElement& model = *element.modelElement;
    if (model.hasFlag(FixtureModelElement::HueParamsFlag)) {
        emitHueTable(element, accumulator);
        return;
    }
    const quint32 r = level(QStringLiteral("Red"));
    const quint32 g = level(QStringLiteral("Green"));
    const quint32 b = level(QStringLiteral("Blue"));
    const quint32 m = std::max({r, g, b});
    Lkel lkel = LookEmitting::startLkel(element, m_mode);
    lkel.setParameterIndex(PresetChannel::Intensity);
    lkel.setTarget(model.defaultRangeValue(PresetChannel::Intensity, m));
    accumulator.addLkel(lkel, element.duration);
    const quint32 cyan = m > 0 ? fractionOf(r, m) : 65536;
    const quint32 magenta = m > 0 ? fractionOf(g, m) : 65536;
    const quint32 yellow = m > 0 ? fractionOf(b, m) : 65536;
    // The three colour channels go out whether or not the element mixes colour.
    const std::pair<int, quint32> channels[] = {
        {PresetChannel::Cyan, cyan}, {PresetChannel::Magenta, magenta}, {PresetChannel::Yellow, yellow}};
    for (const auto& [channel, value] : channels) {
        lkel.setParameterIndex(quint8(channel));
        lkel.setTarget(model.defaultRangeValue(quint32(channel), value));
        accumulator.addLkel(lkel, element.duration);
    }
}

void DirectColourPreset::emitHueTable(const LookEmit& element, LookAccumulator& accumulator)
{
    const FixtureModelElement& model = *element.modelElement;
    Lkel lkel = LookEmitting::startLkel(element, m_mode);
    lkel.setParameterIndex(PresetChannel::Intensity);
    lkel.setTarget(model.defaultRangeValue(PresetChannel::Intensity, 65536));
    accumulator.addLkel(lkel, element.duration);

    // The component entries play effect 5 at full level, with no timing.
    lkel.setFxTable(5);
    lkel.setFxSize(255);
    lkel.setValues(0, 0, 0);
    lkel.setFlags(quint8(lkel.getFlags() | LookEmitting::ColourChannelFlag));
    lkel.setFxMode(0);
    lkel.setFxStyle(0);

    // The hue components of the fixture's model, by name; the first table of a name counts.
    const Archive::ConstObjectPtr<FixtureElement> fixtureElement(
        Archive::getObject(FixtureElement::ArrayId, element.elementId));
    if (!fixtureElement)
        return;
    const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, fixtureElement->getFixtureId()));
    if (!fixture)
        return;
    if (fixture->getFixtureModelId() != m_modelId) {
        m_components.clear();
        const Archive::ConstObjectPtr<FixtureModel> fixtureModel(
            Archive::getObject(FixtureModel::ArrayId, fixture->getFixtureModelId()));
        if (fixtureModel)
            for (const HueTable& table : fixtureModel->hueTables)
                m_components.emplace(table.name, table.id);
        m_modelId = fixture->getFixtureModelId();
    }
    for (const auto& [name, function] : m_components) {
        lkel.setParameterIndex(quint8(function));
        lkel.setTarget(model.defaultRangeValue(function, level(name)));
        accumulator.addLkel(lkel, element.duration);
    }
}

QString DirectColourPreset::summary(const DirectColourParameters& p)
{
    QStringList parts;
    for (const Entry& entry : p.entries) {
        const quint64 percent = (quint64(levelOf(entry)) * 100 + 32768) / 65536;
        parts << entry.name + QStringLiteral(" @ ") + QString::number(percent) + QStringLiteral("%");
    }
    return parts.join(QStringLiteral(", "));
}

QColor DirectColourPreset::previewColour(const DirectColourParameters& p)
{
    HueComponent sum{0.0, 0.0, 0.0};
    double largest = 0.0;
    for (const Entry& entry : p.entries) {
        if (entry.state != DirectColourParameters::State::Value)
            continue;
        const std::optional<HueComponent> component = findHueComponent(entry.name);
        if (!component)
            continue;
        const double weight = entry.value / 65536.0;
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += (*component)[i] * weight;
        largest = std::max(largest, weight);
    }
    const QColor mixed = hueComponentColour(sum);
    const qint64 scale = qint64(std::trunc(largest * 100));
    const qint64 red = mixed.red() * scale / 100;
    const qint64 green = mixed.green() * scale / 100;
    const qint64 blue = mixed.blue() * scale / 100;
    if (red > 255 || green > 255 || blue > 255)
        return QColor();
    return QColor(int(red), int(green), int(blue));
}

QPixmap DirectColourPreset::icon(const DirectColourParameters& p, int width, int height)
{
    QPixmap pixmap(std::max(width, 1), std::max(height, 1));
    const QColor colour = p.entries.empty() ? QColor(Qt::white) : previewColour(p);
    pixmap.fill(colour.isValid() ? colour : QColor(Qt::transparent));
    QPainter painter(&pixmap);
    painter.drawPixmap(0, 0, LookIcons::picture(LookIcons::DirectColour, QSize(width, height)));
    return pixmap;
}
