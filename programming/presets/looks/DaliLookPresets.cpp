#include "programming/presets/looks/DaliLookPresets.h"

#include "programming/presets/LookAccumulator.h"

#include "archive/ArchiveAccess.h"
#include "dali/DaliEl.h"
#include "dali/DaliVocabulary.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/PatchCache.h"
#include "programming/ContentRecords.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

constexpr quint8 LevelAttribute = 0;
constexpr quint8 RedAttribute = 1;
constexpr quint8 GreenAttribute = 2;
constexpr quint8 BlueAttribute = 3;
constexpr quint8 TemperatureAttribute = 4;

QString tr(const char* text)
{
    return QCoreApplication::translate("LookPresets", text);
}

// 255 is DALI's "mask" (no change); a level or temperature of 255 is sent as 254.
quint8 dimmable(quint32 value)
{
    return quint8(std::min<quint32>(value, 254));
}

QString fadeSeconds(quint8 code)
{
    return QString::number(double(daliFadeTimeSeconds(code)), 'f', 1);
}

template <class R>
const R* recordOf(const TimelineFragment& fragment)
{
    return fragment.getTimelineEl().parameters.record<R>();
}

} // namespace

QString daliSceneDisplayName(quint32 sceneId)
{
    const std::optional<DaliSceneRecord> scene = DaliLookup::scene(sceneId);
    if (scene && !scene->name.isEmpty())
        return scene->name;
    return tr("Scene %1").arg(sceneId);
}

std::optional<quint8> daliShortAddress(quint32 fixtureElement)
{
    const Archive::ConstObjectPtr<FixtureElement> element(Archive::getObject(FixtureElement::ArrayId, fixtureElement));
    if (!element)
        return std::nullopt;
    auto entries = PatchCache::instance().lockedEntries();
    const auto range = entries->findFixture(element->getFixtureId());
    for (auto it = range.first; it != range.second; ++it)
        if (it->isFixture() && it->elementId == qint32(fixtureElement))
            return quint8(it->startAddress & 0x3F);
    return std::nullopt;
}

// ---- Set Level

bool DaliLevelPreset::prepare(const TimelineFragment& fragment)
{
    const DaliLevelParameters* p = recordOf<DaliLevelParameters>(fragment);
    if (!p)
        return false;
    m_level = dimmable(p->level);
    m_fadeCode = p->timing;
    return true;
}

void DaliLevelPreset::emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator)
{
    DaliEl entry;
    entry.setValue(LevelAttribute, m_level);
    entry.fadeCode = m_fadeCode;
    accumulator.addKeyed(fixtureElement, order, entry);
}

QString DaliLevelPreset::summary(const DaliLevelParameters& p)
{
    return tr("Level %1, Fade time %2s").arg(QString::number(p.level), fadeSeconds(p.timing));
}

// ---- Recall Scene

bool DaliScenePreset::prepare(const TimelineFragment& fragment)
{
    const DaliSceneParameters* p = recordOf<DaliSceneParameters>(fragment);
    if (!p)
        return false;
    m_scene.reset();
    if (const std::optional<DaliSceneRecord> scene = DaliLookup::scene(p->scene))
        m_scene = scene->levels;
    m_fadeCode = p->timing;
    return true;
}

void DaliScenePreset::emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator)
{
    if (!m_scene)
        return;
    const std::optional<quint8> address = daliShortAddress(fixtureElement);
    if (!address)
        return;
    const quint8 level = m_scene->level(*address);
    if (level == DaliSceneLevels::NotInScene)
        return; // not part of the scene: its earlier state stands
    DaliEl entry;
    entry.setValue(LevelAttribute, level);
    entry.fadeCode = m_fadeCode;
    accumulator.addKeyed(fixtureElement, order, entry);
}

QString DaliScenePreset::summary(const DaliSceneParameters& p)
{
    // One multi-argument arg: a scene name holding "%3" is not substituted again.
    return tr("Scene %1, Fade time %3s").arg(daliSceneDisplayName(p.scene), fadeSeconds(p.timing));
}

// ---- Set RGB Colour

bool DaliColourPreset::prepare(const TimelineFragment& fragment)
{
    const DaliRgbParameters* p = recordOf<DaliRgbParameters>(fragment);
    if (!p)
        return false;
    quint32 red = p->colour.red;
    quint32 green = p->colour.green;
    quint32 blue = p->colour.blue;
    const quint32 m = std::max({red, green, blue});
    if (m > 0) {
        // Brought to full brightness: the largest byte becomes 255.
        const quint32 f = (m * 65536u + 128u) / 255u;
        const quint32 h = (f + 1) / 2;
        red = (red * 65536u + h) / f;
        green = (green * 65536u + h) / f;
        blue = (blue * 65536u + h) / f;
    }
    m_level = dimmable(m);
    m_red = quint8(std::min<quint32>(red, 255));
    m_green = quint8(std::min<quint32>(green, 255));
    m_blue = quint8(std::min<quint32>(blue, 255));
    m_fadeCode = p->timing;
    return true;
}

void DaliColourPreset::emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator)
{
    DaliEl entry;
    entry.setValue(LevelAttribute, m_level);
    entry.setValue(RedAttribute, quint8(255 - m_red));
    entry.setValue(GreenAttribute, quint8(255 - m_green));
    entry.setValue(BlueAttribute, quint8(255 - m_blue));
    entry.fadeCode = m_fadeCode;
    accumulator.addKeyed(fixtureElement, order, entry);
}

QString DaliColourPreset::summary(const DaliRgbParameters& p)
{
    const QString colour = QStringLiteral("%1,%2,%3").arg(p.colour.red).arg(p.colour.green).arg(p.colour.blue);
    return tr("XY Colour (%1), Fade time %2s").arg(colour, fadeSeconds(p.timing));
}

// ---- Set Colour Temperature

bool DaliColourTemperaturePreset::prepare(const TimelineFragment& fragment)
{
    const DaliColourTemperatureParameters* p = recordOf<DaliColourTemperatureParameters>(fragment);
    if (!p)
        return false;
    m_level = dimmable(p->level);
    // Clamped, not cut to its low byte: 300 must not come out as a dim 44.
    m_temperature = dimmable(p->colourTemperature);
    m_fadeCode = p->timing;
    return true;
}

void DaliColourTemperaturePreset::emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator)
{
    DaliEl entry;
    entry.setValue(LevelAttribute, m_level);
    entry.setValue(TemperatureAttribute, m_temperature);
    entry.fadeCode = m_fadeCode;
    accumulator.addKeyed(fixtureElement, order, entry);
}

QString DaliColourTemperaturePreset::summary(const DaliColourTemperatureParameters& p)
{
    return tr("Colour Temperature (%1), Fade time %2s").arg(QString::number(p.colourTemperature), fadeSeconds(p.timing));
}
