#pragma once
// The engine's trigger value: what a trigger match captures from incoming data, what scripts,
// the simulation and Enqueue Trigger actions hand to a trigger, and what actions read as their
// arguments. It holds an integer with an inclusive upper bound, a 16.16 real, a byte string, an
// IPv4 address, or nothing, and converts between them with fixed rules and error texts.
//
// A plain record of three words; the string is the only heap data. A Variant belongs to one
// thread at a time. The conversions allocate nothing: the texts of numbers and addresses are
// written into buffers of the calling thread, valid until that thread converts another value
// of the same kind.

#include <QtCore/QtGlobal>

#include <vector>

class Variant {
public:
    enum Kind : quint32 {
        Integer = 0,
        Real = 1,
        String = 2,
        IpAddress = 3,
        None = 4,
    };

    Variant() = default;
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant integer(qint32 value, qint32 bound = -1);
    static Variant real(qint32 value16_16);
    static Variant string(const char* text, int length = -1);
    static Variant ipAddress(quint32 address);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == None; }
    // For Integer the inclusive upper bound (0 or less: unbound); -1 for the other kinds, except
    // that a string keeps the bound it had.
    qint32 bound() const { return m_bound; }
    // The raw 32-bit payload of Integer, Real and IpAddress (0 for the others).
    qint32 rawValue() const { return (m_kind == String || m_kind == None) ? 0 : m_value; }
    // The text of a String, null for an absent text or another kind.
    const char* text() const { return m_kind == String ? m_text : nullptr; }

    void setInteger(qint32 value, qint32 bound);
    void setReal(qint32 value16_16);
    // Copies length bytes (-1: up to the terminating zero), stopping early at a zero byte. A null
    // text gives a String without text. The bound is left as it was.
    void setString(const char* text, int length = -1);
    void setIpAddress(quint32 address);
    void clear();

    // Each conversion returns true and writes its result, or returns false, leaves the result
    // untouched and, when error is given, points it at a fixed error text.
    bool toInteger(qint32& result, const char** error = nullptr) const;
    // Integers outside -32768..32767 do not fit a 16.16 value and fail.
    bool toReal(qint32& result, const char** error = nullptr) const;
    // A bound integer becomes the share of its range: value × 65536 / bound.
    bool toFraction(qint32& result, const char** error = nullptr) const;
    bool toIpAddress(quint32& result, const char** error = nullptr) const;
    // A String gives its own text (may be null); numbers and addresses a text in the calling
    // thread's buffer of that kind.
    bool toString(const char*& result, const char** error = nullptr) const;

    // The text of a 16.16 value: the integer part, a full stop and the thousandths without
    // trailing zeros ("1.0", "-0.5", "0.05"), written into buffer (at least 12 bytes).
    static void realText(qint32 value16_16, char* buffer, std::size_t size);

    // Same kind, same bound and the same value or text. Kinds outside the list never compare equal.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    void freeText();
    void copyFrom(const Variant& other);

    Kind m_kind = None;
    union {
        qint32 m_value;
        char* m_text = nullptr;
    };
    qint32 m_bound = -1;
};

using VariantList = std::vector<Variant>;
