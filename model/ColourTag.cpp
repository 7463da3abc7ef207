#include "model/ColourTag.h"

#include "model/ObjectLookup.h"

MODEL_REGISTER_CLASS(ColourTag)

QString ColourTag::toHexString() const
{
    return QStringLiteral("#%1%2%3")
        .arg((m_colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((m_colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(m_colour & 0xFF, 2, 16, QLatin1Char('0'));
}

void ColourTag::read(InStream& in)
{
    quint32 colour = 0;
    in >> colour;
    m_colour = colour;
}

void ColourTag::write(OutStream& out) const
{
    out << quint32(m_colour);
}

QColor colourTagColour(quint32 tagId)
{
    const Archive::ConstObjectPtr<ColourTag> tag = Model::findObjectOf<ColourTag>(ColourTag::ArrayId, tagId);
    return tag ? QColor::fromRgb(QRgb(tag->getColour() & 0xFFFFFFu)) : QColor();
}
