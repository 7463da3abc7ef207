#include "io/TextGenerator.h"

#include "playback/EngineActivation.h"
#include "programming/DynamicText.h"

#include "archive/ArchiveAccess.h"

TextGenerator& TextGenerator::instance()
{
    static TextGenerator generator;
    return generator;
}

bool TextGenerator::isLiveName(const QString& name)
{
    return name == QLatin1String("time") || name == QLatin1String("date");
}

void TextGenerator::setSlots(const std::map<QString, QString>& values)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_slots.clear();
    for (const auto& [name, value] : values)
        if (!name.isEmpty() && !isLiveName(name))
            m_slots[name] = value;
}

void TextGenerator::clearSlots()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_slots.clear();
}

bool TextGenerator::hasSlot(const QString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_slots.count(name) != 0;
}

std::optional<QString> TextGenerator::getSlotValue(const QString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return std::nullopt;
    return it->second;
}

bool TextGenerator::setSlotValue(const QString& name, const QString& value)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto it = m_slots.find(name);
    if (it == m_slots.end())
        return false;
    it->second = value;
    return true;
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
