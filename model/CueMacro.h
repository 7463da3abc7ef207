#pragma once
// A macro of a cue: a kind and either a 32-bit value or, for kind 5, a DALI command the record
// owns (the DALI macro record, archive type 403).

#include "model/ArchiveTypes.h"

#include "dali/DaliActionData.h"

#include <memory>

// The DALI macro record is the DALI action value of the DALI library.
using DaliMacro = DaliActionData;

template <>
struct Archive::ArchiveTypeIdOf<DaliActionData> {
    static constexpr quint32 value = 403;
};

class CueMacro {
public:
    static constexpr quint32 ArchiveTypeId = 274;
    static constexpr qint32 DaliKind = 5;

    CueMacro() = default;
    CueMacro(const CueMacro& other);
    CueMacro& operator=(const CueMacro& other);
    CueMacro(CueMacro&&) noexcept = default;
    CueMacro& operator=(CueMacro&&) noexcept = default;
    ~CueMacro() = default;

    qint32 kind() const { return m_kind; }
    // A new kind drops the DALI macro of kind 5; kind 5 (also again) attaches a new default one.
    // Kinds outside 0-65535 (the stored range) are ignored.
    void setKind(qint32 kind);
    // Back to kind 0, without a DALI macro.
    void reset();

    quint32 value() const { return m_value; }
    void setValue(quint32 value) { m_value = value; }
    // The DALI macro of a kind-5 macro; null for other kinds.
    const DaliMacro* daliMacro() const { return m_daliMacro.get(); }
    DaliMacro* daliMacro() { return m_daliMacro.get(); }

    friend bool operator==(const CueMacro& a, const CueMacro& b);

    // uint16 kind, then for kind 5 the DALI macro record (403), otherwise uint32 value. Streams
    // of 120 to 176 hold a uint64 DALI word, of 119 and older a uint32.
    void read(InStream& in);
    void write(OutStream& out) const;

private:
    qint32 m_kind = 0;
    quint32 m_value = 0;
    std::unique_ptr<DaliMacro> m_daliMacro;
};
