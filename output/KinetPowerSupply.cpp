#include "output/KinetPowerSupply.h"

#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(KinetPowerSupply)

void KinetPowerSupply::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= TypeFieldsSince) {
        in >> m_type.name >> m_type.portCount >> m_type.typeByte >> m_type.flag;
    } else {
        // The old type value is resolved by the load fix-ups against the supply library.
        quint32 legacyType = 0;
        in >> legacyType;
        in.checkRead();
        m_type = SupplyType();
        if (const auto legacy = legacyStreamedData(in))
            legacy->kinetSupplyTypes[streamObjectId(in)] = legacyType;
    }
    in >> m_address;
    m_identity.readInOwner(in);
    in >> m_secondText;
}

void KinetPowerSupply::write(OutStream& out) const
{
    out << m_type.name << m_type.portCount << m_type.typeByte << m_type.flag << m_address;
    m_identity.writeInOwner(out);
    out << m_secondText;
}

bool kinetSupplyTypeNamesMatch(const QString& a, const QString& b)
{
    const auto simplified = [](const QString& s) {
        QString out;
        for (const QChar c : s)
            if (c.isLetterOrNumber())
                out += c.toCaseFolded();
        return out;
    };
    return simplified(a) == simplified(b);
}
