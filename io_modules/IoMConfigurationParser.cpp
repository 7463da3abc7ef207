#include "io_modules/IoMConfigurationParser.h"

#include "io_modules/IoMPackageParser.h"
#include "io_modules/IoMTemplateParsers.h"

#include <QtCore/QJsonArray>

#include <set>

using namespace IoModules::JsonStreaming;

namespace {

const SoftwareVersion InstanceMainSince(2, 0, 0);
const SoftwareVersion StatusVariablesSince(2, 2, 0);

// Array ids of the project's triggers, conditions and actions.
constexpr quint32 TriggerArray = 16;
constexpr quint32 ConditionArray = 17;
constexpr quint32 ActionArray = 18;

} // namespace

void IoMConfigurationParser::parseObject(const QJsonObject& object, IoMConfiguration& record, IoMErrorList& errors)
{
    record = IoMConfiguration();
    const bool v2 = ioMApiAtLeast(m_apiVersion, InstanceMainSince);

    const QJsonValue shortName = getValue(object, "shortName", QJsonValue::String, errors, true);
    if (shortName.isString())
        record.shortName = shortName.toString();

    const auto readProperties = [&](const char* key, const QString& prefixFormat, bool module) {
        const QJsonValue value = getValue(object, key, QJsonValue::Array, errors, true);
        if (!value.isArray())
            return;
        auto [templates, messages] =
            parsePropertyTemplates(value.toArray(), m_apiVersion, IoMTriggerConditionActionTemplate::NotSet, prefixFormat);
        addErrors(errors, messages);
        for (const IoMPropertyTemplate& property : templates) {
            if (module)
                record.addModuleProperty(property);
            else
                record.addInstanceProperty(property);
        }
    };

    if (v2)
        readProperties("instanceProperties", trParser("Instance Property %1: "), false);
    else
        readProperties("properties", trParser("Instance Property %1: "), false);

    if (v2) {
        const QJsonValue icon = getValue(object, "icon", QJsonValue::String, errors, true);
        if (icon.isString())
            record.icon = icon.toString();
        readProperties("moduleProperties", trParser("Module Property %1: "), true);
    }

    record.setTemplates(TriggerArray, parseTemplates(object, "triggers", trParser("Trigger"), errors));
    record.setTemplates(ConditionArray, parseTemplates(object, "conditions", trParser("Condition"), errors));
    record.setTemplates(ActionArray, parseTemplates(object, "actions", trParser("Action"), errors));

    const QJsonValue anyInstance = getValue(object, "triggersCanMatchAnyInstance", QJsonValue::Bool, errors, true);
    if (anyInstance.isBool())
        record.setTriggersCanMatchAnyInstance(anyInstance.toBool());

    if (ioMApiAtLeast(m_apiVersion, StatusVariablesSince))
        parseStatusVariables(object, record, errors);
}

IoMTemplateList IoMConfigurationParser::parseTemplates(const QJsonObject& object, const char* key,
                                                       const QString& label, IoMErrorList& errors)
{
    IoMTemplateList list;
    const QJsonValue value = getValue(object, key, QJsonValue::Array, errors, true);
    if (!value.isArray())
        return list;
    const quint8 kind =
        detail::TypeLookup<IoMTriggerConditionActionTemplate::Type>::typeFromString(QString::fromLatin1(key));
    const QJsonArray array = value.toArray();
    std::set<QString> usedNames;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString elementPrefix = QStringLiteral("%1 %2: ").arg(label).arg(i + 1);
        const QJsonValue element = array.at(i);
        if (!element.isObject()) {
            addError(errors, elementPrefix + trParser("This must be an object"));
            continue;
        }
        IoMTriggerConditionActionTemplate templ;
        templ.type = kind;
        IoMTriggerConditionActionTemplateParser parser(m_apiVersion, kind);
        parser.prefix = elementPrefix;
        IoMErrorList messages;
        parser.parse(element.toObject(), templ, messages);
        addErrors(errors, messages);
        std::set<QString> names(templ.aka.begin(), templ.aka.end());
        names.insert(templ.name);
        for (const QString& name : names) {
            if (!usedNames.insert(name).second)
                addError(errors, elementPrefix + trParser("The name %1 is used by other %2 templates").arg(name, label));
        }
        list.push_back(std::move(templ));
    }
    return list;
}

void IoMConfigurationParser::parseStatusVariables(const QJsonObject& object, IoMConfiguration& record,
                                                  IoMErrorList& errors)
{
    const QJsonValue value = getValue(object, "instanceStatusVariables", QJsonValue::Array, errors, true);
    if (!value.isArray())
        return;
    const QJsonArray array = value.toArray();
    if (array.size() > MaxStatusVariables) {
        addError(errors, trParser("instanceStatusVariables has %1 entries. The maximum is %2")
                             .arg(array.size())
                             .arg(MaxStatusVariables));
        return;
    }
    std::set<QString> keys;
    std::set<QString> labels;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString elementPrefix = QStringLiteral("Instance Status Variable %1: ").arg(i + 1);
        const QJsonValue element = array.at(i);
        if (!element.isObject()) {
            addError(errors, elementPrefix + trParser("This must be an object"));
            continue;
        }
        IoMInstanceStatusVariable variable;
        IoMInstanceStatusVariableParser parser;
        parser.prefix = elementPrefix;
        IoMErrorList messages;
        parser.parse(element.toObject(), variable, messages);
        addErrors(errors, messages);
        if (!keys.insert(variable.key()).second)
            addError(errors, elementPrefix + trParser("The key %1 is used by other status variables").arg(variable.key()));
        if (!labels.insert(variable.label()).second)
            addError(errors,
                     elementPrefix + trParser("The label %1 is used by other status variables").arg(variable.label()));
        record.addInstanceStatusVariable(variable);
    }
}
