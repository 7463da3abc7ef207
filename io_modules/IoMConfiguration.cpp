#include "io_modules/IoMConfiguration.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_RECORD(IoMPropertyTemplate)
MODEL_REGISTER_RECORD(IoMTriggerConditionActionTemplate)
MODEL_REGISTER_RECORD(IoMInstanceStatusVariable)
MODEL_REGISTER_RECORD(IoMConfiguration)

namespace {

constexpr quint16 AkaSince = 127;
constexpr quint16 VariablesEnabledSince = 143;
constexpr quint16 TemplateTypeSince = 540;
constexpr quint16 ModulePropertiesSince = 150;
constexpr quint16 StatusVariablesSince = 206;
constexpr quint16 IconSince = 207;

void readStrings(InStream& in, QStringList& list)
{
    list.clear();
    Model::readCounted(in, ClassCode::List, [&](InStream& i) {
        QString text;
        i >> text;
        list.push_back(text);
    });
}

void writeStrings(OutStream& out, const QStringList& list)
{
    Model::writeCounted(out, ClassCode::List, list, [](OutStream& o, const QString& text) { o << text; });
}

quint8 templateTypeOfKind(quint32 kind)
{
    switch (kind) {
    case 16: return IoMTriggerConditionActionTemplate::Trigger;
    case 17: return IoMTriggerConditionActionTemplate::Condition;
    case 18: return IoMTriggerConditionActionTemplate::Action;
    default: return IoMTriggerConditionActionTemplate::NotSet;
    }
}

} // namespace

// ---- Property template

QVariant IoMPropertyTemplate::defaultValue() const
{
    if (const auto* p = editor.params<IoMDropdownParams>()) {
        if (p->defaultIndex >= 0 && size_t(p->defaultIndex) < p->items.size())
            return p->items[size_t(p->defaultIndex)].value;
        return {};
    }
    if (const auto* p = editor.params<IoMSpinboxParams>())
        return QVariant(qint32(p->defaultValue));
    if (const auto* p = editor.params<IoMDoubleSpinboxParams>())
        return QVariant(p->defaultValue);
    if (const auto* p = editor.params<IoMIpAddressParams>())
        return QVariant(p->defaultValue);
    if (const auto* p = editor.params<IoMToggleParams>())
        return QVariant(p->defaultValue);
    if (const auto* p = editor.params<IoMLineEditParams>())
        return QVariant(p->defaultValue);
    if (const auto* p = editor.params<IoMMultipleDropdownParams>()) {
        QVariantList values;
        for (size_t i = 0; i < p->items.size() && i < p->defaultBits.size(); ++i) {
            if (p->defaultBits.test(i))
                values.push_back(p->items[i].value);
        }
        return QVariant(values);
    }
    if (const auto* p = editor.params<IoMMultipleLineEditParams>())
        return QVariant(p->defaultValue);
    return {};
}

void IoMPropertyTemplate::read(InStream& in)
{
    const quint16 v = in.version();
    in >> name >> type;
    Model::readRecord(in, editor);
    if (v >= AkaSince)
        readStrings(in, aka);
    if (v >= VariablesEnabledSince)
        in >> variablesEnabled;
}

void IoMPropertyTemplate::write(OutStream& out) const
{
    out << name << type;
    Model::writeRecord(out, editor);
    writeStrings(out, aka);
    out << variablesEnabled;
}

// ---- Trigger, condition and action template

void IoMTriggerConditionActionTemplate::read(InStream& in)
{
    const quint16 v = in.version();
    in >> name >> icon;
    Model::readVector(in, properties);
    if (v >= AkaSince)
        readStrings(in, aka);
    if (v >= TemplateTypeSince)
        in >> type;
}

void IoMTriggerConditionActionTemplate::write(OutStream& out) const
{
    out << name << icon;
    Model::writeVector(out, properties);
    writeStrings(out, aka);
    out << type;
}

// ---- Status variable

void IoMInstanceStatusVariable::read(InStream& in)
{
    in >> m_key >> m_label >> m_type;
}

void IoMInstanceStatusVariable::write(OutStream& out) const
{
    out << m_key << m_label << m_type;
}

// ---- Configuration

const IoMTemplateList& IoMConfiguration::templatesOf(quint32 kind) const
{
    static const IoMTemplateList empty;
    const auto it = m_templates.find(kind);
    return it == m_templates.end() ? empty : it->second;
}

void IoMConfiguration::setTemplates(quint32 kind, const IoMTemplateList& list)
{
    IoMTemplateList& stored = m_templates[kind];
    if (&stored != &list)
        stored = list;
}

void IoMConfiguration::read(InStream& in)
{
    const quint16 v = in.version();
    m_moduleProperties.clear();
    m_statusVariables.clear();
    m_triggersCanMatchAnyInstance = false;
    icon.clear();

    in >> shortName;
    Model::readVector(in, m_instanceProperties);
    if (v >= ModulePropertiesSince)
        Model::readVector(in, m_moduleProperties);
    m_templates.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 kind = 0;
        i >> kind;
        IoMTemplateList list;
        Model::readVector(i, list);
        m_templates.insert_or_assign(kind, std::move(list));
    });

    if (v < TemplateTypeSince) {
        // Older projects did not store which kind a template is, and conditions (and, before
        // variables could be switched per property, actions) always took variables.
        for (auto& [kind, list] : m_templates) {
            for (IoMTriggerConditionActionTemplate& t : list) {
                t.type = templateTypeOfKind(kind);
                for (IoMPropertyTemplate& p : t.properties) {
                    if (kind == 17 || (kind == 18 && v < VariablesEnabledSince))
                        p.variablesEnabled = true;
                }
            }
        }
        if (v < ModulePropertiesSince)
            return;
    }

    in >> m_triggersCanMatchAnyInstance;
    if (v >= StatusVariablesSince)
        Model::readVector(in, m_statusVariables);
    if (v >= IconSince)
        in >> icon;
}

void IoMConfiguration::write(OutStream& out) const
{
    out << shortName;
    Model::writeVector(out, m_instanceProperties);
    Model::writeVector(out, m_moduleProperties);
    Model::writeCounted(out, ClassCode::Map, m_templates, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeVector(o, entry.second);
    });
    out << m_triggersCanMatchAnyInstance;
    Model::writeVector(out, m_statusVariables);
    out << icon;
}
