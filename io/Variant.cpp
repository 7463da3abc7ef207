#include "io/Variant.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

bool fail(const char** error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

Variant::Variant(const Variant& other)
{
    copyFrom(other);
}

Variant::Variant(Variant&& other) noexcept
    : m_kind(other.m_kind)
    , m_bound(other.m_bound)
{
    if (m_kind == String) {
        m_text = other.m_text;
        other.m_text = nullptr;
    } else {
        m_value = other.m_value;
    }
    other.m_kind = None;
    other.m_bound = -1;
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        freeText();
        copyFrom(other);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        freeText();
        m_kind = other.m_kind;
        m_bound = other.m_bound;
        if (m_kind == String) {
            m_text = other.m_text;
            other.m_text = nullptr;
        } else {
            m_value = other.m_value;
        }
        other.m_kind = None;
        other.m_bound = -1;
    }
    return *this;
}

Variant::~Variant()
{
    freeText();
}

Variant Variant::integer(qint32 value, qint32 bound)
{
    Variant v;
    v.setInteger(value, bound);
    return v;
}

Variant Variant::real(qint32 value16_16)
{
    Variant v;
    v.setReal(value16_16);
    return v;
}

Variant Variant::string(const char* text, int length)
{
    Variant v;
    v.setString(text, length);
    return v;
}

Variant Variant::ipAddress(quint32 address)
{
    Variant v;
    v.setIpAddress(address);
    return v;
}

void Variant::freeText()
{
    if (m_kind == String) {
        delete[] m_text;
        m_text = nullptr;
    }
}

void Variant::copyFrom(const Variant& other)
{
    m_kind = other.m_kind;
    m_bound = other.m_bound;
    if (m_kind == String) {
        m_text = nullptr;
        if (other.m_text) {
            const std::size_t length = std::strlen(other.m_text);
            m_text = new char[length + 1];
            std::memcpy(m_text, other.m_text, length + 1);
        }
    } else {
        m_value = other.m_value;
    }
}

void Variant::setInteger(qint32 value, qint32 bound)
{
    freeText();
    m_kind = Integer;
    m_value = value;
    m_bound = bound;
}

void Variant::setReal(qint32 value16_16)
{
    freeText();
    m_kind = Real;
    m_value = value16_16;
    m_bound = -1;
}

void Variant::setString(const char* text, int length)
{
    // Copy first: the text may be this Variant's own.
    char* copy = nullptr;
    if (text) {
        std::size_t n = 0;
        if (length < 0) {
            n = std::strlen(text);
        } else {
            const void* zero = std::memchr(text, 0, std::size_t(length));
            n = zero ? std::size_t(static_cast<const char*>(zero) - text) : std::size_t(length);
        }
        copy = new char[n + 1];
        std::memcpy(copy, text, n);
        copy[n] = 0;
    }
    freeText();
    m_kind = String;
    m_text = copy;
}

void Variant::setIpAddress(quint32 address)
{
    freeText();
    m_kind = IpAddress;
    m_value = qint32(address);
    m_bound = -1;
}

void Variant::clear()
{
    freeText();
    m_kind = None;
    m_value = 0;
    m_bound = -1;
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.m_kind != b.m_kind || a.m_bound != b.m_bound)
        return false;
    switch (a.m_kind) {
    case Variant::None:
        return true;
    case Variant::String:
        if (!a.m_text || !b.m_text)
            return a.m_text == b.m_text;
        return std::strcmp(a.m_text, b.m_text) == 0;
    case Variant::Integer:
    case Variant::Real:
    case Variant::IpAddress:
        return a.m_value == b.m_value;
    }
    return false;
}

bool Variant::toInteger(qint32& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
    case IpAddress:
        result = m_value;
        return true;
    case Real:
        // Division truncates toward zero: -2.75 gives -2.
        result = m_value / 65536;
        return true;
    case String:
        return fail(error, "Can't convert string to integer");
    default:
        return fail(error, "Can't convert unknown type to integer");
    }
}

bool Variant::toReal(qint32& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
        if (m_value < -32768 || m_value > 32767)
            return fail(error, "Can't convert integer to real: value out of range");
        result = qint32(qint64(m_value) * 65536);
        return true;
    case Real:
    case IpAddress:
        result = m_value;
        return true;
    case String:
        return fail(error, "Can't convert string to real");
    default:
        return fail(error, "Can't convert unknown type to real");
    }
}

bool Variant::toFraction(qint32& result, const char** error) const
{
    switch (m_kind) {
    case Integer: {
        if (m_bound <= 0)
            return fail(error, "Can't convert unbound integer to fraction");
        const qint64 share = qint64(m_value) * 65536 / m_bound;
        if (share > std::numeric_limits<qint32>::max() || share < std::numeric_limits<qint32>::min())
            return fail(error, "Can't convert integer to fraction: value out of range");
        result = qint32(share);
        return true;
    }
    case Real:
        result = m_value;
        return true;
    case String:
        return fail(error, "Can't convert string to fraction");
    case IpAddress:
        return fail(error, "Can't convert ip address to fraction");
    default:
        return fail(error, "Can't convert unknown type to fraction");
    }
}

bool Variant::toIpAddress(quint32& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
    case IpAddress:
        result = quint32(m_value);
        return true;
    case Real:
        return fail(error, "Can't convert real to ip address");
    case String:
        return fail(error, "Can't convert string to ip address");
    default:
        return fail(error, "Can't convert unknown type to ip address");
    }
}

void Variant::realText(qint32 value, char* buffer, std::size_t size)
{
    const qint64 v = value;
    const qint64 magnitude = v < 0 ? -v : v;
    const int whole = int(v / 65536); // toward zero; fits 16 bits for every 32-bit value
    const unsigned thousandths = unsigned(((magnitude & 0xFFFF) * 1000) >> 16);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", thousandths);
    int last = 2;
    while (last > 0 && digits[last] == '0')
        --last;
    digits[last + 1] = 0;
    std::snprintf(buffer, size, "%s%hd.%s", (v < 0 && whole == 0) ? "-" : "", short(whole), digits);
}

bool Variant::toString(const char*& result, const char** error) const
{
    // One buffer per kind and per thread: texts stay valid until the same thread converts
    // another value of that kind.
    thread_local char integerText[12];
    thread_local char realBuffer[12];
    thread_local char addressText[16];
    switch (m_kind) {
    case Integer:
        std::snprintf(integerText, sizeof integerText, "%d", m_value);
        result = integerText;
        return true;
    case Real:
        realText(m_value, realBuffer, sizeof realBuffer);
        result = realBuffer;
        return true;
    case String:
        result = m_text;
        return true;
    case IpAddress: {
        const quint32 a = quint32(m_value);
        std::snprintf(addressText, sizeof addressText, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                      a & 0xFF);
        result = addressText;
        return true;
    }
    default:
        return fail(error, "Can't convert unknown type to string");
    }
}
