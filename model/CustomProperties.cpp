#include "model/CustomProperties.h"

#include <QtCore/QStringList>

MODEL_REGISTER_CLASS(CustomProperties)

CustomProperties::Values* CustomProperties::values(quint32 type, const QString& name)
{
    const auto t = m_properties.find(type);
    if (t == m_properties.end())
        return nullptr;
    const auto n = t->second.find(name);
    return n == t->second.end() ? nullptr : &n->second;
}

const CustomProperties::Values* CustomProperties::values(quint32 type, const QString& name) const
{
    return const_cast<CustomProperties*>(this)->values(type, name);
}

QStringList CustomProperties::getPropertyNames(quint32 type) const
{
    QStringList names;
    const auto t = m_properties.find(type);
    if (t != m_properties.end())
        for (const auto& entry : t->second)
            names << entry.first;
    return names;
}

bool CustomProperties::addPropertyName(quint32 type, const QString& name)
{
    auto t = m_properties.find(type);
    if (t == m_properties.end()) {
        if (m_properties.size() >= MaxTypes)
            return false;
        t = m_properties.emplace(type, Names()).first;
    }
    if (t->second.count(name) != 0)
        return true;
    if (t->second.size() >= MaxNamesPerType)
        return false;
    t->second.emplace(name, Values());
    return true;
}

void CustomProperties::removePropertyName(quint32 type, const QString& name)
{
    const auto t = m_properties.find(type);
    if (t != m_properties.end())
        t->second.erase(name);
}

void CustomProperties::renamePropertyName(quint32 type, const QString& oldName, const QString& newName)
{
    const auto t = m_properties.find(type);
    if (t == m_properties.end() || oldName == newName)
        return;
    auto node = t->second.extract(oldName);
    if (node.empty())
        return;
    node.key() = newName;
    t->second.insert_or_assign(newName, std::move(node.mapped()));
}

QString CustomProperties::getValue(quint32 type, quint32 object, const QString& name) const
{
    const Values* v = values(type, name);
    if (v == nullptr)
        return {};
    const auto it = v->find(object);
    return it == v->end() ? QString() : it->second;
}

bool CustomProperties::setValue(quint32 type, quint32 object, const QString& name, const QString& value)
{
    Values* v = values(type, name);
    if (v == nullptr)
        return false;
    if (value.isEmpty()) {
        v->erase(object);
        return true;
    }
    const auto it = v->find(object);
    if (it != v->end()) {
        it->second = value;
        return true;
    }
    if (v->size() >= MaxValuesPerName)
        return false;
    v->emplace(object, value);
    return true;
}

void CustomProperties::setValues(quint32 type, const QString& name, const ObjectSet& objects, const QString& value)
{
    for (auto i = objects.find_first(); i != ObjectSet::npos; i = objects.find_next(i))
        setValue(type, quint32(i), name, value);
}

QString CustomProperties::getCommonValue(quint32 type, const QString& name, const ObjectSet& objects) const
{
    const Values* v = values(type, name);
    if (v == nullptr || objects.none())
        return {};
    bool first = true;
    QString common;
    for (auto i = objects.find_first(); i != ObjectSet::npos; i = objects.find_next(i)) {
        const auto it = v->find(quint32(i));
        const QString value = it == v->end() ? QString() : it->second;
        if (first) {
            common = value;
            first = false;
        } else if (value != common) {
            return {};
        }
    }
    return common;
}

CustomProperties::NameValues CustomProperties::getObjectValues(quint32 type, quint32 object) const
{
    NameValues result;
    const auto t = m_properties.find(type);
    if (t == m_properties.end())
        return result;
    for (const auto& [name, v] : t->second) {
        const auto it = v.find(object);
        if (it != v.end())
            result.emplace(name, it->second);
    }
    return result;
}

CustomProperties::NameValues CustomProperties::takeObjectValues(quint32 type, quint32 object)
{
    NameValues result = getObjectValues(type, object);
    const auto t = m_properties.find(type);
    if (t != m_properties.end())
        for (auto& entry : t->second)
            entry.second.erase(object);
    return result;
}

void CustomProperties::setObjectValues(quint32 type, quint32 object, const NameValues& values)
{
    for (const auto& [name, value] : values) {
        if (value.isEmpty() || !addPropertyName(type, name))
            continue;
        Values* v = this->values(type, name);
        if (v->count(object) == 0 && v->size() < MaxValuesPerName)
            v->emplace(object, value);
    }
}

void CustomProperties::copyValues(quint32 type, quint32 fromObject, quint32 toObject)
{
    const auto t = m_properties.find(type);
    if (t == m_properties.end())
        return;
    for (auto& entry : t->second) {
        Values& v = entry.second;
        const auto from = v.find(fromObject);
        if (from != v.end() && v.count(toObject) == 0 && v.size() < MaxValuesPerName)
            v.emplace(toObject, QString(from->second));
    }
}

void CustomProperties::read(InStream& in)
{
    quint8 typeCount = 0;
    in >> typeCount;
    for (int t = 0; t < typeCount; ++t) {
        quint32 type = 0;
        quint8 nameCount = 0;
        in >> type >> nameCount;
        in.checkRead();
        Names& names = m_properties[type];
        for (int n = 0; n < nameCount; ++n) {
            QString name;
            in >> name;
            quint32 valueCount = 0;
            if (in.version() > 22) {
                quint16 count = 0;
                in >> count;
                valueCount = count;
            } else {
                quint8 count = 0;
                in >> count;
                valueCount = count;
            }
            in.checkRead();
            Values& values = names[name];
            for (quint32 i = 0; i < valueCount; ++i) {
                quint32 object = 0;
                QString value;
                in >> object >> value;
                in.checkRead();
                values[object] = value;
            }
        }
    }
}

namespace {

// Writes the count (at most limit) and then that many entries of the map, so the count always
// matches what follows even for a map merged from a damaged file.
template <class Count, class Map, class WriteEntry>
void writeCapped(OutStream& out, const Map& map, std::size_t limit, WriteEntry writeEntry)
{
    const std::size_t count = std::min(map.size(), limit);
    out << Count(count);
    std::size_t written = 0;
    for (auto it = map.begin(); written < count; ++it, ++written)
        writeEntry(it->first, it->second);
}

} // namespace

void CustomProperties::write(OutStream& out) const
{
    writeCapped<quint8>(out, m_properties, MaxTypes, [&](quint32 type, const Names& names) {
        out << type;
        writeCapped<quint8>(out, names, MaxNamesPerType, [&](const QString& name, const Values& values) {
            out << name;
            writeCapped<quint16>(out, values, MaxValuesPerName,
                                 [&](quint32 object, const QString& value) { out << object << value; });
        });
    });
}
