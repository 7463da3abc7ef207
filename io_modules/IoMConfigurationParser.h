#pragma once
// Reader of an IO module's configuration JSON: short name, icon, module and instance properties,
// trigger, condition and action templates and instance status variables, read by the IO module
// API version the package declares (older packages keep their instance properties under
// "properties" and have no module properties, icon or status variables).

#include "io_modules/IoMJsonParserBase.h"

class IoMConfigurationParser : public IoMJsonParserBase<IoMConfiguration> {
public:
    static constexpr qsizetype MaxStatusVariables = 50;

    explicit IoMConfigurationParser(const SoftwareVersion& apiVersion) : m_apiVersion(apiVersion) {}
    void parseObject(const QJsonObject& object, IoMConfiguration& record, IoMErrorList& errors) override;

private:
    IoMTemplateList parseTemplates(const QJsonObject& object, const char* key, const QString& label,
                                   IoMErrorList& errors);
    void parseStatusVariables(const QJsonObject& object, IoMConfiguration& record, IoMErrorList& errors);

    SoftwareVersion m_apiVersion;
};
