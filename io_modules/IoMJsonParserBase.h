#pragma once
// The common machinery of the JSON readers of IO module packages. Each JSON object of a package
// (package.json, the configuration, its templates and editor settings) is read by a small parser
// derived from IoMJsonParserBase<T>, T being the record it fills. Parsing never throws and never
// stops at the first problem: the record gets what could be read and every problem becomes one
// message, prefixed by the element it concerns, appended to the caller's list.

#include "io_modules/IoMConfiguration.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using IoMErrorList = std::list<QString>;

namespace IoModules::JsonStreaming {

// The name of a JSON value type in messages: "Null", "Bool", "Number", "String", "Array",
// "Object"; an empty text for any other type (an absent value).
QString jsonTypeName(QJsonValue::Type type);

// A translatable text of the package readers.
QString trParser(const char* text);

// The number as a 32-bit signed integer when it has no fraction and fits, else nothing.
std::optional<qint32> exactInt32(double number);
// The same within 0 .. maximum.
std::optional<quint32> exactUnsigned(double number, quint32 maximum);

namespace detail {

// A two-way keyword table of one of the one-byte template enumerations: built once, read-only
// afterwards. Unknown keywords answer 255, unknown values an empty text.
template <class E>
class TypeLookup {
public:
    static constexpr quint8 Unknown = 255;

    static const TypeLookup& get()
    {
        static const TypeLookup table(rows());
        return table;
    }
    static quint8 typeFromString(const QString& keyword)
    {
        const auto& byName = get().m_byName;
        const auto it = byName.find(keyword);
        return it == byName.end() ? Unknown : it->second;
    }
    static QString toString(quint8 value)
    {
        const auto& byValue = get().m_byValue;
        const auto it = byValue.find(value);
        return it == byValue.end() ? QString() : it->second;
    }
    // Every keyword, in ascending value order.
    static QStringList allStrings()
    {
        QStringList all;
        for (const auto& [value, keyword] : get().m_byValue)
            all.append(keyword);
        return all;
    }

private:
    // Specialised for each enumeration that has a table.
    static std::vector<std::pair<quint8, const char*>> rows();

    explicit TypeLookup(const std::vector<std::pair<quint8, const char*>>& list)
    {
        for (const auto& [value, keyword] : list) {
            m_byName.emplace(QString::fromLatin1(keyword), value);
            m_byValue.emplace(value, QString::fromLatin1(keyword));
        }
    }

    std::map<QString, quint8> m_byName;
    std::map<quint8, QString> m_byValue;
};

// The tables of the property value types, the editor types and the template kinds.
template <>
std::vector<std::pair<quint8, const char*>> TypeLookup<IoMPropertyTemplate::Type>::rows();
template <>
std::vector<std::pair<quint8, const char*>> TypeLookup<IoMPropertyEditorTemplate::Type>::rows();
template <>
std::vector<std::pair<quint8, const char*>> TypeLookup<IoMTriggerConditionActionTemplate::Type>::rows();

} // namespace detail

// The state and helpers every parser shares, independent of the record type.
class IoMJsonParserCommon {
public:
    // Null by default: messages carry no prefix of their own.
    QString prefix;

    // Appends the prefix (when set) followed by the message.
    void addError(IoMErrorList& errors, const QString& message) const;
    // Passes every message of another list, in order, through addError.
    void addErrors(IoMErrorList& errors, const IoMErrorList& messages) const;

    // Fetches a key and reports an absent, null or mistyped value; on any problem the answer is
    // Null, so the caller's own type test fails and its field keeps its default. An optional key
    // that is null or absent is returned as it is, without a message.
    QJsonValue getValue(const QJsonObject& object, const char* key, QJsonValue::Type expected, IoMErrorList& errors,
                        bool optional = false, bool checkType = true) const;

    // The 32-bit integer check of the editor settings: the integer, or nothing with the message
    // "Key \"key\" must be a 32-bit integer".
    std::optional<qint32> checkedInt32(const QJsonValue& value, const char* key, IoMErrorList& errors) const;

protected:
    IoMJsonParserCommon() = default;
    ~IoMJsonParserCommon() = default;
    IoMJsonParserCommon(const IoMJsonParserCommon&) = default;
    IoMJsonParserCommon& operator=(const IoMJsonParserCommon&) = default;
};

} // namespace IoModules::JsonStreaming

template <class T>
class IoMJsonParserBase : public IoModules::JsonStreaming::IoMJsonParserCommon {
public:
    using Record = T;

    virtual ~IoMJsonParserBase() = default;

    // An empty object gives "JSON document is empty" and leaves the record untouched.
    void parse(const QJsonObject& object, T& record, IoMErrorList& errors)
    {
        if (object.isEmpty()) {
            addError(errors, IoModules::JsonStreaming::trParser("JSON document is empty"));
            return;
        }
        parseObject(object, record, errors);
    }

    virtual void parseObject(const QJsonObject& object, T& record, IoMErrorList& errors) = 0;
};

// Parses the bytes as a JSON document and, when they are valid JSON, runs the parser on its top
// object (an array at the top level reads as an empty object). A syntax error leaves the record
// and the list alone; the caller turns parseError into its message.
template <class Parser>
void parseJsonDocument(Parser& parser, const QByteArray& bytes, typename Parser::Record& record, IoMErrorList& errors,
                       QJsonParseError& parseError)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        parser.parse(document.object(), record, errors);
}

// Whether the version reaches a release threshold: a pre-release of the threshold ranks below it.
inline bool ioMApiAtLeast(const SoftwareVersion& version, const SoftwareVersion& threshold)
{
    return version >= threshold;
}
