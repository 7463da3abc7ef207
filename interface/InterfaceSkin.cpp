#include "interface/InterfaceSkin.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include <stdexcept>

MODEL_REGISTER_RECORD(SkinTransition)
MODEL_REGISTER_RECORD(SkinPropertyKey)
MODEL_REGISTER_RECORD(InterfaceSkin)
MODEL_REGISTER_RECORD(InterfaceSkinSet)

namespace {
// Registered by name as well, so that queued signals and name lookups know them.
const int skinPropertyKeyTypes = (qRegisterMetaType<SkinPropertyKey>(),
                                  qRegisterMetaType<std::set<SkinPropertyKey>>(), 0);
} // namespace

// ---- SkinTransition -----------------------------------------------------------------------------

void SkinTransition::read(InStream& in)
{
    in >> duration >> easing;
}

void SkinTransition::write(OutStream& out) const
{
    out << duration << easing;
}

// ---- SkinPropertyKey ----------------------------------------------------------------------------

void SkinPropertyKey::read(InStream& in)
{
    quint32 type = 0;
    in >> type >> key;
    itemType = Interface::ThemedItemType(type);
}

void SkinPropertyKey::write(OutStream& out) const
{
    out << quint32(itemType) << key;
}

// ---- InterfaceSkin ------------------------------------------------------------------------------

InterfaceSkin::InterfaceSkin(Interface::ThemedItemType itemType, const QString& name)
    : m_itemType(itemType)
{
    setName(name);
}

InterfaceSkin::InterfaceSkin(const InterfaceSkin& other)
    : m_name(other.m_name)
    , m_itemType(other.m_itemType)
    , m_transition(other.m_transition)
{
    for (const auto& [key, property] : other.m_properties)
        m_properties.emplace(key, property->copy());
}

InterfaceSkin& InterfaceSkin::operator=(const InterfaceSkin& other)
{
    if (this != &other) {
        InterfaceSkin copy(other);
        *this = std::move(copy);
    }
    return *this;
}

InterfaceSkin::~InterfaceSkin() = default;

void InterfaceSkin::read(InStream& in)
{
    quint32 type = 0;
    quint32 count = 0;
    in >> m_name >> type >> count;
    in.checkRead();
    m_itemType = Interface::ThemedItemType(type);

    PropertyMap properties;
    for (quint32 i = 0; i < count; ++i) {
        quint32 kind = 0;
        in >> kind;
        in.checkRead();
        std::unique_ptr<SkinProperty> property = createSkinProperty(int(kind));
        if (!property) {
            throw std::runtime_error(
                QStringLiteral("Unknown skin property kind %1 in skin \"%2\"")
                    .arg(kind)
                    .arg(m_name)
                    .toStdString());
        }
        in.openTag(int(SkinProperty::ArchiveTypeId));
        property->readBase(in);
        in.closeTag(int(SkinProperty::ArchiveTypeId));
        in.checkRead();
        const QString key = property->key();
        properties.insert_or_assign(key, std::move(property));
    }
    m_properties = std::move(properties);

    in.openTag(int(SkinTransition::ArchiveTypeId));
    m_transition.read(in);
    in.closeTag(int(SkinTransition::ArchiveTypeId));
}

void InterfaceSkin::write(OutStream& out) const
{
    out << m_name << quint32(m_itemType) << quint32(m_properties.size());
    for (const auto& [key, property] : m_properties) {
        out << quint32(property->kind());
        out.openTag(int(SkinProperty::ArchiveTypeId), true);
        property->writeBase(out);
        out.closeTag(int(SkinProperty::ArchiveTypeId));
    }
    out.openTag(int(SkinTransition::ArchiveTypeId), true);
    m_transition.write(out);
    out.closeTag(int(SkinTransition::ArchiveTypeId));
}

void InterfaceSkin::setName(const QString& name)
{
    m_name = singleLineName(name);
}

bool InterfaceSkin::hasProperty(const QString& key) const
{
    return m_properties.count(key) != 0;
}

SkinProperty* InterfaceSkin::addProperty(std::unique_ptr<SkinProperty> property)
{
    if (!property)
        return nullptr;
    const auto it = m_properties.find(property->key());
    if (it == m_properties.end()) {
        const QString key = property->key();
        return m_properties.emplace(key, std::move(property)).first->second.get();
    }
    SkinProperty* existing = it->second.get();
    if (existing->displayName() == property->displayName()
        && existing->kind() == property->kind()) {
        existing->setValue(property->value());
        return existing;
    }
    return nullptr;
}

void InterfaceSkin::removeProperty(const QString& key)
{
    m_properties.erase(key);
}

void InterfaceSkin::setPropertyValue(const QString& key, const QVariant& value)
{
    if (SkinProperty* p = property(key))
        p->setValue(value);
}

QVariant InterfaceSkin::propertyValue(const QString& key) const
{
    const SkinProperty* p = property(key);
    return p ? p->value() : QVariant();
}

int InterfaceSkin::propertyKind(const QString& key) const
{
    const SkinProperty* p = property(key);
    return p ? p->kind() : 0;
}

const SkinProperty* InterfaceSkin::property(const QString& key) const
{
    const auto it = m_properties.find(key);
    return it == m_properties.end() ? nullptr : it->second.get();
}

SkinProperty* InterfaceSkin::property(const QString& key)
{
    const auto it = m_properties.find(key);
    return it == m_properties.end() ? nullptr : it->second.get();
}

// ---- InterfaceSkinSet ---------------------------------------------------------------------------

InterfaceSkinSet::InterfaceSkinSet(Interface::ThemedItemType itemType)
    : m_itemType(itemType)
{
}

InterfaceSkinSet::InterfaceSkinSet(const InterfaceSkinSet& other)
    : m_itemType(other.m_itemType)
{
    for (const auto& [name, skin] : other.m_skins)
        m_skins.emplace(name, std::make_unique<InterfaceSkin>(*skin));
}

InterfaceSkinSet& InterfaceSkinSet::operator=(const InterfaceSkinSet& other)
{
    if (this != &other) {
        InterfaceSkinSet copy(other);
        *this = std::move(copy);
    }
    return *this;
}

InterfaceSkinSet::~InterfaceSkinSet() = default;

void InterfaceSkinSet::read(InStream& in)
{
    quint32 type = 0;
    quint32 count = 0;
    in >> type >> count;
    in.checkRead();
    m_itemType = Interface::ThemedItemType(type);

    SkinMap skins;
    for (quint32 i = 0; i < count; ++i) {
        auto skin = std::make_unique<InterfaceSkin>();
        in.openTag(int(InterfaceSkin::ArchiveTypeId));
        skin->read(in);
        in.closeTag(int(InterfaceSkin::ArchiveTypeId));
        in.checkRead();
        const QString name = skin->name();
        skins.insert_or_assign(name, std::move(skin));
    }
    m_skins = std::move(skins);
}

void InterfaceSkinSet::write(OutStream& out) const
{
    out << quint32(m_itemType) << quint32(m_skins.size());
    for (const auto& [name, skin] : m_skins) {
        out.openTag(int(InterfaceSkin::ArchiveTypeId), true);
        skin->write(out);
        out.closeTag(int(InterfaceSkin::ArchiveTypeId));
    }
}

InterfaceSkin* InterfaceSkinSet::findSkin(const QString& name, bool create)
{
    const auto it = m_skins.find(name);
    if (it != m_skins.end())
        return it->second.get();
    if (!create)
        return nullptr;
    // The new skin's name has its line feeds replaced; a skin filed under that name already is
    // the one asked for, and must not be replaced by an empty one.
    auto skin = std::make_unique<InterfaceSkin>(m_itemType, name);
    if (InterfaceSkin* existing = findSkin(skin->name(), false))
        return existing;
    return addSkin(std::move(skin));
}

const InterfaceSkin* InterfaceSkinSet::findSkin(const QString& name) const
{
    const auto it = m_skins.find(name);
    return it == m_skins.end() ? nullptr : it->second.get();
}

InterfaceSkin* InterfaceSkinSet::addSkin(std::unique_ptr<InterfaceSkin> skin)
{
    if (!skin)
        return nullptr;
    const QString name = skin->name();
    auto& slot = m_skins[name];
    slot = std::move(skin);
    return slot.get();
}

void InterfaceSkinSet::renameSkin(const QString& oldName, const QString& newName)
{
    const auto it = m_skins.find(oldName);
    if (it == m_skins.end())
        return;
    std::unique_ptr<InterfaceSkin> skin = std::move(it->second);
    m_skins.erase(it);
    skin->setName(newName);
    addSkin(std::move(skin));
}

void InterfaceSkinSet::removeSkin(const QString& name)
{
    m_skins.erase(name);
}
