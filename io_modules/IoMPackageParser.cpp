#include "io_modules/IoMPackageParser.h"

#include "io_modules/IoModuleApiVersions.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <set>

using namespace IoModules::JsonStreaming;

namespace {

const SoftwareVersion ApiInstanceMainSince(2, 0, 0);

// Status variable types a configuration may name.
const std::map<QString, qint8>& statusVariableTypes()
{
    static const std::map<QString, qint8> types = {{QStringLiteral("string"), 0}};
    return types;
}

} // namespace

// ---- Contributor

void IoMContributorParser::parseObject(const QJsonObject& object, IoMContributor& record, IoMErrorList& errors)
{
    const QJsonValue name = getValue(object, "name", QJsonValue::String, errors);
    if (name.isString())
        record.name = name.toString();
    const QJsonValue email = getValue(object, "email", QJsonValue::String, errors, true);
    if (email.isString())
        record.email = email.toString();
    const QJsonValue url = getValue(object, "url", QJsonValue::String, errors, true);
    if (url.isString())
        record.url = QUrl(url.toString(), QUrl::TolerantMode);
}

// ---- Status variable

void IoMInstanceStatusVariableParser::parseObject(const QJsonObject& object, IoMInstanceStatusVariable& record,
                                                  IoMErrorList& errors)
{
    static const QRegularExpression keyCharacters(QStringLiteral("^[a-zA-Z0-9]+$"));
    record = IoMInstanceStatusVariable();
    const QJsonValue key = getValue(object, "key", QJsonValue::String, errors);
    if (key.isString()) {
        const QString text = key.toString();
        record.setKey(text);
        if (text.size() > MaxKeyLength)
            addError(errors, trParser("Key length is %1. Maximum key length is %2")
                                 .arg(text.size())
                                 .arg(MaxKeyLength));
        if (!keyCharacters.match(text).hasMatch())
            addError(errors, trParser("Key can only contain characters in the set [a-zA-Z0-9]"));
    }
    const QJsonValue label = getValue(object, "label", QJsonValue::String, errors, true);
    if (label.isString()) {
        const QString text = label.toString();
        record.setLabel(text);
        if (text.size() > MaxLabelLength)
            addError(errors, trParser("Label length is %1. Maximum label length is %2")
                                 .arg(text.size())
                                 .arg(MaxLabelLength));
    } else {
        record.setLabel(record.key());
    }
    const QJsonValue type = getValue(object, "type", QJsonValue::String, errors, true);
    if (type.isString()) {
        const auto& types = statusVariableTypes();
        const auto it = types.find(type.toString());
        if (it != types.end()) {
            record.setType(it->second);
        } else {
            QStringList names;
            for (const auto& entry : types)
                names.append(entry.first);
            addError(errors, trParser("Type unsupported. Supported types are: ") + names.join(u';'));
        }
    }
}

// ---- Package

SoftwareVersion IoMPackageParser::parseVersionText(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("\\A(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch())
        return SoftwareVersion();
    for (int group = 1; group <= 3; ++group) {
        const QString part = match.captured(group);
        bool ok = true;
        if (!part.isEmpty() && (part.toUInt(&ok) > 255 || !ok))
            return SoftwareVersion();
    }
    return SoftwareVersion::fromString(text);
}

SoftwareVersion IoMPackageParser::readVersion(const QJsonObject& object, const char* key, IoMErrorList& errors)
{
    const QJsonValue value = getValue(object, key, QJsonValue::String, errors);
    if (!value.isString())
        return SoftwareVersion();
    const SoftwareVersion version = parseVersionText(value.toString());
    if (version.major() == 0 && version.minor() == 0 && version.patch() == 0) {
        addError(errors, trParser("Key \"%1\" is not a valid software version, e.g. 1.0, 0.1, 2, 2.1.4")
                             .arg(QString::fromLatin1(key)));
        return SoftwareVersion();
    }
    return version;
}

void IoMPackageParser::parseObject(const QJsonObject& object, IoMPackage& record, IoMErrorList& errors)
{
    record = IoMPackage();

    const QJsonValue uuid = getValue(object, "uuid", QJsonValue::String, errors);
    if (uuid.isString()) {
        record.uuid = QUuid::fromString(uuid.toString());
        if (record.uuid.isNull())
            addError(errors, trParser("Key \"%1\" must be a uuid in the format xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx "
                                      "where each x is a hexadecimal digit")
                                 .arg(QStringLiteral("uuid")));
    }

    record.version = readVersion(object, "version", errors);

    const QJsonValue api = object.value(QStringLiteral("ioModuleApiVersion"));
    record.ioModuleApiVersion = readVersion(object, "ioModuleApiVersion", errors);
    // An absent or mistyped key is reported by the key check alone.
    if (api.isString() && !isKnownIoModuleApiVersion(record.ioModuleApiVersion))
        errors.push_back(trParser("%1: version provided is unsupported.").arg(QStringLiteral("ioModuleApiVersion")));

    const QJsonValue controller = getValue(object, "controllerApiVersion", QJsonValue::Double, errors);
    if (controller.isDouble()) {
        if (const std::optional<quint32> number = exactUnsigned(controller.toDouble(), 0xFFFF))
            record.controllerApiVersion = quint16(*number);
        else
            addError(errors, trParser("Key \"%1\" must be a %2-bit unsigned integer")
                                 .arg(QStringLiteral("controllerApiVersion"), QStringLiteral("16")));
    }

    const QJsonValue name = getValue(object, "name", QJsonValue::String, errors);
    if (name.isString())
        record.name = name.toString();
    const QJsonValue description = getValue(object, "description", QJsonValue::String, errors, true);
    if (description.isString())
        record.description = description.toString();

    const QJsonValue author = getValue(object, "author", QJsonValue::Object, errors, false, false);
    if (author.isObject()) {
        IoMContributorParser parser;
        parser.prefix = trParser("Author: ");
        IoMErrorList messages;
        IoMContributor contributor;
        parser.parse(author.toObject(), contributor, messages);
        addErrors(errors, messages);
        record.author = contributor;
    } else if (author.isString()) {
        record.author = IoMContributor();
        record.author.name = author.toString();
    } else if (!author.isNull() && !author.isUndefined()) {
        addError(errors, trParser("Author can be a name. Otherwise, it must be an object with a name, and optionally an "
                                  "email and url"));
    }

    const QJsonValue contributors = getValue(object, "contributors", QJsonValue::Array, errors, true);
    if (contributors.isArray()) {
        std::vector<IoMContributor> list;
        const QJsonArray array = contributors.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString elementPrefix = trParser("Contributor %1: ").arg(i + 1);
            const QJsonValue element = array.at(i);
            if (!element.isObject()) {
                addError(errors, elementPrefix + trParser("This must be an object with a name, and optionally an email and url"));
                continue;
            }
            IoMContributorParser parser;
            parser.prefix = elementPrefix;
            IoMErrorList messages;
            IoMContributor contributor;
            parser.parse(element.toObject(), contributor, messages);
            addErrors(errors, messages);
            list.push_back(contributor);
        }
        record.contributors = std::move(list);
    }

    const QJsonValue config = getValue(object, "config", QJsonValue::String, errors);
    if (config.isString())
        record.config = config.toString();
    const QJsonValue category = getValue(object, "category", QJsonValue::String, errors, true);
    if (category.isString())
        record.category = category.toString();
    const QJsonValue status = getValue(object, "status", QJsonValue::String, errors, true);
    if (status.isString())
        record.status = status.toString();

    if (record.ioModuleApiVersion < ApiInstanceMainSince) {
        const QJsonValue main = getValue(object, "main", QJsonValue::String, errors);
        if (main.isString())
            record.instanceMain = main.toString();
    } else {
        const QJsonValue main = getValue(object, "instanceMain", QJsonValue::String, errors);
        if (main.isString())
            record.instanceMain = main.toString();
        const QJsonValue moduleMain = getValue(object, "moduleMain", QJsonValue::String, errors, true);
        if (moduleMain.isString())
            record.moduleMain = moduleMain.toString();
    }

    const QJsonValue sources = getValue(object, "sources", QJsonValue::Array, errors, true);
    if (sources.isArray()) {
        const QJsonArray array = sources.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            if (element.isString())
                record.sources.insert(element.toString());
            else
                addError(errors, trParser("Source %1: ").arg(i + 1) + trParser("This must be a string"));
        }
    }
}

QString ioModulesApiNamespace(const SoftwareVersion& version)
{
    return QStringLiteral("iomodulesV%1%2%3").arg(version.major()).arg(version.minor()).arg(version.patch());
}

QString controllerApiNamespace(unsigned version)
{
    return QStringLiteral("controllerV%1").arg(version);
}
