// The JSON readers of IO module packages: key rules, keyword tables, package.json, editor
// settings, property and template declarations and whole configurations, with the messages a
// module author sees.

#include "io_modules/IoMConfigurationParser.h"
#include "io_modules/IoMEditorParamsParsers.h"
#include "io_modules/IoMPackageParser.h"
#include "io_modules/IoMTemplateParsers.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using namespace IoModules::JsonStreaming;

namespace {

QJsonObject json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

QStringList list(const IoMErrorList& errors)
{
    return QStringList(errors.begin(), errors.end());
}

// A plain parser that reads one key through getValue.
struct KeyProbe : IoMJsonParserBase<QJsonValue> {
    const char* key = "name";
    QJsonValue::Type expected = QJsonValue::String;
    bool optional = false;
    void parseObject(const QJsonObject& object, QJsonValue& record, IoMErrorList& errors) override
    {
        record = getValue(object, key, expected, errors, optional);
    }
};

const SoftwareVersion V1(1, 0, 0);
const SoftwareVersion V2(2, 0, 0);
const SoftwareVersion V281(2, 8, 1);

// ---- Framework

TEST(IoMJsonParser, GetValueReportsAbsentNullAndMistypedKeys)
{
    struct Case {
        const char* object;
        QJsonValue::Type expected;
        bool optional;
        const char* prefix;
        QStringList messages;
        bool nullResult;
    };
    const Case cases[] = {
        {R"({"x": 1})", QJsonValue::String, false, nullptr, {"Key \"name\" must be specified"}, true},
        {R"({"name": null})", QJsonValue::String, false, nullptr, {"Key \"name\" requires a value"}, true},
        {R"({"name": 5})", QJsonValue::String, false, nullptr, {"Key \"name\" requires a value of type String"}, true},
        {R"({"name": "x"})", QJsonValue::Double, false, nullptr, {"Key \"name\" requires a value of type Number"}, true},
        {R"({"name": null})", QJsonValue::String, true, nullptr, {}, true},
        {R"({"x": 1})", QJsonValue::String, true, nullptr, {}, false},
        {R"({"name": [1]})", QJsonValue::Bool, true, nullptr, {"Key \"name\" requires a value of type Bool"}, true},
        {R"({"name": "a"})", QJsonValue::String, false, nullptr, {}, false},
        {R"({"x": 1})", QJsonValue::String, false, "Contributor 2: ", {"Contributor 2: Key \"name\" must be specified"}, true},
    };
    for (const Case& c : cases) {
        KeyProbe probe;
        probe.expected = c.expected;
        probe.optional = c.optional;
        if (c.prefix)
            probe.prefix = QString::fromLatin1(c.prefix);
        IoMErrorList errors;
        QJsonValue result;
        probe.parse(json(c.object), result, errors);
        EXPECT_EQ(list(errors), c.messages) << c.object;
        EXPECT_EQ(result.isNull(), c.nullResult) << c.object;
    }
}

TEST(IoMJsonParser, AnEmptyObjectIsReportedOnceAndLeavesTheRecord)
{
    IoMContributorParser parser;
    parser.prefix = QStringLiteral("Author: ");
    IoMContributor record;
    record.name = QStringLiteral("kept");
    IoMErrorList errors{QStringLiteral("earlier")};
    parser.parse(QJsonObject(), record, errors);
    EXPECT_EQ(list(errors), (QStringList{"earlier", "Author: JSON document is empty"}));
    EXPECT_EQ(record.name, QStringLiteral("kept"));

    // A top-level array reads as an empty object.
    IoMPackageParser packageParser;
    IoMPackage package;
    IoMErrorList packageErrors;
    QJsonParseError parseError;
    parseJsonDocument(packageParser, "[1, 2]", package, packageErrors, parseError);
    EXPECT_EQ(list(packageErrors), QStringList{"JSON document is empty"});
    EXPECT_EQ(jsonTypeName(QJsonValue::Undefined), QString());
}

TEST(IoMJsonParser, KeywordTablesWorkBothWays)
{
    using PropertyTypes = detail::TypeLookup<IoMPropertyTemplate::Type>;
    using EditorTypes = detail::TypeLookup<IoMPropertyEditorTemplate::Type>;
    using Kinds = detail::TypeLookup<IoMTriggerConditionActionTemplate::Type>;
    EXPECT_EQ(PropertyTypes::typeFromString(QStringLiteral("Int")), 255);
    EXPECT_EQ(PropertyTypes::typeFromString(QString()), 255);
    EXPECT_EQ(PropertyTypes::typeFromString(QStringLiteral("universeKey")), 104);
    EXPECT_EQ(PropertyTypes::toString(5), QString());
    EXPECT_EQ(PropertyTypes::toString(101), QStringLiteral("digitalIn"));
    EXPECT_EQ(PropertyTypes::allStrings().join(u','),
              QStringLiteral("int,string,double,bool,ipAddress,serial,digitalIn,digitalOut,analogIn,universeKey"));
    EXPECT_EQ(EditorTypes::allStrings().join(u','),
              QStringLiteral("dropdown,spinbox,doubleSpinbox,ipAddress,toggle,lineEdit,multidropdown,multiLineEdit"));
    EXPECT_EQ(EditorTypes::typeFromString(QStringLiteral("multiLineEdit")), 12);
    EXPECT_EQ(Kinds::typeFromString(QStringLiteral("actions")), 2);
    EXPECT_EQ(Kinds::toString(1), QStringLiteral("conditions"));
}

// ---- package.json

QJsonObject packageObject(const QString& api, const char* scriptKeys)
{
    QJsonObject object = json(R"({"uuid": "{6f1c2a4e-1b2d-4c5e-8f90-123456789abc}", "version": "1.2",
        "controllerApiVersion": 12, "name": "Relay", "author": "Ann", "config": "config.json"})");
    object.insert(QStringLiteral("ioModuleApiVersion"), api);
    const QJsonObject scripts = json(scriptKeys);
    for (auto it = scripts.begin(); it != scripts.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

TEST(IoMPackageParser, TheApiVersionChoosesTheScriptKeys)
{
    const char* both = R"({"main": "old.lua", "instanceMain": "instance.lua", "moduleMain": "module.lua"})";
    struct Case {
        const char* api;
        const char* instanceMain;
        const char* moduleMain;
        QStringList messages;
    };
    const Case cases[] = {
        {"1.0", "old.lua", "", {}},
        {"2.0", "instance.lua", "module.lua", {}},
        {"2.0.0", "instance.lua", "module.lua", {}},
        {"2.8.1", "instance.lua", "module.lua", {}},
        // A pre-release of 2.0 is below 2.0, and no supported version.
        {"2.0 RC1", "old.lua", "", {"ioModuleApiVersion: version provided is unsupported."}},
        {"2.9", "instance.lua", "module.lua", {"ioModuleApiVersion: version provided is unsupported."}},
        {"2", "old.lua", "",
         {"package.json: Key \"ioModuleApiVersion\" is not a valid software version, e.g. 1.0, 0.1, 2, 2.1.4",
          "ioModuleApiVersion: version provided is unsupported."}},
        // 264 does not wrap to 8: the text is no version at all.
        {"2.264", "old.lua", "",
         {"package.json: Key \"ioModuleApiVersion\" is not a valid software version, e.g. 1.0, 0.1, 2, 2.1.4",
          "ioModuleApiVersion: version provided is unsupported."}},
    };
    for (const Case& c : cases) {
        IoMPackageParser parser;
        parser.prefix = QStringLiteral("package.json: ");
        IoMPackage package;
        IoMErrorList errors;
        parser.parse(packageObject(QString::fromLatin1(c.api), both), package, errors);
        EXPECT_EQ(list(errors), c.messages) << c.api;
        EXPECT_EQ(package.instanceMain, QString::fromLatin1(c.instanceMain)) << c.api;
        EXPECT_EQ(package.moduleMain, QString::fromLatin1(c.moduleMain)) << c.api;
    }
    // A version with a number above 255 is refused wherever it is read.
    EXPECT_EQ(IoMPackageParser::parseVersionText(QStringLiteral("2.264")), SoftwareVersion());
    EXPECT_EQ(IoMPackageParser::parseVersionText(QStringLiteral("256.8")), SoftwareVersion());
    EXPECT_EQ(IoMPackageParser::parseVersionText(QStringLiteral("2.8.1")), SoftwareVersion(2, 8, 1));
    EXPECT_EQ(IoMPackageParser::parseVersionText(QStringLiteral("2.0 RC1")), SoftwareVersion(2, 0, 0, 0x41));
}

TEST(IoMPackageParser, KeysAreCheckedOneByOne)
{
    struct Case {
        const char* key;
        QJsonValue value;
        QStringList messages;
    };
    const QString notVersion = QStringLiteral("Key \"version\" is not a valid software version, e.g. 1.0, 0.1, 2, 2.1.4");
    const QString not16 = QStringLiteral("Key \"controllerApiVersion\" must be a 16-bit unsigned integer");
    const Case cases[] = {
        {"version", QStringLiteral("0.0"), {notVersion}},
        {"version", QStringLiteral("0.1"), {}},
        {"controllerApiVersion", 3.5, {not16}},
        {"controllerApiVersion", -1, {not16}},
        {"controllerApiVersion", 65536, {not16}},
        {"controllerApiVersion", QStringLiteral("3"), {"Key \"controllerApiVersion\" requires a value of type Number"}},
        {"controllerApiVersion", 65535, {}},
        {"uuid", QStringLiteral("not-a-uuid"),
         {"Key \"uuid\" must be a uuid in the format xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx where each x is a hexadecimal digit"}},
        {"uuid", QStringLiteral("6f1c2a4e-1b2d-4c5e-8f90-123456789abc"), {}},
        {"author", 5, {"Author can be a name. Otherwise, it must be an object with a name, and optionally an email and url"}},
        {"author", QJsonObject{{"email", "a@b.c"}}, {"Author: Key \"name\" must be specified"}},
        {"author", QJsonValue(QJsonValue::Null), {"Key \"author\" requires a value"}},
        {"contributors", QJsonArray{QJsonObject(), 7},
         {"Contributor 1: JSON document is empty",
          "Contributor 2: This must be an object with a name, and optionally an email and url"}},
        {"sources", QJsonArray{"a.lua", 1, "a.lua", 2}, {"Source 2: This must be a string", "Source 4: This must be a string"}},
        {"config", QJsonValue(QJsonValue::Undefined), {"Key \"config\" must be specified"}},
    };
    for (const Case& c : cases) {
        QJsonObject object = packageObject(QStringLiteral("2.0"), R"({"instanceMain": "i.lua"})");
        if (c.value.isUndefined())
            object.remove(QString::fromLatin1(c.key));
        else
            object.insert(QString::fromLatin1(c.key), c.value);
        IoMPackageParser parser;
        IoMPackage package;
        IoMErrorList errors;
        parser.parse(object, package, errors);
        EXPECT_EQ(list(errors), c.messages) << c.key;
    }

    IoMPackageParser parser;
    IoMPackage package;
    IoMErrorList errors;
    QJsonObject object = packageObject(QStringLiteral("2.0"), R"({"instanceMain": "i.lua"})");
    object.insert(QStringLiteral("contributors"), QJsonArray{QJsonObject(), 7, QJsonObject{{"name", "Bo"}, {"url", "example.org/x"}}});
    object.insert(QStringLiteral("sources"), QJsonArray{"b.lua", "a.lua", "b.lua"});
    object.insert(QStringLiteral("controllerApiVersion"), 65535);
    parser.parse(object, package, errors);
    EXPECT_EQ(package.author.name, QStringLiteral("Ann"));
    EXPECT_TRUE(package.author.email.isEmpty());
    ASSERT_EQ(package.contributors.size(), 2u);
    EXPECT_EQ(package.contributors[1].name, QStringLiteral("Bo"));
    EXPECT_EQ(package.contributors[1].url, QUrl(QStringLiteral("example.org/x"), QUrl::TolerantMode));
    EXPECT_EQ(package.sources, (std::set<QString>{"a.lua", "b.lua"}));
    EXPECT_EQ(package.controllerApiVersion, 65535);
    EXPECT_EQ(package.uuid, QUuid::fromString(QStringLiteral("6f1c2a4e-1b2d-4c5e-8f90-123456789abc")));
    EXPECT_EQ(package.version, SoftwareVersion(1, 2, 0));
}

TEST(IoMPackageParser, StatusVariablesAndNamespaces)
{
    struct Case {
        const char* object;
        const char* key;
        const char* label;
        QStringList messages;
    };
    const Case cases[] = {
        {R"({"key": "lev-el"})", "lev-el", "lev-el", {"Key can only contain characters in the set [a-zA-Z0-9]"}},
        {R"({"key": "abcdefghijklmnopqrstu", "label": "L"})", "abcdefghijklmnopqrstu", "L",
         {"Key length is 21. Maximum key length is 20"}},
        {R"({"key": "level", "type": "int"})", "level", "level", {"Type unsupported. Supported types are: string"}},
        {R"({"key": "level", "label": 3, "type": "string"})", "level", "level",
         {"Key \"label\" requires a value of type String"}},
        {R"({"label": "x"})", "", "x", {"Key \"key\" must be specified"}},
    };
    for (const Case& c : cases) {
        IoMInstanceStatusVariableParser parser;
        IoMInstanceStatusVariable variable;
        IoMErrorList errors;
        parser.parse(json(c.object), variable, errors);
        EXPECT_EQ(list(errors), c.messages) << c.object;
        EXPECT_EQ(variable.key(), QString::fromLatin1(c.key));
        EXPECT_EQ(variable.label(), QString::fromLatin1(c.label));
        EXPECT_EQ(variable.type(), 0);
    }
    IoMInstanceStatusVariableParser parser;
    IoMInstanceStatusVariable variable;
    IoMErrorList errors;
    parser.parse(QJsonObject{{"key", "k"}, {"label", QString(121, u'x')}}, variable, errors);
    EXPECT_EQ(list(errors), QStringList{"Label length is 121. Maximum label length is 120"});

    EXPECT_EQ(ioModulesApiNamespace(SoftwareVersion(2, 8, 1)), QStringLiteral("iomodulesV281"));
    EXPECT_EQ(ioModulesApiNamespace(SoftwareVersion(1, 0, 0)), QStringLiteral("iomodulesV100"));
    EXPECT_EQ(controllerApiNamespace(12), QStringLiteral("controllerV12"));
}

// ---- Editor settings

IoMPropertyEditorTemplate editorOf(const char* object, quint8 valueType, const SoftwareVersion& api,
                                   IoMErrorList& errors)
{
    IoMPropertyEditorTemplateParser parser(api);
    parser.valueType = valueType;
    IoMPropertyEditorTemplate editor;
    parser.parse(json(object), editor, errors);
    return editor;
}

TEST(IoMEditorParams, SpinboxNumbersAreChecked)
{
    IoMErrorList errors;
    IoMPropertyEditorTemplate editor = editorOf(
        R"({"type": "spinbox", "min": 1.5, "max": 2147483648, "step": 2, "default": -2147483648, "base": 16,
            "specialValueText": "off", "suffix": " s"})",
        IoMPropertyTemplate::Int, SoftwareVersion(2, 3, 0), errors);
    EXPECT_EQ(list(errors), (QStringList{"Key \"min\" must be a 32-bit integer", "Key \"max\" must be a 32-bit integer"}));
    const auto* p = editor.params<IoMSpinboxParams>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->min, 0);
    EXPECT_EQ(p->max, 255);
    EXPECT_EQ(p->step, 2);
    EXPECT_EQ(p->defaultValue, -2147483647 - 1);
    EXPECT_EQ(p->specialValueText, QStringLiteral("off"));
    EXPECT_EQ(p->suffix, QStringLiteral(" s"));
    EXPECT_EQ(p->base, 10); // "base" is read from 2.4

    struct BaseCase {
        const char* object;
        SoftwareVersion api;
        int base;
    };
    for (const BaseCase& c : {BaseCase{R"({"type": "spinbox", "base": 16})", SoftwareVersion(2, 4, 0), 16},
                              BaseCase{R"({"type": "spinbox", "base": 300})", SoftwareVersion(2, 4, 0), 44},
                              BaseCase{R"({"type": "spinbox", "base": 2.5})", SoftwareVersion(2, 4, 0), 0},
                              BaseCase{R"({"type": "spinbox", "base": 16})", SoftwareVersion(2, 4, 0, 0x41), 10},
                              BaseCase{R"({"type": "spinbox", "specialValueText": "x"})", V2, 10}}) {
        IoMErrorList none;
        const IoMPropertyEditorTemplate e = editorOf(c.object, IoMPropertyTemplate::Int, c.api, none);
        EXPECT_TRUE(none.empty()) << c.object;
        EXPECT_EQ(e.params<IoMSpinboxParams>()->base, c.base) << c.object;
        EXPECT_TRUE(e.params<IoMSpinboxParams>()->specialValueText.isEmpty());
    }

    IoMErrorList doubleErrors;
    const IoMPropertyEditorTemplate d = editorOf(
        R"({"type": "doubleSpinbox", "min": -1.5, "max": 9.25, "decimals": 3.5, "default": 2.5, "specialValueText": "auto"})",
        IoMPropertyTemplate::Double, SoftwareVersion(2, 1, 0), doubleErrors);
    EXPECT_EQ(list(doubleErrors), QStringList{"Key \"decimals\" must be a 32-bit integer"});
    EXPECT_EQ(d.params<IoMDoubleSpinboxParams>()->min, -1.5);
    EXPECT_EQ(d.params<IoMDoubleSpinboxParams>()->max, 9.25);
    EXPECT_EQ(d.params<IoMDoubleSpinboxParams>()->decimals, 2);
    EXPECT_EQ(d.params<IoMDoubleSpinboxParams>()->defaultValue, 2.5);
    EXPECT_EQ(d.params<IoMDoubleSpinboxParams>()->specialValueText, QStringLiteral("auto"));
}

TEST(IoMEditorParams, DropdownItemsAndDefaults)
{
    struct Case {
        const char* object;
        quint8 valueType;
        QStringList messages;
        std::vector<IoMDropdownItem> items;
        int defaultIndex;
    };
    const Case cases[] = {
        {R"({"type": "dropdown", "items": [{"text": "On", "value": 1}, {"text": "On", "value": 2}]})",
         IoMPropertyTemplate::Int, {"Item 2: This item name is already used"}, {{"On", 1}, {"On", 2}}, -1},
        {R"({"type": "dropdown", "items": [{"text": "A", "value": "5"}]})", IoMPropertyTemplate::Int,
         {"Item 1: Value is of type String; Number expected"}, {}, -1},
        {R"({"type": "dropdown", "items": [{"text": "A", "value": 2.5}]})", IoMPropertyTemplate::Int,
         {"Item 1: Key \"value\" must be a 32-bit integer"}, {{"A", QVariant()}}, -1},
        {R"({"type": "dropdown", "items": [{"text": "A"}]})", IoMPropertyTemplate::Int,
         {"Item 1: Key \"value\" must be specified", "Item 1: Value is of type Null; Number expected"}, {}, -1},
        {R"({"type": "dropdown", "items": [{"text": "A", "value": 1}, {"text": "B", "value": 2},
             {"text": "C", "value": 3}], "default": 3})",
         IoMPropertyTemplate::Int, {}, {{"A", 1}, {"B", 2}, {"C", 3}}, 2},
        {R"({"type": "dropdown", "items": [{"text": "A", "value": true}], "default": 0})", IoMPropertyTemplate::Bool,
         {"The default must be no less than 1 and no greater than the number of items"}, {{"A", true}}, -1},
        {R"({"type": "dropdown", "items": [{"text": "A", "value": 0.5}], "default": 2})", IoMPropertyTemplate::Double,
         {"The default must be no less than 1 and no greater than the number of items"}, {{"A", 0.5}}, -1},
        // A string counts for the default check but is no item.
        {R"({"type": "dropdown", "items": ["x", {"text": "A", "value": "a"}], "default": 2})", IoMPropertyTemplate::String,
         {"Item 1: This must be an object with a \"text\" key, and a value matching the type specified by the property"},
         {{"A", QStringLiteral("a")}}, 1},
        // A text item without a value stands for its text; an address item for the address.
        {R"({"type": "dropdown", "items": [{"text": "Plain"}, {"text": "Null", "value": null}]})",
         IoMPropertyTemplate::String, {}, {{"Plain", QStringLiteral("Plain")}, {"Null", QStringLiteral("Null")}}, -1},
        {R"({"type": "dropdown", "items": [{"text": "10.0.0.1"}, {"text": "Home"}, {"text": "B", "value": "10.0.0.01"}]})",
         IoMPropertyTemplate::IpAddress, {"Item 2: Key \"value\" is not a valid IP address"},
         {{"10.0.0.1", QStringLiteral("10.0.0.1")}, {"Home", QString()}, {"B", QStringLiteral("10.0.0.01")}}, -1},
        {R"({"type": "dropdown"})", IoMPropertyTemplate::Int, {"Key \"items\" must be specified"}, {}, -1},
    };
    for (const Case& c : cases) {
        IoMErrorList errors;
        const IoMPropertyEditorTemplate editor = editorOf(c.object, c.valueType, V2, errors);
        EXPECT_EQ(list(errors), c.messages) << c.object;
        const auto* p = editor.params<IoMDropdownParams>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->items, c.items) << c.object;
        EXPECT_EQ(p->defaultIndex, c.defaultIndex) << c.object;
    }
}

TEST(IoMEditorParams, MultipleDropdownPreselection)
{
    struct Case {
        const char* defaults;
        QStringList messages;
        std::string bits; // highest bit first
    };
    const Case cases[] = {
        {"[2, 3]", {"Defaults must be no less than 1 and no greater than the number of items"}, "10"},
        {"[1, 1, 2]", {"Number of defaults must be no greater than the number of items"}, "11"},
        {"[1.5, 2]", {"Key \"default\" must be a 32-bit integer"}, "00"},
        {"[\"a\"]", {"Defaults must be no less than 1 and no greater than the number of items"}, "00"},
        {"[]", {}, "00"},
    };
    for (const Case& c : cases) {
        const QByteArray object = QByteArray(R"({"type": "multidropdown", "items": [{"text": "A", "value": 1},
            {"text": "B", "value": 2}], "placeholder": "pick", "allow_any": true, "default": )") + c.defaults + "}";
        IoMErrorList errors;
        const IoMPropertyEditorTemplate editor = editorOf(object.constData(), IoMPropertyTemplate::Int, V2, errors);
        EXPECT_EQ(list(errors), c.messages) << c.defaults;
        const auto* p = editor.params<IoMMultipleDropdownParams>();
        ASSERT_TRUE(p);
        std::string bits;
        boost::to_string(p->defaultBits, bits);
        EXPECT_EQ(bits, c.bits) << c.defaults;
        EXPECT_EQ(p->placeholder, QStringLiteral("pick"));
        EXPECT_TRUE(p->allowAny);
    }
    IoMErrorList errors;
    const IoMPropertyEditorTemplate bare =
        editorOf(R"({"type": "multidropdown", "items": [], "placeholder": 4})", IoMPropertyTemplate::Int, V2, errors);
    EXPECT_EQ(list(errors), QStringList{"Key \"placeholder\" requires a value of type String"});
    EXPECT_TRUE(bare.params<IoMMultipleDropdownParams>()->placeholder.isEmpty());
    EXPECT_FALSE(bare.params<IoMMultipleDropdownParams>()->allowAny);
    EXPECT_EQ(bare.params<IoMMultipleDropdownParams>()->defaultBits.size(), 0u);
}

TEST(IoMEditorParams, AddressesTogglesAndLineEdits)
{
    struct Case {
        const char* object;
        SoftwareVersion api;
        QStringList messages;
        QString defaultText;
    };
    const Case cases[] = {
        {R"({"type": "ipAddress", "default": "10.0.0.01"})", V2, {}, "10.0.0.01"},
        {R"({"type": "ipAddress", "default": "192.168.1.300"})", V2, {"Key \"default\" is not a valid IP address"}, ""},
        {R"({"type": "ipAddress", "default": "1.2.3"})", V2, {"Key \"default\" is not a valid IP address"}, ""},
        {R"({"type": "lineEdit", "validator": "[0-9", "default": "abc"})", V2,
         {"Value for key \"validator\" is not a valid regex: missing terminating ] for character class"}, "abc"},
        {R"({"type": "lineEdit", "validator": "[0-9]+", "default": "12a"})", V2,
         {"The default value does not pass the validator"}, ""},
        {R"({"type": "lineEdit", "validator": "[0-9]+", "default": "12"})", V2, {}, "12"},
        {R"x({"type": "multiLineEdit", "validator": "[a-z]+(?#--enforce --hint:letters)", "default": "ab",
             "linesBeforeScrollBar": 256})x",
         V281, {"Key \"linesBeforeScrollBar\" must be a 8-bit unsigned integer"}, "ab"},
        {R"({"type": "multiLineEdit", "default": "x"})", SoftwareVersion(2, 8, 0),
         {"Multiple line edit requires API version 2.8.1 or newer"}, ""},
        {R"({"type": "slider"})", V2,
         {"type must be one of: dropdown, spinbox, doubleSpinbox, ipAddress, toggle, lineEdit, multidropdown, multiLineEdit"},
         ""},
    };
    for (const Case& c : cases) {
        IoMErrorList errors;
        const IoMPropertyEditorTemplate editor = editorOf(c.object, IoMPropertyTemplate::String, c.api, errors);
        EXPECT_EQ(list(errors), c.messages) << c.object;
        IoMPropertyTemplate property;
        property.editor = editor;
        EXPECT_EQ(property.defaultValue().toString(), c.defaultText) << c.object;
    }
    IoMErrorList errors;
    const IoMPropertyEditorTemplate multi = editorOf(R"({"type": "multiLineEdit", "linesBeforeScrollBar": 9})",
                                                     IoMPropertyTemplate::String, V281, errors);
    EXPECT_EQ(multi.params<IoMMultipleLineEditParams>()->linesBeforeScrollBar, 9);
    const IoMPropertyEditorTemplate toggle =
        editorOf(R"({"type": "toggle", "default": true})", IoMPropertyTemplate::Bool, V2, errors);
    EXPECT_TRUE(toggle.params<IoMToggleParams>()->defaultValue);
    EXPECT_TRUE(errors.empty());
}

// ---- Properties and templates

TEST(IoMTemplateParsers, PropertyDeclarations)
{
    struct Case {
        const char* object;
        SoftwareVersion api;
        quint8 kind;
        QStringList messages;
        int type;
        int editorType;
        bool variablesEnabled;
    };
    const Case cases[] = {
        {R"({"name": "p", "type": "integer"})", V2, 255,
         {"P: type must be one of: int, string, double, bool, ipAddress, serial, digitalIn, digitalOut, analogIn, universeKey"},
         255, 255, false},
        {R"({"name": "p", "type": "int"})", V2, 255, {"P: Key \"editor\" must be specified"}, 0, 255, false},
        {R"({"name": "p", "type": "int", "editor": {}})", V2, 255, {"P: Editor: JSON document is empty"}, 0, 255, false},
        {R"({"name": "p", "type": "serial", "editor": {"type": "spinbox"}})", V2, 255,
         {"P: Editor must not be specified for a resource type"}, 100, 255, false},
        {R"({"name": "p", "type": "serial"})", V2, 255, {}, 100, 255, false},
        {R"({"name": "p", "type": "universeKey"})", SoftwareVersion(2, 6, 0), 255,
         {"P: UniverseKey requires API version 2.7 or newer"}, 104, 255, false},
        {R"({"name": "p", "type": "universeKey"})", SoftwareVersion(2, 7, 0), 255, {}, 104, 255, false},
        {R"({"name": "p", "type": "bool", "editor": {"type": "toggle"}})", V2, 1, {}, 3, 4, true},
        {R"({"name": "p", "type": "bool", "editor": {"type": "toggle"}, "variablesEnabled": false})", V2, 2, {}, 3, 4, false},
        {R"({"name": "p", "type": "bool", "editor": {"type": "toggle"}, "variablesEnabled": 1})", V2, 2,
         {"P: Key \"variablesEnabled\" requires a value of type Bool"}, 3, 4, true},
        {R"({"name": "p", "type": "bool", "editor": {"type": "toggle"}, "variablesEnabled": true})", V2, 0, {}, 3, 4, false},
        {R"({"name": "Level", "aka": ["Level", "Level", 3], "type": "string", "editor": {"type": "lineEdit"}})", V2, 255,
         {"P: aka 1: This cannot be the same as the name", "P: aka 2: This cannot be the same as the name",
          "P: aka 3: This must be a string"},
         1, 5, false},
        {R"({"name": "x", "aka": ["y", "y"], "type": "string", "editor": {"type": "lineEdit"}})", V2, 255,
         {"P: aka 2: This alias is already used"}, 1, 5, false},
    };
    for (const Case& c : cases) {
        IoMPropertyTemplateParser parser(c.api, c.kind);
        parser.prefix = QStringLiteral("P: ");
        IoMPropertyTemplate property;
        IoMErrorList errors;
        parser.parse(json(c.object), property, errors);
        EXPECT_EQ(list(errors), c.messages) << c.object;
        EXPECT_EQ(property.type, c.type) << c.object;
        EXPECT_EQ(property.editor.type(), c.editorType) << c.object;
        EXPECT_EQ(property.variablesEnabled, c.variablesEnabled) << c.object;
    }

    // A name or alias may be used by one property only.
    const QJsonArray array = QJsonDocument::fromJson(R"([
        {"name": "A", "aka": ["B"], "type": "serial"}, {"name": "B", "type": "serial"}, 4])").array();
    auto [templates, messages] = parsePropertyTemplates(array, V2, 255, QStringLiteral("Property %1: "));
    EXPECT_EQ(templates.size(), 2u);
    EXPECT_EQ(list(messages), (QStringList{"Property 2: The name B is already used by another property",
                                           "Property 3: This must be an object with a name, a type, and an editor object"}));
}

TEST(IoMTemplateParsers, TriggerConditionActionTemplates)
{
    IoMTriggerConditionActionTemplateParser trigger(V2, IoMTriggerConditionActionTemplate::Trigger);
    IoMTriggerConditionActionTemplate templ;
    IoMErrorList errors;
    trigger.parse(json(R"({"name": "Press", "aka": ["Push"], "icon": "press.png", "rate-limit": true,
        "properties": [{"name": "x", "type": "int", "editor": {"type": "spinbox"}}]})"),
                  templ, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(templ.name, QStringLiteral("Press"));
    EXPECT_EQ(templ.aka, QStringList{"Push"});
    EXPECT_EQ(templ.icon, QStringLiteral("press.png"));
    EXPECT_TRUE(templ.rateLimit);
    EXPECT_EQ(templ.type, 0);
    ASSERT_EQ(templ.properties.size(), 1u);
    EXPECT_FALSE(templ.properties[0].variablesEnabled);

    IoMTriggerConditionActionTemplateParser condition(V2, IoMTriggerConditionActionTemplate::Condition);
    condition.parse(json(R"({"name": "Is", "rate-limit": true, "properties": [{"name": "x", "type": "int",
        "editor": {"type": "spinbox"}}]})"),
                    templ, errors);
    EXPECT_FALSE(templ.rateLimit);
    EXPECT_EQ(templ.type, 1);
    EXPECT_TRUE(templ.properties.at(0).variablesEnabled);
    EXPECT_TRUE(errors.empty());
}

// ---- Configurations

IoMConfiguration configurationOf(const QByteArray& text, const SoftwareVersion& api, IoMErrorList& errors)
{
    IoMConfigurationParser parser(api);
    IoMConfiguration configuration;
    QJsonParseError parseError;
    parseJsonDocument(parser, text, configuration, errors, parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError);
    return configuration;
}

TEST(IoMConfigurationParser, KeysFollowTheApiVersion)
{
    const QByteArray text = R"({"shortName": "Rly", "icon": "m.png",
        "instanceProperties": [{"name": "host", "type": "string", "editor": {"type": "lineEdit"}}],
        "moduleProperties": [{"name": "port", "type": "int", "editor": {"type": "spinbox"}}],
        "properties": [{"name": "old", "type": 7}],
        "instanceStatusVariables": [{"key": "level"}]})";
    IoMErrorList errors;
    IoMConfiguration v1 = configurationOf(text, V1, errors);
    EXPECT_EQ(list(errors), QStringList{"Instance Property 1: Key \"type\" requires a value of type String"});
    ASSERT_EQ(v1.instanceProperties().size(), 1u);
    EXPECT_EQ(v1.instanceProperties()[0].name, QStringLiteral("old"));
    EXPECT_TRUE(v1.moduleProperties().empty());
    EXPECT_TRUE(v1.icon.isEmpty());
    EXPECT_EQ(v1.shortName, QStringLiteral("Rly"));
    // Every kind has its (empty) list after a parse.
    EXPECT_EQ(v1.templates().size(), 3u);
    EXPECT_TRUE(v1.templates().count(17));

    errors.clear();
    IoMConfiguration v21 = configurationOf(text, SoftwareVersion(2, 1, 0), errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(v21.instanceProperties().at(0).name, QStringLiteral("host"));
    EXPECT_EQ(v21.moduleProperties().at(0).name, QStringLiteral("port"));
    EXPECT_EQ(v21.icon, QStringLiteral("m.png"));
    EXPECT_TRUE(v21.instanceStatusVariables().empty());

    IoMConfiguration v22 = configurationOf(text, SoftwareVersion(2, 2, 0), errors);
    ASSERT_EQ(v22.instanceStatusVariables().size(), 1u);
    EXPECT_EQ(v22.instanceStatusVariables()[0].label(), QStringLiteral("level"));
    EXPECT_TRUE(errors.empty());
}

TEST(IoMConfigurationParser, MessagesNestTheirPrefixes)
{
    struct Case {
        QByteArray text;
        QStringList messages;
    };
    QJsonArray fiftyOne;
    for (int i = 0; i < 51; ++i)
        fiftyOne.append(QJsonObject{{"key", QStringLiteral("k%1").arg(i)}});
    const QByteArray tooMany =
        QJsonDocument(QJsonObject{{"instanceStatusVariables", fiftyOne}}).toJson(QJsonDocument::Compact);
    fiftyOne.removeLast();
    const QByteArray fifty = QJsonDocument(QJsonObject{{"instanceStatusVariables", fiftyOne}}).toJson(QJsonDocument::Compact);
    const Case cases[] = {
        {R"({"triggers": [{"name": "U", "properties": [{"name": "a", "type": "bool", "editor": {"type": "toggle"}},
            {"name": "b", "type": "int", "editor": {"type": "dropdown"}}]}, {"name": "T"}]})",
         {"Trigger 1: Property 2: Editor: Key \"items\" must be specified"}},
        {R"({"conditions": [{"name": "C", "properties": [{"name": "a", "type": "int", "editor": {"type": "dropdown",
            "items": [{"text": "On", "value": 1}, {"text": "On", "value": 2}]}}]}]})",
         {"Condition 1: Property 1: Editor: Item 2: This item name is already used"}},
        {R"({"triggers": [{"name": "Press"}, {"name": "Press"}], "conditions": [{"name": "Press"}]})",
         {"Trigger 2: The name Press is used by other Trigger templates"}},
        {R"({"actions": [{"name": "Go"}, {"name": "Run", "aka": ["Go"]}]})",
         {"Action 2: The name Go is used by other Action templates"}},
        {R"({"triggers": [5]})", {"Trigger 1: This must be an object"}},
        {R"({"triggers": [{}]})", {"Trigger 1: JSON document is empty"}},
        {R"({"triggers": [{"name": "T", "aka": ["A", "A"]}]})", {"Trigger 1: aka 2: This alias is already used"}},
        {R"({"triggersCanMatchAnyInstance": "yes"})",
         {"Key \"triggersCanMatchAnyInstance\" requires a value of type Bool"}},
        {tooMany, {"instanceStatusVariables has 51 entries. The maximum is 50"}},
        {fifty, {}},
        {R"({"instanceStatusVariables": [{"key": "level", "label": "A"}, {"key": "level", "label": "A"}, 3]})",
         {"Instance Status Variable 2: The key level is used by other status variables",
          "Instance Status Variable 2: The label A is used by other status variables",
          "Instance Status Variable 3: This must be an object"}},
        {R"({"instanceProperties": [{"name": "a", "type": "int", "editor": {"type": "spinbox", "min": 0.5}}],
            "moduleProperties": [{"type": "int", "editor": {"type": "spinbox"}}]})",
         {"Instance Property 1: Editor: Key \"min\" must be a 32-bit integer",
          "Module Property 1: Key \"name\" must be specified"}},
    };
    for (const Case& c : cases) {
        IoMErrorList errors;
        configurationOf(c.text, SoftwareVersion(2, 2, 0), errors);
        EXPECT_EQ(list(errors), c.messages) << c.text.constData();
    }

    IoMErrorList errors;
    const IoMConfiguration configuration = configurationOf(
        R"({"triggers": [{}, 5, {"name": "T"}], "instanceStatusVariables": [{"key": "a"}, {"key": "a"}],
            "triggersCanMatchAnyInstance": true})",
        SoftwareVersion(2, 2, 0), errors);
    ASSERT_EQ(configuration.templatesOf(16).size(), 2u);
    EXPECT_TRUE(configuration.templatesOf(16)[0].name.isEmpty());
    EXPECT_EQ(configuration.templatesOf(16)[1].type, 0);
    EXPECT_EQ(configuration.instanceStatusVariables().size(), 2u);
    EXPECT_TRUE(configuration.triggersCanMatchAnyInstance());
}

} // namespace
