#pragma once
// Readers of the settings of the eight property editor types: the further keys of a property's
// "editor" object. The editor template parser picks one by the editor type and forwards its
// messages; these parsers have no prefix of their own beyond the per-item one.

#include "io_modules/IoMJsonParserBase.h"

// The IPv4 check of "ipAddress" defaults and item values: the text when it is a dotted quad of
// octets 0 to 255 (up to two leading zeros), else an empty text and "Key \"key\" is not a valid
// IP address".
QString ioMCheckedIpAddress(const IoModules::JsonStreaming::IoMJsonParserCommon& parser, const QString& text,
                            const char* key, IoMErrorList& errors);

template <class T>
class IoMDropdownParamsParserBase : public IoMJsonParserBase<T> {
public:
    explicit IoMDropdownParamsParserBase(quint8 valueType) : m_valueType(valueType) {}

protected:
    // Reads "items" into the list and counts every element of the array.
    void parseItems(const QJsonObject& object, std::vector<IoMDropdownItem>& items, IoMErrorList& errors);
    quint8 m_valueType;
    qint32 m_itemCount = 0;
};

class IoMDropdownParamsParser : public IoMDropdownParamsParserBase<IoMDropdownParams> {
public:
    using IoMDropdownParamsParserBase::IoMDropdownParamsParserBase;
    void parseObject(const QJsonObject& object, IoMDropdownParams& record, IoMErrorList& errors) override;
};

class IoMMultipleDropdownParamsParser : public IoMDropdownParamsParserBase<IoMMultipleDropdownParams> {
public:
    using IoMDropdownParamsParserBase::IoMDropdownParamsParserBase;
    void parseObject(const QJsonObject& object, IoMMultipleDropdownParams& record, IoMErrorList& errors) override;
};

class IoMSpinboxParamsParser : public IoMJsonParserBase<IoMSpinboxParams> {
public:
    explicit IoMSpinboxParamsParser(const SoftwareVersion& apiVersion) : m_apiVersion(apiVersion) {}
    void parseObject(const QJsonObject& object, IoMSpinboxParams& record, IoMErrorList& errors) override;

private:
    SoftwareVersion m_apiVersion;
};

class IoMDoubleSpinboxParamsParser : public IoMJsonParserBase<IoMDoubleSpinboxParams> {
public:
    explicit IoMDoubleSpinboxParamsParser(const SoftwareVersion& apiVersion) : m_apiVersion(apiVersion) {}
    void parseObject(const QJsonObject& object, IoMDoubleSpinboxParams& record, IoMErrorList& errors) override;

private:
    SoftwareVersion m_apiVersion;
};

class IoMIpAddressParamsParser : public IoMJsonParserBase<IoMIpAddressParams> {
public:
    void parseObject(const QJsonObject& object, IoMIpAddressParams& record, IoMErrorList& errors) override;
};

class IoMToggleParamsParser : public IoMJsonParserBase<IoMToggleParams> {
public:
    void parseObject(const QJsonObject& object, IoMToggleParams& record, IoMErrorList& errors) override;
};

template <class T>
class IoMLineEditParamsParserBase : public IoMJsonParserBase<T> {
protected:
    // "placeholder", "validator" (a valid regular expression) and "default" (passing it).
    void parseLineEdit(const QJsonObject& object, T& record, IoMErrorList& errors);
};

class IoMLineEditParamsParser : public IoMLineEditParamsParserBase<IoMLineEditParams> {
public:
    void parseObject(const QJsonObject& object, IoMLineEditParams& record, IoMErrorList& errors) override;
};

class IoMMultipleLineEditParamsParser : public IoMLineEditParamsParserBase<IoMMultipleLineEditParams> {
public:
    void parseObject(const QJsonObject& object, IoMMultipleLineEditParams& record, IoMErrorList& errors) override;
};
