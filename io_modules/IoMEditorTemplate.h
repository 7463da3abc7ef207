#pragma once
// How a property of an IO module is edited: the editor kind and the settings of that kind's
// widget. The settings record exists exactly while the kind is one of the eight known editors;
// copying the template copies it deeply.

#include "model/ArchiveTypes.h"

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <variant>
#include <vector>

struct IoMDropdownItem {
    QString text;
    QVariant value;
    friend bool operator==(const IoMDropdownItem&, const IoMDropdownItem&) = default;
};

struct IoMDropdownParams {
    std::vector<IoMDropdownItem> items;
    qint32 defaultIndex = -1;
    friend bool operator==(const IoMDropdownParams&, const IoMDropdownParams&) = default;
};

struct IoMSpinboxParams {
    qint32 min = 0;
    qint32 max = 255;
    qint32 step = 1;
    QString suffix;
    qint32 defaultValue = 0;
    QString specialValueText;
    quint8 base = 10;
    // The number base only changes how the widget shows numbers.
    friend bool operator==(const IoMSpinboxParams& a, const IoMSpinboxParams& b)
    {
        return a.min == b.min && a.max == b.max && a.step == b.step && a.suffix == b.suffix
               && a.defaultValue == b.defaultValue && a.specialValueText == b.specialValueText;
    }
};

struct IoMDoubleSpinboxParams {
    double min = 0.0;
    double max = 1.0;
    double step = 0.1;
    QString suffix;
    qint32 decimals = 2;
    double defaultValue = 0.0;
    QString specialValueText;
    // The default does not change the editor; a NaN bound equals nothing.
    friend bool operator==(const IoMDoubleSpinboxParams& a, const IoMDoubleSpinboxParams& b)
    {
        return a.min == b.min && a.max == b.max && a.step == b.step && a.suffix == b.suffix
               && a.decimals == b.decimals && a.specialValueText == b.specialValueText;
    }
};

struct IoMIpAddressParams {
    QString defaultValue;
    friend bool operator==(const IoMIpAddressParams&, const IoMIpAddressParams&) = default;
};

struct IoMToggleParams {
    bool defaultValue = false;
    friend bool operator==(const IoMToggleParams&, const IoMToggleParams&) = default;
};

struct IoMLineEditParams {
    QString placeholder;
    QString validator;
    QString defaultValue;
    friend bool operator==(const IoMLineEditParams&, const IoMLineEditParams&) = default;
};

struct IoMMultipleDropdownParams {
    std::vector<IoMDropdownItem> items;
    boost::dynamic_bitset<unsigned long> defaultBits; // bit i: item i is preselected
    QString placeholder;
    bool allowAny = false;
    friend bool operator==(const IoMMultipleDropdownParams&, const IoMMultipleDropdownParams&) = default;
};

struct IoMMultipleLineEditParams {
    QString placeholder;
    QString validator;
    QString defaultValue;
    quint8 linesBeforeScrollBar = 5;
    friend bool operator==(const IoMMultipleLineEditParams&, const IoMMultipleLineEditParams&) = default;
};

class IoMPropertyEditorTemplate {
public:
    static constexpr quint32 ArchiveTypeId = 277;
    // The longest bit set a multiple dropdown may store.
    static constexpr quint32 MaxDefaultBits = 65536;

    enum Type : quint8 {
        Dropdown = 0,
        Spinbox = 1,
        DoubleSpinbox = 2,
        IpAddress = 3,
        Toggle = 4,
        LineEdit = 5,
        MultiDropdown = 11,
        MultiLineEdit = 12,
        None = 255,
    };

    IoMPropertyEditorTemplate() = default;

    quint8 type() const { return m_type; }
    // Keeps the record when the type is unchanged; otherwise starts a fresh record of the new
    // kind (none for an unknown kind).
    void setType(quint8 type);

    // The record of the given kind, null when the template is of another kind.
    template <class Params>
    const Params* params() const { return std::get_if<Params>(&m_params); }
    template <class Params>
    Params* params() { return std::get_if<Params>(&m_params); }
    bool hasParams() const { return !std::holds_alternative<std::monostate>(m_params); }

    // Inside the record's frame: uint8 type, then that kind's record.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const IoMPropertyEditorTemplate&, const IoMPropertyEditorTemplate&) = default;

private:
    using Params = std::variant<std::monostate, IoMDropdownParams, IoMSpinboxParams, IoMDoubleSpinboxParams,
                                IoMIpAddressParams, IoMToggleParams, IoMLineEditParams, IoMMultipleDropdownParams,
                                IoMMultipleLineEditParams>;
    quint8 m_type = None;
    Params m_params;
};
