#include "io_modules/IoMEditorTemplate.h"

#include "model/StreamSupport.h"

#include <stdexcept>

MODEL_REGISTER_RECORD(IoMPropertyEditorTemplate)

namespace {

// Versions from which the records carry their later fields.
constexpr quint16 SpecialValueTextSince = 169;
constexpr quint16 SpinboxBaseSince = 463;
constexpr quint16 DoubleDefaultSince = 532;
constexpr quint16 CountedItemsSince = 275;
constexpr quint16 PairListItemsSince = 133;

void writeItems(OutStream& out, const std::vector<IoMDropdownItem>& items)
{
    out << quint32(items.size());
    for (const IoMDropdownItem& item : items)
        out << item.text << item.value;
}

// The items of a dropdown in each of their stored forms. Nothing is reserved for a stored count:
// the items are appended as they are read, so a count larger than the data ends with the
// stream's error instead of a huge list.
void readItems(InStream& in, std::vector<IoMDropdownItem>& items)
{
    items.clear();
    const quint16 v = in.version();
    if (v >= CountedItemsSince) {
        quint32 count = 0;
        in >> count;
        in.checkRead();
        for (quint32 i = 0; i < count; ++i) {
            IoMDropdownItem item;
            in >> item.text >> item.value;
            in.checkRead();
            items.push_back(std::move(item));
        }
    } else if (v >= PairListItemsSince) {
        Model::readCounted(in, ClassCode::List, [&](InStream& i) {
            IoMDropdownItem item;
            i.openTag(ClassCode::Pair);
            i >> item.text >> item.value;
            i.closeTag(ClassCode::Pair);
            items.push_back(std::move(item));
        });
    } else {
        // Older projects kept the items as a map keyed by text: they come back in text order.
        std::map<QString, QVariant> byText;
        Model::readMap(in, byText);
        for (auto& [text, value] : byText)
            items.push_back({text, value});
    }
}

} // namespace

void IoMPropertyEditorTemplate::setType(quint8 type)
{
    if (type == m_type)
        return;
    m_type = type;
    switch (type) {
    case Dropdown: m_params = IoMDropdownParams{}; break;
    case Spinbox: m_params = IoMSpinboxParams{}; break;
    case DoubleSpinbox: m_params = IoMDoubleSpinboxParams{}; break;
    case IpAddress: m_params = IoMIpAddressParams{}; break;
    case Toggle: m_params = IoMToggleParams{}; break;
    case LineEdit: m_params = IoMLineEditParams{}; break;
    case MultiDropdown: m_params = IoMMultipleDropdownParams{}; break;
    case MultiLineEdit: m_params = IoMMultipleLineEditParams{}; break;
    default: m_params = std::monostate{}; break;
    }
}

void IoMPropertyEditorTemplate::read(InStream& in)
{
    const quint16 v = in.version();
    quint8 type = None;
    in >> type;
    in.checkRead();
    // Every read starts from a fresh record, so fields an older stream lacks keep their defaults.
    setType(None);
    setType(type);
    if (auto* p = params<IoMDropdownParams>()) {
        readItems(in, p->items);
        in >> p->defaultIndex;
    } else if (auto* p = params<IoMSpinboxParams>()) {
        in >> p->min >> p->max >> p->step >> p->suffix >> p->defaultValue;
        if (v >= SpecialValueTextSince)
            in >> p->specialValueText;
        if (v >= SpinboxBaseSince)
            in >> p->base;
    } else if (auto* p = params<IoMDoubleSpinboxParams>()) {
        in >> p->min >> p->max >> p->step >> p->suffix >> p->decimals;
        if (v >= SpecialValueTextSince)
            in >> p->specialValueText;
        if (v >= DoubleDefaultSince)
            in >> p->defaultValue;
    } else if (auto* p = params<IoMIpAddressParams>()) {
        in >> p->defaultValue;
    } else if (auto* p = params<IoMToggleParams>()) {
        in >> p->defaultValue;
    } else if (auto* p = params<IoMLineEditParams>()) {
        in >> p->placeholder >> p->validator >> p->defaultValue;
    } else if (auto* p = params<IoMMultipleDropdownParams>()) {
        readItems(in, p->items);
        in >> p->defaultBits;
        in.checkRead();
        if (p->defaultBits.size() > MaxDefaultBits)
            throw std::runtime_error("Preselection of a multiple dropdown is too long");
        in >> p->placeholder >> p->allowAny;
    } else if (auto* p = params<IoMMultipleLineEditParams>()) {
        in >> p->placeholder >> p->validator >> p->defaultValue >> p->linesBeforeScrollBar;
    }
    in.checkRead();
}

void IoMPropertyEditorTemplate::write(OutStream& out) const
{
    out << m_type;
    if (const auto* p = params<IoMDropdownParams>()) {
        writeItems(out, p->items);
        out << p->defaultIndex;
    } else if (const auto* p = params<IoMSpinboxParams>()) {
        out << p->min << p->max << p->step << p->suffix << p->defaultValue << p->specialValueText << p->base;
    } else if (const auto* p = params<IoMDoubleSpinboxParams>()) {
        out << p->min << p->max << p->step << p->suffix << p->decimals << p->specialValueText << p->defaultValue;
    } else if (const auto* p = params<IoMIpAddressParams>()) {
        out << p->defaultValue;
    } else if (const auto* p = params<IoMToggleParams>()) {
        out << p->defaultValue;
    } else if (const auto* p = params<IoMLineEditParams>()) {
        out << p->placeholder << p->validator << p->defaultValue;
    } else if (const auto* p = params<IoMMultipleDropdownParams>()) {
        writeItems(out, p->items);
        out << p->defaultBits << p->placeholder << p->allowAny;
    } else if (const auto* p = params<IoMMultipleLineEditParams>()) {
        out << p->placeholder << p->validator << p->defaultValue << p->linesBeforeScrollBar;
    }
}
