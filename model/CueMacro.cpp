#include "model/CueMacro.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_RECORD(CueMacro)
MODEL_REGISTER_RECORD(DaliMacro)

CueMacro::CueMacro(const CueMacro& other)
    : m_kind(other.m_kind)
    , m_value(other.m_value)
    , m_daliMacro(other.m_daliMacro ? std::make_unique<DaliMacro>(*other.m_daliMacro) : nullptr)
{
}

CueMacro& CueMacro::operator=(const CueMacro& other)
{
    if (this != &other) {
        m_kind = other.m_kind;
        m_value = other.m_value;
        m_daliMacro = other.m_daliMacro ? std::make_unique<DaliMacro>(*other.m_daliMacro) : nullptr;
    }
    return *this;
}

void CueMacro::reset()
{
    m_daliMacro.reset();
    m_kind = 0;
}

void CueMacro::setKind(qint32 kind)
{
    // The kind is stored in 16 bits: a kind that would not survive a save is refused.
    if (kind < 0 || kind > 0xFFFF)
        return;
    if (kind != m_kind)
        reset();
    m_kind = kind;
    if (kind == DaliKind)
        m_daliMacro = std::make_unique<DaliMacro>();
}

bool operator==(const CueMacro& a, const CueMacro& b)
{
    if (a.m_kind != b.m_kind)
        return false;
    if (a.m_kind == CueMacro::DaliKind)
        return a.m_daliMacro && b.m_daliMacro ? *a.m_daliMacro == *b.m_daliMacro : a.m_daliMacro == b.m_daliMacro;
    return a.m_value == b.m_value;
}

void CueMacro::read(InStream& in)
{
    quint16 kind = 0;
    in >> kind;
    reset();
    m_value = 0;
    m_kind = kind;
    const quint16 v = in.version();
    if (v >= 177) {
        if (m_kind == DaliKind) {
            m_daliMacro = std::make_unique<DaliMacro>();
            Model::readRecord(in, *m_daliMacro);
        } else {
            in >> m_value;
        }
    } else if (v >= 120) {
        quint64 word = 0;
        in >> word;
        // Every macro of these versions held the DALI word; only kind 5 keeps a DALI macro.
        if (m_kind == DaliKind)
            m_daliMacro = std::make_unique<DaliMacro>(DaliActionData::fromLayoutB(word));
        else
            m_value = quint32(word);
    } else {
        quint32 word = 0;
        in >> word;
        if (m_kind == DaliKind)
            m_daliMacro = std::make_unique<DaliMacro>(DaliActionData::fromLayoutA(word));
        else
            m_value = word;
    }
}

void CueMacro::write(OutStream& out) const
{
    out << quint16(m_kind);
    if (m_kind == DaliKind && m_daliMacro)
        Model::writeRecord(out, *m_daliMacro);
    else if (m_kind == DaliKind)
        Model::writeRecord(out, DaliMacro());
    else
        out << m_value;
}
