#include "programming/CustomPreset.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(CustomPreset)
MODEL_REGISTER_RECORD(CustomPreset::Properties)
MODEL_REGISTER_RECORD(CustomPreset::Property)

void CustomPreset::Property::read(InStream& in)
{
    quint16 storedKind = 0;
    in >> order >> storedKind;
    kind = storedKind;
    gradient.clear();
    switch (kind) {
    case Boolean:
        in >> boolValue;
        break;
    case Integer:
        in >> intValue >> intMinimum >> intMaximum >> intStep;
        break;
    case Float:
        in >> floatValue >> floatMinimum >> floatMaximum >> floatResolution;
        break;
    case Colour:
        in >> red >> green >> blue;
        break;
    case Gradient:
        Model::readRecord(in, gradient);
        break;
    default:
        break;
    }
}

void CustomPreset::Property::write(OutStream& out) const
{
    out << order << quint16(kind);
    switch (kind) {
    case Boolean:
        out << boolValue;
        break;
    case Integer:
        out << intValue << intMinimum << intMaximum << intStep;
        break;
    case Float:
        out << floatValue << floatMinimum << floatMaximum << floatResolution;
        break;
    case Colour:
        out << red << green << blue;
        break;
    case Gradient:
        Model::writeRecord(out, gradient);
        break;
    default:
        break;
    }
}

namespace {

bool valuesEqual(const CustomPreset::Property& a, const CustomPreset::Property& b)
{
    switch (a.kind) {
    case CustomPreset::Boolean:
        return a.boolValue == b.boolValue;
    case CustomPreset::Integer:
        return a.intValue == b.intValue && a.intMinimum == b.intMinimum && a.intMaximum == b.intMaximum
               && a.intStep == b.intStep;
    case CustomPreset::Float:
        return a.floatValue == b.floatValue && a.floatMinimum == b.floatMinimum
               && a.floatMaximum == b.floatMaximum && a.floatResolution == b.floatResolution;
    case CustomPreset::Colour:
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    case CustomPreset::Gradient:
        return a.gradient == b.gradient;
    default:
        return false;
    }
}

bool hasValue(qint32 kind)
{
    return kind >= CustomPreset::Boolean && kind <= CustomPreset::Gradient;
}

} // namespace

bool operator==(const CustomPreset::Property& a, const CustomPreset::Property& b)
{
    return a.order == b.order && a.kind == b.kind && hasValue(a.kind) && valuesEqual(a, b);
}

bool CustomPreset::Property::differs(const Property& other) const
{
    if (order != other.order || kind != other.kind)
        return true;
    return hasValue(kind) && !valuesEqual(*this, other);
}

void CustomPreset::Properties::read(InStream& in)
{
    clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        QString name;
        Property property;
        i >> name;
        Model::readRecord(i, property);
        insert_or_assign(name, std::move(property));
    });
}

void CustomPreset::Properties::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, *this, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeRecord(o, entry.second);
    });
}

bool CustomPreset::Properties::differs(const Properties& other) const
{
    if (size() != other.size())
        return true;
    for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b)
        if (a->first != b->first || !(a->second == b->second))
            return true;
    return false;
}

bool CustomPreset::Properties::syncWithDeclarations(Properties& element, const Properties& declarations,
                                                    const std::set<std::pair<QString, qint32>>& edited)
{
    Properties old = std::move(element);
    element = Properties();
    for (const auto& [name, declaration] : declarations) {
        const auto previous = old.find(name);
        Property entry = declaration;
        if (previous != old.end() && previous->second.kind == declaration.kind
            && edited.count({name, declaration.kind}) != 0)
            entry = previous->second;
        entry.order = declaration.order;
        if (entry.kind == Integer) {
            entry.intMinimum = declaration.intMinimum;
            entry.intMaximum = declaration.intMaximum;
            entry.intStep = declaration.intStep;
        } else if (entry.kind == Float) {
            entry.floatMinimum = declaration.floatMinimum;
            entry.floatMaximum = declaration.floatMaximum;
            entry.floatResolution = declaration.floatResolution;
        }
        element.emplace(name, std::move(entry));
    }
    return true;
}

void CustomPreset::Properties::mergeUniform(const Properties& other)
{
    for (auto& [name, property] : *this) {
        const auto theirs = other.find(name);
        if (theirs == other.end() || property.differs(theirs->second))
            property.uniform = false;
    }
}

void CustomPreset::Properties::applyUniform(Properties& target, const Properties& edited)
{
    Properties old = std::move(target);
    target = Properties();
    for (const auto& [name, property] : edited) {
        if (property.uniform) {
            target.emplace(name, property);
            continue;
        }
        const auto previous = old.find(name);
        if (previous != old.end())
            target.emplace(name, previous->second);
    }
}

void CustomPreset::setUserName(const QString& name)
{
    m_name = name;
    m_name.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void CustomPreset::read(InStream& in)
{
    in >> m_name >> source;
    if (in.version() <= 69) {
        QByteArray formerCompiled;
        in >> formerCompiled;
    }
    compiled.clear();
    Model::readRecord(in, properties);
}

void CustomPreset::write(OutStream& out) const
{
    out << m_name << source;
    Model::writeRecord(out, properties);
}
