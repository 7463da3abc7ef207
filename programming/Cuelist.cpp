#include "programming/Cuelist.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"
#include "nimbet_core/Assert.h"

MODEL_REGISTER_CLASS(Cuelist)
MODEL_REGISTER_RECORD(Cue)

Cue::Cue(qint32 n)
    : number(n)
{
    look.setFadeTime(DefaultFadeTime);
}

void Cue::read(InStream& in)
{
    Model::readRecord(in, look);
    macros.clear();
    if (in.version() > 90) {
        Model::readVector(in, macros);
        in >> number;
        return;
    }
    quint16 count = 0;
    in >> number >> count;
    in.checkRead();
    for (quint16 i = 0; i < count; ++i) {
        quint16 kind = 0;
        quint32 value = 0;
        in >> kind >> value;
        in.checkRead();
        CueMacro macro;
        macro.setKind(kind);
        if (kind == CueMacro::DaliKind && macro.daliMacro())
            *macro.daliMacro() = DaliActionData::fromLayoutA(value);
        else
            macro.setValue(value);
        macros.push_back(std::move(macro));
    }
    in >> number;
}

void Cue::write(OutStream& out) const
{
    Model::writeRecord(out, look);
    Model::writeVector(out, macros);
    out << number;
}

void Cuelist::read(InStream& in)
{
    m_cues.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        m_cues.emplace_back();
        Model::readRecord(i, m_cues.back());
    });
}

void Cuelist::write(OutStream& out) const
{
    Model::writeVector(out, m_cues);
}

Cuelist::iterator Cuelist::findCue(qint32 number)
{
    for (auto it = m_cues.begin(); it != m_cues.end(); ++it)
        if (it->number >= number)
            return it;
    return m_cues.end();
}

Cuelist::iterator Cuelist::insertCueAt(iterator position, qint32 number)
{
    return m_cues.insert(position, Cue(number));
}

qint32 Cuelist::insertCue(qint32 index)
{
    if (index < 0 || index > qint32(m_cues.size()))
        index = qint32(m_cues.size());
    m_cues.insert(m_cues.begin() + index, Cue());
    return index;
}

void Cuelist::removeCue(quint32 cueIdx)
{
    NIMBET_ASSERT(cueIdx < m_cues.size());
    m_cues.erase(m_cues.begin() + cueIdx);
}

qint32 Cuelist::lastCueIndexAtOrBefore(qint32 number) const
{
    qint32 count = 0;
    for (const Cue& cue : m_cues) {
        if (cue.number > number)
            break;
        ++count;
    }
    return count - 1;
}
