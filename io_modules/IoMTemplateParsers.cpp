#include "io_modules/IoMTemplateParsers.h"

#include "io_modules/IoMEditorParamsParsers.h"

#include <QtCore/QJsonArray>

#include <set>

using namespace IoModules::JsonStreaming;

namespace {

const SoftwareVersion MultiLineEditSince(2, 8, 1);
const SoftwareVersion UniverseKeySince(2, 7, 0);
constexpr quint8 FirstResourceType = 100;

// Runs a settings parser without a prefix of its own and forwards its messages.
template <class Parser, class Params>
void parseParams(const IoMJsonParserCommon& outer, Parser parser, const QJsonObject& object, Params* params,
                 IoMErrorList& errors)
{
    if (!params)
        return;
    IoMErrorList messages;
    parser.parse(object, *params, messages);
    outer.addErrors(errors, messages);
}

// The names a template or property is known by, in ascending code-unit order without repeats.
std::set<QString> allNames(const QString& name, const QStringList& aka)
{
    std::set<QString> names(aka.begin(), aka.end());
    names.insert(name);
    return names;
}

} // namespace

void parseIoMAliases(const IoMJsonParserCommon& parser, const QJsonObject& object, const QString& name,
                     QStringList& aka, IoMErrorList& errors)
{
    const QJsonValue value = parser.getValue(object, "aka", QJsonValue::Array, errors, true);
    if (!value.isArray())
        return;
    const QJsonArray array = value.toArray();
    std::set<QString> accepted;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString elementPrefix = parser.prefix + trParser("aka %1: ").arg(i + 1);
        const QJsonValue alias = array.at(i);
        if (!alias.isString()) {
            errors.push_back(elementPrefix + trParser("This must be a string"));
            continue;
        }
        const QString text = alias.toString();
        if (text == name)
            errors.push_back(elementPrefix + trParser("This cannot be the same as the name"));
        else if (!accepted.insert(text).second)
            errors.push_back(elementPrefix + trParser("This alias is already used"));
        else
            aka.append(text);
    }
}

// ---- Editor template

void IoMPropertyEditorTemplateParser::parseObject(const QJsonObject& object, IoMPropertyEditorTemplate& record,
                                                  IoMErrorList& errors)
{
    using Lookup = detail::TypeLookup<IoMPropertyEditorTemplate::Type>;
    record.setType(IoMPropertyEditorTemplate::None);
    const QJsonValue type = getValue(object, "type", QJsonValue::String, errors);
    if (!type.isString())
        return;
    const quint8 editorType = Lookup::typeFromString(type.toString());
    record.setType(editorType);
    switch (editorType) {
    case IoMPropertyEditorTemplate::Dropdown:
        parseParams(*this, IoMDropdownParamsParser(valueType), object, record.params<IoMDropdownParams>(), errors);
        break;
    case IoMPropertyEditorTemplate::MultiDropdown:
        parseParams(*this, IoMMultipleDropdownParamsParser(valueType), object,
                    record.params<IoMMultipleDropdownParams>(), errors);
        break;
    case IoMPropertyEditorTemplate::Spinbox:
        parseParams(*this, IoMSpinboxParamsParser(m_apiVersion), object, record.params<IoMSpinboxParams>(), errors);
        break;
    case IoMPropertyEditorTemplate::DoubleSpinbox:
        parseParams(*this, IoMDoubleSpinboxParamsParser(m_apiVersion), object,
                    record.params<IoMDoubleSpinboxParams>(), errors);
        break;
    case IoMPropertyEditorTemplate::IpAddress:
        parseParams(*this, IoMIpAddressParamsParser(), object, record.params<IoMIpAddressParams>(), errors);
        break;
    case IoMPropertyEditorTemplate::Toggle:
        parseParams(*this, IoMToggleParamsParser(), object, record.params<IoMToggleParams>(), errors);
        break;
    case IoMPropertyEditorTemplate::LineEdit:
        parseParams(*this, IoMLineEditParamsParser(), object, record.params<IoMLineEditParams>(), errors);
        break;
    case IoMPropertyEditorTemplate::MultiLineEdit:
        if (!ioMApiAtLeast(m_apiVersion, MultiLineEditSince)) {
            addError(errors, trParser("Multiple line edit requires API version 2.8.1 or newer"));
            break;
        }
        parseParams(*this, IoMMultipleLineEditParamsParser(), object, record.params<IoMMultipleLineEditParams>(),
                    errors);
        break;
    default:
        addError(errors, trParser("type must be one of: %1").arg(Lookup::allStrings().join(QStringLiteral(", "))));
        break;
    }
}

// ---- Property template

void IoMPropertyTemplateParser::parseObject(const QJsonObject& object, IoMPropertyTemplate& record,
                                            IoMErrorList& errors)
{
    using Lookup = detail::TypeLookup<IoMPropertyTemplate::Type>;
    record = IoMPropertyTemplate();
    record.variablesEnabled = false;
    record.editor.setType(IoMPropertyEditorTemplate::None);

    const QJsonValue name = getValue(object, "name", QJsonValue::String, errors);
    if (name.isString())
        record.name = name.toString();
    parseIoMAliases(*this, object, record.name, record.aka, errors);

    const QJsonValue type = getValue(object, "type", QJsonValue::String, errors);
    if (type.isString()) {
        record.type = Lookup::typeFromString(type.toString());
        if (record.type == Lookup::Unknown)
            addError(errors, trParser("type must be one of: %1").arg(Lookup::allStrings().join(QStringLiteral(", "))));
        else if (record.type == IoMPropertyTemplate::UniverseKey && !ioMApiAtLeast(m_apiVersion, UniverseKeySince))
            addError(errors, trParser("UniverseKey requires API version 2.7 or newer"));
    }

    const bool plainType = record.type < FirstResourceType;
    const bool resourceType = record.type >= FirstResourceType && record.type != IoMPropertyTemplate::NotSet;
    if (record.type != IoMPropertyTemplate::NotSet) {
        const QJsonValue editor = getValue(object, "editor", QJsonValue::Object, errors, !plainType);
        if (editor.isObject()) {
            if (plainType) {
                IoMPropertyEditorTemplateParser parser(m_apiVersion);
                parser.valueType = record.type;
                parser.prefix = trParser("Editor: ");
                IoMPropertyEditorTemplate editorTemplate;
                IoMErrorList messages;
                parser.parse(editor.toObject(), editorTemplate, messages);
                record.editor = editorTemplate;
                addErrors(errors, messages);
            } else if (resourceType) {
                addError(errors, trParser("Editor must not be specified for a resource type"));
            }
        }
    }

    if (m_kind == IoMTriggerConditionActionTemplate::Condition || m_kind == IoMTriggerConditionActionTemplate::Action) {
        const QJsonValue enabled = getValue(object, "variablesEnabled", QJsonValue::Bool, errors, true);
        record.variablesEnabled = enabled.isBool() ? enabled.toBool() : true;
    }
}

std::pair<std::vector<IoMPropertyTemplate>, IoMErrorList> parsePropertyTemplates(const QJsonArray& array,
                                                                                 const SoftwareVersion& apiVersion,
                                                                                 quint8 kind,
                                                                                 const QString& prefixFormat)
{
    std::vector<IoMPropertyTemplate> templates;
    IoMErrorList messages;
    std::set<QString> usedNames;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString elementPrefix = QString(prefixFormat).arg(i + 1);
        const QJsonValue element = array.at(i);
        if (!element.isObject()) {
            messages.push_back(elementPrefix + trParser("This must be an object with a name, a type, and an editor object"));
            continue;
        }
        IoMPropertyTemplate& property = templates.emplace_back();
        IoMPropertyTemplateParser parser(apiVersion, kind);
        parser.prefix = elementPrefix;
        parser.parse(element.toObject(), property, messages);
        for (const QString& name : allNames(property.name, property.aka)) {
            if (!usedNames.insert(name).second)
                messages.push_back(elementPrefix + trParser("The name %1 is already used by another property").arg(name));
        }
    }
    return {std::move(templates), std::move(messages)};
}

// ---- Trigger, condition and action templates

void IoMTriggerConditionActionTemplateParser::parseObject(const QJsonObject& object,
                                                          IoMTriggerConditionActionTemplate& record,
                                                          IoMErrorList& errors)
{
    record = IoMTriggerConditionActionTemplate();
    record.type = m_kind;
    const QJsonValue name = getValue(object, "name", QJsonValue::String, errors);
    if (name.isString())
        record.name = name.toString();
    parseIoMAliases(*this, object, record.name, record.aka, errors);
    const QJsonValue icon = getValue(object, "icon", QJsonValue::String, errors, true);
    if (icon.isString())
        record.icon = icon.toString();

    const QJsonValue properties = getValue(object, "properties", QJsonValue::Array, errors, true);
    if (properties.isArray()) {
        auto [templates, messages] =
            parsePropertyTemplates(properties.toArray(), m_apiVersion, m_kind, trParser("Property %1: "));
        addErrors(errors, messages);
        for (IoMPropertyTemplate& property : templates)
            record.properties.push_back(std::move(property));
    }

    if (m_kind == IoMTriggerConditionActionTemplate::Trigger) {
        const QJsonValue rateLimit = getValue(object, "rate-limit", QJsonValue::Bool, errors, true);
        record.rateLimit = rateLimit.isBool() && rateLimit.toBool();
    }
}
