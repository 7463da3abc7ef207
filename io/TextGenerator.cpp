#include "io/TextGenerator.h"

#include "playback/DynamicTextRegistry.h"
#include "playback/EngineActivation.h"
#include "playback/LevelPlayEl.h"
#include "programming/DynamicText.h"
#include "programming/FontData.h"
#include "programming/Timeline.h"

#include "archive/ArchiveAccess.h"
#include "model/ProjectProperties.h"

#include <ctime>
#include <exception>

namespace {

constexpr quint32 FontArrayId = 11;

std::shared_ptr<const BitmapFont> projectFont(qint32 id)
{
    if (id < 0)
        return {};
    struct Holder {
        Archive::ConstObjectPtr<FontData> font;
    };
    auto holder = std::make_shared<Holder>();
    try {
        holder->font = Archive::ConstObjectPtr<FontData>(Archive::getObject(FontArrayId, Archive::ObjectId(id)));
    } catch (const std::exception&) {
        return {}; // no project open: no font
    }
    if (!holder->font)
        return {};
    return std::shared_ptr<const BitmapFont>(holder, &holder->font->glyphs);
}

// The local time in the project's text-slot time or date format.
QString clockText(bool date)
{
    QString format = date ? QStringLiteral("%x") : QStringLiteral("%X");
    try {
        const Archive::ConstObjectPtr<ProjectProperties> properties(
            Archive::getObject(EngineArrays::Misc, EngineArrays::ProjectPropertiesObject));
        if (properties)
            format = date ? properties->getTextSlotDateFormat() : properties->getTextSlotTimeFormat();
    } catch (const std::exception&) {
        // No project open: the default format.
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    const QByteArray pattern = format.toLatin1();
    char buffer[256];
    const size_t n = std::strftime(buffer, sizeof buffer, pattern.constData(), &local);
    return QString::fromUtf8(buffer, qsizetype(n));
}

qint32 engineTextLookup(qint32 timeline, quint32 selector, qint32 phase, quint8 step, quint16 x, quint16 y)
{
    if (timeline < 0 || timeline > 0xFFFF)
        return 0;
    return TextGenerator::instance().sample(quint16(timeline), quint16(selector), phase, step, x, y);
}

// The frame-array build's dynamic text areas become buffers under the timeline's user number.
void buildFromRegistry(quint32 timelineId, quint16 slot, const DynamicTextParameters& text, QSize size)
{
    quint32 number = 0;
    try {
        const Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ArrayId, timelineId));
        if (!timeline)
            return;
        number = timeline->userObjectId().getUserNumber();
    } catch (const std::exception&) {
        return;
    }
    if (number > 0xFFFF)
        return;
    std::vector<TextSegment> segments;
    for (const DynamicTextPart& part : text.text.parts()) {
        if (part.kind == DynamicTextPart::Literal)
            segments.push_back({TextSegment::Literal, part.text});
        else if (part.kind == DynamicTextPart::Slot)
            segments.push_back({TextSegment::SlotReference, part.text});
    }
    const TextProperties& p = text.properties;
    TextSettings settings;
    settings.font = p.font;
    settings.scrollType = p.scroll;
    settings.seamless = p.seamless;
    settings.alignment = p.alignment;
    settings.orientation = p.orientation;
    settings.flip = p.flip;
    settings.mirror = p.mirror;
    settings.verticalOffset = p.offset;
    settings.changeBehaviour = p.mode;
    settings.blendWidth = p.blend;
    TextGenerator::instance().buildBuffer(quint16(number), slot, text.text.text(), segments, settings,
                                          quint16(std::clamp(size.width(), 0, 0xFFFF)),
                                          quint16(std::clamp(size.height(), 0, 0xFFFF)));
}

struct SampleCache {
    const TextGenerator* generator = nullptr;
    quint32 key = 0xFFFFFFFF;
    quint64 generation = 0;
    std::shared_ptr<const TextRaster> raster;
    bool hasAnswer = false;
    qint32 position = 0;
    quint8 cycles = 0;
    qint32 x = 0;
    qint32 y = 0;
    qint32 level = 0;
};
thread_local SampleCache t_sampleCache;

} // namespace

void installTextGeneratorHooks()
{
    TextLookup::install(&engineTextLookup);
    DynamicTextRegistry::setBuildHook(&buildFromRegistry);
}

TextGenerator& TextGenerator::instance()
{
    static TextGenerator generator;
    return generator;
}

TextGenerator::TextGenerator() : m_fonts(&projectFont)
{
    installTextGeneratorHooks();
}

bool TextGenerator::isLiveName(const QString& name)
{
    return name == QLatin1String("time") || name == QLatin1String("date");
}

void TextGenerator::setFontSource(TextBuffer::FontSource source)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_fonts = source ? std::move(source) : TextBuffer::FontSource(&projectFont);
}

QString TextGenerator::slotText(const QString& name) const
{
    if (name == QLatin1String("time"))
        return clockText(false);
    if (name == QLatin1String("date"))
        return clockText(true);
    const auto it = m_slots.find(name);
    return it == m_slots.end() ? QString() : it->second.value;
}

void TextGenerator::setSlots(const std::map<QString, QString>& values)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (it->second.dependents.empty()) {
            it = m_slots.erase(it);
        } else {
            it->second.value.clear();
            ++it;
        }
    }
    for (const auto& [name, value] : values)
        if (!name.isEmpty() && !isLiveName(name))
            m_slots[name].value = value;
}

void TextGenerator::clearSlots()
{
    setSlots({});
}

void TextGenerator::reset()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_buffers.clear();
    m_slots.clear();
    ++m_generation;
}

bool TextGenerator::hasSlot(const QString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return !isLiveName(name) && m_slots.count(name) != 0;
}

std::optional<QString> TextGenerator::getSlotValue(const QString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (isLiveName(name))
        return std::nullopt;
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return std::nullopt;
    return it->second.value;
}

std::map<QString, QString> TextGenerator::slotValues() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::map<QString, QString> values;
    for (const auto& [name, slot] : m_slots)
        if (!isLiveName(name))
            values.emplace(name, slot.value);
    return values;
}

void TextGenerator::refreshDependents(const Slot& slot)
{
    const std::set<quint32> keys = slot.dependents; // a listener may change the table
    for (quint32 k : keys)
        if (TextBuffer* buffer = findBuffer(k))
            buffer->applyRefreshRule();
    ++m_generation;
}

bool TextGenerator::setSlotValue(const QString& name, const QString& value)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (isLiveName(name))
        return false;
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return false;
    it->second.value = value;
    it->second.changed = true;
    refreshDependents(it->second);
    return true;
}

void TextGenerator::refreshSlot(const QString& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto it = m_slots.find(name);
    if (it != m_slots.end())
        refreshDependents(it->second);
}

void TextGenerator::loadProjectSlots()
{
    const Archive::ConstObjectPtr<TextSlotValues> values(
        Archive::getObject(EngineArrays::Misc, EngineArrays::TextSlotValuesObject));
    if (values)
        setSlots(values->values());
    else
        clearSlots();
}

void TextGenerator::onTextSlotValuesChange(const TextSlotValues& oldValues, const TextSlotValues& newValues)
{
    const std::map<QString, QString> before = oldValues.values();
    const std::map<QString, QString> after = newValues.values();
    if (before == after)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& [name, value] : before)
        if (!after.count(name))
            setSlotValue(name, QString());
    for (const auto& [name, value] : after) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != value)
            setSlotValue(name, value);
    }
}

TextBuffer* TextGenerator::findBuffer(quint32 key)
{
    const auto it = m_buffers.find(key);
    return it == m_buffers.end() ? nullptr : &it->second;
}

void TextGenerator::buildBuffer(quint16 timeline, quint16 element, const QString& sourceText,
                                const std::vector<TextSegment>& segments, const TextSettings& settings, quint16 width,
                                quint16 height)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const quint32 k = key(timeline, element);
    auto [it, created] = m_buffers.try_emplace(k);
    TextBuffer& buffer = it->second;
    if (created)
        buffer.setSources(
            [this](qint32 font) { return m_fonts ? m_fonts(font) : nullptr; },
            [this](const QString& name) { return slotText(name); });
    else
        for (const TextSegment& s : buffer.segments())
            if (s.kind == TextSegment::SlotReference)
                if (const auto slot = m_slots.find(s.text); slot != m_slots.end())
                    slot->second.dependents.erase(k);
    buffer.setSettings(settings);
    if (buffer.setSource(sourceText, segments)) {
        // A new buffer has no earlier text to keep showing until the scroll loops.
        if (created)
            buffer.recacheText();
        else
            buffer.applyRefreshRule();
    }
    // Building an On Release element again is when its changed text appears.
    if (buffer.recachePending() && settings.changeBehaviour == TextSettings::OnRelease)
        buffer.recacheText();
    buffer.setTargetSize(width, height);
    for (const TextSegment& s : segments)
        if (s.kind == TextSegment::SlotReference)
            m_slots[s.text].dependents.insert(k);
    ++m_generation;
}

void TextGenerator::refreshFont(quint16 timeline, quint16 element)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (TextBuffer* buffer = findBuffer(key(timeline, element))) {
        buffer->recomputeScrollOffset();
        buffer->rerender();
        ++m_generation;
    }
}

void TextGenerator::recachePending(quint16 timeline, quint16 element)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (TextBuffer* buffer = findBuffer(key(timeline, element)); buffer && buffer->recachePending()) {
        buffer->recacheText();
        ++m_generation;
    }
}

quint16 TextGenerator::addListener(quint16 timeline, quint16 element, TextBuffer::Listener callback, void* context)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    TextBuffer* buffer = findBuffer(key(timeline, element));
    return buffer && callback ? buffer->addListener(callback, context) : TextBuffer::NoListener;
}

void TextGenerator::removeListener(quint16 timeline, quint16 element, quint16 id)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (TextBuffer* buffer = findBuffer(key(timeline, element)))
        buffer->removeListener(id);
}

std::shared_ptr<const TextRaster> TextGenerator::findSnapshot(quint32 k) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto it = m_buffers.find(k);
    return it == m_buffers.end() ? nullptr : it->second.snapshot();
}

std::shared_ptr<const TextRaster> TextGenerator::snapshot(quint16 timeline, quint16 element) const
{
    return findSnapshot(key(timeline, element));
}

bool TextGenerator::inspect(quint16 timeline, quint16 element, const std::function<void(const TextBuffer&)>& f) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto it = m_buffers.find(key(timeline, element));
    if (it == m_buffers.end())
        return false;
    f(it->second);
    return true;
}

qint32 TextGenerator::sample(quint16 timeline, quint16 element, qint32 position, quint8 cycles, qint32 x, qint32 y)
{
    SampleCache& cache = t_sampleCache;
    const quint32 k = key(timeline, element);
    const quint64 generation = m_generation.load(std::memory_order_acquire);
    if (cache.generator != this || cache.key != k || cache.generation != generation) {
        cache.generator = this;
        cache.key = k;
        cache.generation = generation;
        cache.raster = findSnapshot(k);
        cache.hasAnswer = false;
    }
    if (!cache.raster)
        return 0;
    if (cache.hasAnswer && cache.position == position && cache.cycles == cycles && cache.x == x && cache.y == y)
        return cache.level;
    const qint32 level = cache.raster->sample(position, cycles, x, y);
    cache.hasAnswer = true;
    cache.position = position;
    cache.cycles = cycles;
    cache.x = x;
    cache.y = y;
    cache.level = level;
    return level;
}

qint64 TextGenerator::rasterSize(quint16 timeline, quint16 element) const
{
    const auto r = findSnapshot(key(timeline, element));
    if (!r)
        return -1;
    return qint64(quint64(quint32(r->height)) << 32 | quint32(r->width));
}

QByteArray TextGenerator::rasterData(quint16 timeline, quint16 element) const
{
    const auto r = findSnapshot(key(timeline, element));
    return r ? r->pixels : QByteArray();
}

qint32 TextGenerator::scrollOffset(quint16 timeline, quint16 element) const
{
    const auto r = findSnapshot(key(timeline, element));
    return r ? r->scrollOffset : 0;
}
