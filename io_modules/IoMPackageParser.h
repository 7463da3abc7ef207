#pragma once
// Readers of package.json: the package description, its author and contributors, and one
// instance status variable of a configuration. Also the names of the Lua namespaces that hold
// one IO module API version's or one controller API version's functions.

#include "io_modules/IoMJsonParserBase.h"
#include "io_modules/IoModule.h"

class IoMContributorParser : public IoMJsonParserBase<IoMContributor> {
public:
    // "name" (required), "email", "url"; the record is not reset, callers pass a fresh one.
    void parseObject(const QJsonObject& object, IoMContributor& record, IoMErrorList& errors) override;
};

class IoMInstanceStatusVariableParser : public IoMJsonParserBase<IoMInstanceStatusVariable> {
public:
    static constexpr int MaxKeyLength = 20;
    static constexpr int MaxLabelLength = 120;
    void parseObject(const QJsonObject& object, IoMInstanceStatusVariable& record, IoMErrorList& errors) override;
};

class IoMPackageParser : public IoMJsonParserBase<IoMPackage> {
public:
    void parseObject(const QJsonObject& object, IoMPackage& record, IoMErrorList& errors) override;

    // A version text as packages write it; the zero version for a text that is not one, which
    // includes a number above 255 (it would otherwise wrap to another, possibly supported,
    // version).
    static SoftwareVersion parseVersionText(const QString& text);

private:
    SoftwareVersion readVersion(const QJsonObject& object, const char* key, IoMErrorList& errors);
};

// "iomodulesV" followed by the major, minor and patch numbers without separators (iomodulesV281).
QString ioModulesApiNamespace(const SoftwareVersion& version);
// "controllerV" followed by the number (controllerV12).
QString controllerApiNamespace(unsigned version);
