#include "io_modules/IoMEditorParamsParsers.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <limits>
#include <map>
#include <set>

using namespace IoModules::JsonStreaming;

namespace {

const SoftwareVersion SpecialValueTextSince(2, 1, 0);
const SoftwareVersion SpinboxBaseSince(2, 4, 0);

// The JSON type an item value must have for the property's value type.
QJsonValue::Type expectedItemType(quint8 valueType)
{
    switch (valueType) {
    case IoMPropertyTemplate::Int:
    case IoMPropertyTemplate::Double: return QJsonValue::Double;
    case IoMPropertyTemplate::Bool: return QJsonValue::Bool;
    case IoMPropertyTemplate::String:
    case IoMPropertyTemplate::IpAddress:
    default: return QJsonValue::String;
    }
}

// A validator pattern checked and compiled for whole-text matching. Packages repeat their
// validators, and compiling a pattern is far dearer than matching it, so the last patterns stay
// compiled.
struct CompiledValidator {
    QString error; // empty when the pattern is valid
    QRegularExpression wholeText;
};

const CompiledValidator& compiledValidator(const QString& pattern)
{
    thread_local std::map<QString, CompiledValidator> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end()) {
        if (compiled.size() >= 64)
            compiled.clear();
        const QRegularExpression expression(pattern);
        CompiledValidator entry;
        if (!expression.isValid())
            entry.error = expression.errorString();
        else
            entry.wholeText = QRegularExpression(QRegularExpression::anchoredPattern(pattern));
        it = compiled.emplace(pattern, std::move(entry)).first;
    }
    return it->second;
}

} // namespace

QString ioMCheckedIpAddress(const IoMJsonParserCommon& parser, const QString& text, const char* key,
                            IoMErrorList& errors)
{
    static const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)");
    static const QRegularExpression pattern(QStringLiteral("^") + octet + QStringLiteral("\\.") + octet
                                            + QStringLiteral("\\.") + octet + QStringLiteral("\\.") + octet
                                            + QStringLiteral("$"));
    if (pattern.match(text).hasMatch())
        return text;
    parser.addError(errors, trParser("Key \"%1\" is not a valid IP address").arg(QString::fromLatin1(key)));
    return QString();
}

// ---- Dropdown items

template <class T>
void IoMDropdownParamsParserBase<T>::parseItems(const QJsonObject& object, std::vector<IoMDropdownItem>& items,
                                                IoMErrorList& errors)
{
    const QJsonValue value = this->getValue(object, "items", QJsonValue::Array, errors);
    if (!value.isArray())
        return;
    const QJsonArray array = value.toArray();
    m_itemCount = qint32(std::min<qsizetype>(array.size(), std::numeric_limits<qint32>::max()));
    const QJsonValue::Type expected = expectedItemType(m_valueType);
    const QString savedPrefix = this->prefix;
    std::set<QString> texts;
    for (qsizetype i = 0; i < array.size(); ++i) {
        this->prefix = savedPrefix + trParser("Item %1: ").arg(i + 1);
        const QJsonValue element = array.at(i);
        if (!element.isObject()) {
            this->addError(errors, trParser("This must be an object with a \"text\" key, and a value matching the type "
                                            "specified by the property"));
            this->prefix = savedPrefix;
            continue;
        }
        const QJsonObject item = element.toObject();
        const QJsonValue text = this->getValue(item, "text", QJsonValue::String, errors);
        const QString itemText = text.isString() ? text.toString() : QString();
        if (!texts.insert(itemText).second)
            this->addError(errors, trParser("This item name is already used"));

        const bool textExpected = expected == QJsonValue::String;
        QJsonValue itemValue = this->getValue(item, "value", expected, errors, textExpected, false);
        // A text item without a value stands for its own text (an IP address item for the
        // address its text gives), rather than being refused with a type message that cannot
        // name what was found.
        if (textExpected && (itemValue.isUndefined() || itemValue.isNull()))
            itemValue = QJsonValue(itemText);
        if (itemValue.type() != expected) {
            this->addError(errors, trParser("Value is of type %1; %2 expected")
                                       .arg(jsonTypeName(itemValue.type()), jsonTypeName(expected)));
            this->prefix = savedPrefix;
            continue;
        }
        QVariant converted;
        if (m_valueType == IoMPropertyTemplate::Int) {
            if (const std::optional<qint32> number = this->checkedInt32(itemValue, "value", errors))
                converted = QVariant(*number);
        } else if (m_valueType == IoMPropertyTemplate::IpAddress) {
            converted = QVariant(ioMCheckedIpAddress(*this, itemValue.toString(), "value", errors));
        } else {
            converted = itemValue.toVariant();
        }
        if (text.isString())
            items.push_back({itemText, converted});
        this->prefix = savedPrefix;
    }
    this->prefix = savedPrefix;
}

template class IoMDropdownParamsParserBase<IoMDropdownParams>;
template class IoMDropdownParamsParserBase<IoMMultipleDropdownParams>;

void IoMDropdownParamsParser::parseObject(const QJsonObject& object, IoMDropdownParams& record, IoMErrorList& errors)
{
    parseItems(object, record.items, errors);
    const QJsonValue value = getValue(object, "default", QJsonValue::Double, errors, true);
    if (!value.isDouble())
        return;
    const std::optional<qint32> number = checkedInt32(value, "default", errors);
    if (!number)
        return;
    if (*number < 1 || *number > m_itemCount)
        addError(errors, trParser("The default must be no less than 1 and no greater than the number of items"));
    else
        record.defaultIndex = *number - 1;
}

void IoMMultipleDropdownParamsParser::parseObject(const QJsonObject& object, IoMMultipleDropdownParams& record,
                                                  IoMErrorList& errors)
{
    parseItems(object, record.items, errors);
    const QJsonValue value = getValue(object, "default", QJsonValue::Array, errors, true);
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.size() > m_itemCount)
            addError(errors, trParser("Number of defaults must be no greater than the number of items"));
        if (quint32(m_itemCount) > IoMPropertyEditorTemplate::MaxDefaultBits) {
            // A longer preselection could be stored but never read back with the project.
            addError(errors, trParser("Defaults can be given for at most %1 items")
                                 .arg(IoMPropertyEditorTemplate::MaxDefaultBits));
        } else {
            record.defaultBits.resize(size_t(m_itemCount), false);
            for (const QJsonValue& entry : array) {
                const QJsonValue number = entry.isDouble() ? entry : QJsonValue(0);
                const std::optional<qint32> n = checkedInt32(number, "default", errors);
                if (!n)
                    break;
                if (*n < 1 || *n > m_itemCount) {
                    addError(errors, trParser("Defaults must be no less than 1 and no greater than the number of items"));
                    break;
                }
                record.defaultBits.set(size_t(*n - 1));
            }
        }
    }
    const QJsonValue placeholder = getValue(object, "placeholder", QJsonValue::String, errors, true);
    record.placeholder = placeholder.isString() ? placeholder.toString() : QString();
    const QJsonValue allowAny = getValue(object, "allow_any", QJsonValue::Bool, errors, true);
    record.allowAny = allowAny.isBool() && allowAny.toBool();
}

// ---- Spin boxes

void IoMSpinboxParamsParser::parseObject(const QJsonObject& object, IoMSpinboxParams& record, IoMErrorList& errors)
{
    const auto readInt = [&](const char* key, qint32& field) {
        const QJsonValue value = getValue(object, key, QJsonValue::Double, errors, true);
        if (value.isDouble()) {
            if (const std::optional<qint32> number = checkedInt32(value, key, errors))
                field = *number;
        }
    };
    const auto readText = [&](const char* key, QString& field) {
        const QJsonValue value = getValue(object, key, QJsonValue::String, errors, true);
        if (value.isString())
            field = value.toString();
    };
    readInt("min", record.min);
    readInt("max", record.max);
    readInt("step", record.step);
    readText("suffix", record.suffix);
    readInt("default", record.defaultValue);
    if (ioMApiAtLeast(m_apiVersion, SpecialValueTextSince))
        readText("specialValueText", record.specialValueText);
    if (ioMApiAtLeast(m_apiVersion, SpinboxBaseSince)) {
        const QJsonValue value = getValue(object, "base", QJsonValue::Double, errors, true);
        if (value.isDouble())
            record.base = quint8(value.toInt(0) & 0xFF);
    }
}

void IoMDoubleSpinboxParamsParser::parseObject(const QJsonObject& object, IoMDoubleSpinboxParams& record,
                                               IoMErrorList& errors)
{
    const auto readDouble = [&](const char* key, double& field) {
        const QJsonValue value = getValue(object, key, QJsonValue::Double, errors, true);
        if (value.isDouble())
            field = value.toDouble();
    };
    const auto readText = [&](const char* key, QString& field) {
        const QJsonValue value = getValue(object, key, QJsonValue::String, errors, true);
        if (value.isString())
            field = value.toString();
    };
    readDouble("min", record.min);
    readDouble("max", record.max);
    readDouble("step", record.step);
    readText("suffix", record.suffix);
    const QJsonValue decimals = getValue(object, "decimals", QJsonValue::Double, errors, true);
    if (decimals.isDouble()) {
        if (const std::optional<qint32> number = checkedInt32(decimals, "decimals", errors))
            record.decimals = *number;
    }
    readDouble("default", record.defaultValue);
    if (ioMApiAtLeast(m_apiVersion, SpecialValueTextSince))
        readText("specialValueText", record.specialValueText);
}

// ---- IP address and toggle

void IoMIpAddressParamsParser::parseObject(const QJsonObject& object, IoMIpAddressParams& record, IoMErrorList& errors)
{
    const QJsonValue value = getValue(object, "default", QJsonValue::String, errors, true);
    if (value.isString())
        record.defaultValue = ioMCheckedIpAddress(*this, value.toString(), "default", errors);
}

void IoMToggleParamsParser::parseObject(const QJsonObject& object, IoMToggleParams& record, IoMErrorList& errors)
{
    const QJsonValue value = getValue(object, "default", QJsonValue::Bool, errors, true);
    if (value.isBool())
        record.defaultValue = value.toBool();
}

// ---- Line edits

template <class T>
void IoMLineEditParamsParserBase<T>::parseLineEdit(const QJsonObject& object, T& record, IoMErrorList& errors)
{
    const QJsonValue placeholder = this->getValue(object, "placeholder", QJsonValue::String, errors, true);
    if (placeholder.isString())
        record.placeholder = placeholder.toString();
    const QJsonValue validator = this->getValue(object, "validator", QJsonValue::String, errors, true);
    if (validator.isString()) {
        const QString& error = compiledValidator(validator.toString()).error;
        if (!error.isEmpty())
            this->addError(errors, trParser("Value for key \"%1\" is not a valid regex: %2")
                                       .arg(QStringLiteral("validator"), error));
        else
            record.validator = validator.toString();
    }
    const QJsonValue defaultValue = this->getValue(object, "default", QJsonValue::String, errors, true);
    if (defaultValue.isString()) {
        const QString text = defaultValue.toString();
        // Acceptable to a validator on the pattern means the whole text matches it.
        if (record.validator.isEmpty() || compiledValidator(record.validator).wholeText.match(text).hasMatch())
            record.defaultValue = text;
        else
            this->addError(errors, trParser("The default value does not pass the validator"));
    }
}

template class IoMLineEditParamsParserBase<IoMLineEditParams>;
template class IoMLineEditParamsParserBase<IoMMultipleLineEditParams>;

void IoMLineEditParamsParser::parseObject(const QJsonObject& object, IoMLineEditParams& record, IoMErrorList& errors)
{
    parseLineEdit(object, record, errors);
}

void IoMMultipleLineEditParamsParser::parseObject(const QJsonObject& object, IoMMultipleLineEditParams& record,
                                                  IoMErrorList& errors)
{
    parseLineEdit(object, record, errors);
    const QJsonValue value = getValue(object, "linesBeforeScrollBar", QJsonValue::Double, errors, true);
    if (!value.isDouble())
        return;
    if (const std::optional<quint32> number = exactUnsigned(value.toDouble(), 255))
        record.linesBeforeScrollBar = quint8(*number);
    else
        addError(errors, trParser("Key \"%1\" must be a %2-bit unsigned integer")
                             .arg(QStringLiteral("linesBeforeScrollBar"), QStringLiteral("8")));
}
