#include "io_modules/IoMJsonParserBase.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace IoModules::JsonStreaming {

QString trParser(const char* text)
{
    return QCoreApplication::translate("IoMJsonParser", text);
}

QString jsonTypeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null: return QStringLiteral("Null");
    case QJsonValue::Bool: return QStringLiteral("Bool");
    case QJsonValue::Double: return QStringLiteral("Number");
    case QJsonValue::String: return QStringLiteral("String");
    case QJsonValue::Array: return QStringLiteral("Array");
    case QJsonValue::Object: return QStringLiteral("Object");
    default: return QString();
    }
}

std::optional<qint32> exactInt32(double number)
{
    if (!std::isfinite(number) || std::trunc(number) != number || number < -2147483648.0 || number > 2147483647.0)
        return std::nullopt;
    return qint32(number);
}

std::optional<quint32> exactUnsigned(double number, quint32 maximum)
{
    if (!std::isfinite(number) || std::trunc(number) != number || number < 0.0 || number > double(maximum))
        return std::nullopt;
    return quint32(number);
}

namespace detail {

template <>
std::vector<std::pair<quint8, const char*>> TypeLookup<IoMPropertyTemplate::Type>::rows()
{
    return {{IoMPropertyTemplate::Int, "int"},
            {IoMPropertyTemplate::String, "string"},
            {IoMPropertyTemplate::Double, "double"},
            {IoMPropertyTemplate::Bool, "bool"},
            {IoMPropertyTemplate::IpAddress, "ipAddress"},
            {IoMPropertyTemplate::Serial, "serial"},
            {IoMPropertyTemplate::DigitalIn, "digitalIn"},
            {IoMPropertyTemplate::DigitalOut, "digitalOut"},
            {IoMPropertyTemplate::AnalogIn, "analogIn"},
            {IoMPropertyTemplate::UniverseKey, "universeKey"}};
}

template <>
std::vector<std::pair<quint8, const char*>> TypeLookup<IoMPropertyEditorTemplate::Type>::rows()
{
    return {{IoMPropertyEditorTemplate::Dropdown, "dropdown"},
            {IoMPropertyEditorTemplate::Spinbox, "spinbox"},
            {IoMPropertyEditorTemplate::DoubleSpinbox, "doubleSpinbox"},
            {IoMPropertyEditorTemplate::IpAddress, "ipAddress"},
            {IoMPropertyEditorTemplate::Toggle, "toggle"},
            {IoMPropertyEditorTemplate::LineEdit, "lineEdit"},
            {IoMPropertyEditorTemplate::MultiDropdown, "multidropdown"},
            {IoMPropertyEditorTemplate::MultiLineEdit, "multiLineEdit"}};
}

template <>
std::vector<std::pair<quint8, const char*>> TypeLookup<IoMTriggerConditionActionTemplate::Type>::rows()
{
    return {{IoMTriggerConditionActionTemplate::Trigger, "triggers"},
            {IoMTriggerConditionActionTemplate::Condition, "conditions"},
            {IoMTriggerConditionActionTemplate::Action, "actions"}};
}

} // namespace detail

void IoMJsonParserCommon::addError(IoMErrorList& errors, const QString& message) const
{
    errors.push_back(prefix.isNull() ? message : prefix + message);
}

void IoMJsonParserCommon::addErrors(IoMErrorList& errors, const IoMErrorList& messages) const
{
    for (const QString& message : messages)
        addError(errors, message);
}

QJsonValue IoMJsonParserCommon::getValue(const QJsonObject& object, const char* key, QJsonValue::Type expected,
                                         IoMErrorList& errors, bool optional, bool checkType) const
{
    const QString name = QString::fromLatin1(key);
    const QJsonValue value = object.value(name);
    const auto wrongType = [&] {
        addError(errors, trParser("Key \"%1\" requires a value of type %2").arg(name, jsonTypeName(expected)));
        return QJsonValue(QJsonValue::Null);
    };
    if (optional) {
        if (value.isNull() || value.isUndefined())
            return value;
        if (value.type() == expected || !checkType)
            return value;
        return wrongType();
    }
    if (value.isUndefined()) {
        addError(errors, trParser("Key \"%1\" must be specified").arg(name));
        return QJsonValue(QJsonValue::Null);
    }
    if (!value.isNull()) {
        if (value.type() == expected || !checkType)
            return value;
        return wrongType();
    }
    addError(errors, trParser("Key \"%1\" requires a value").arg(name));
    return QJsonValue(QJsonValue::Null);
}

std::optional<qint32> IoMJsonParserCommon::checkedInt32(const QJsonValue& value, const char* key,
                                                        IoMErrorList& errors) const
{
    const std::optional<qint32> number = exactInt32(value.toDouble());
    if (!number)
        addError(errors, trParser("Key \"%1\" must be a %2-bit integer").arg(QString::fromLatin1(key), QStringLiteral("32")));
    return number;
}

} // namespace IoModules::JsonStreaming
