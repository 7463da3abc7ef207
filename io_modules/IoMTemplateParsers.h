#pragma once
// Readers of the declarations in an IO module configuration: a property with its aliases, type
// and editor; the editor with its settings; a trigger, condition or action template with its
// properties. Aliases ("aka") are further names under which a module update matches templates
// and properties.

#include "io_modules/IoMJsonParserBase.h"

class IoMPropertyEditorTemplateParser : public IoMJsonParserBase<IoMPropertyEditorTemplate> {
public:
    explicit IoMPropertyEditorTemplateParser(const SoftwareVersion& apiVersion) : m_apiVersion(apiVersion) {}
    // The IoMPropertyTemplate::Type of the property edited; 255 until set.
    quint8 valueType = IoMPropertyTemplate::NotSet;

    void parseObject(const QJsonObject& object, IoMPropertyEditorTemplate& record, IoMErrorList& errors) override;

private:
    SoftwareVersion m_apiVersion;
};

class IoMPropertyTemplateParser : public IoMJsonParserBase<IoMPropertyTemplate> {
public:
    // kind: the template kind of the owner (0 trigger, 1 condition, 2 action), 255 for module and
    // instance properties.
    IoMPropertyTemplateParser(const SoftwareVersion& apiVersion, quint8 kind) : m_apiVersion(apiVersion), m_kind(kind) {}
    void parseObject(const QJsonObject& object, IoMPropertyTemplate& record, IoMErrorList& errors) override;

private:
    SoftwareVersion m_apiVersion;
    quint8 m_kind;
};

class IoMTriggerConditionActionTemplateParser : public IoMJsonParserBase<IoMTriggerConditionActionTemplate> {
public:
    IoMTriggerConditionActionTemplateParser(const SoftwareVersion& apiVersion, quint8 kind)
        : m_apiVersion(apiVersion), m_kind(kind) {}
    void parseObject(const QJsonObject& object, IoMTriggerConditionActionTemplate& record,
                     IoMErrorList& errors) override;

private:
    SoftwareVersion m_apiVersion;
    quint8 m_kind;
};

// Reads an array of property objects; prefixFormat holds "%1" for the 1-based element number
// ("Property %1: "). Every object yields a template, whatever its messages; a name or alias used
// by two properties is reported on the later one.
std::pair<std::vector<IoMPropertyTemplate>, IoMErrorList> parsePropertyTemplates(const QJsonArray& array,
                                                                                 const SoftwareVersion& apiVersion,
                                                                                 quint8 kind,
                                                                                 const QString& prefixFormat);

// Reads "aka" into the aliases: strings only, none equal to the name, none twice. Shared by the
// property and template parsers.
void parseIoMAliases(const IoModules::JsonStreaming::IoMJsonParserCommon& parser, const QJsonObject& object,
                     const QString& name, QStringList& aka, IoMErrorList& errors);
