#pragma once
// One colour of the project's palette of colour tags (array 59). Groups and other objects refer
// to a tag by its number, so recolouring the tag recolours them all.

#include "model/ArchiveTypes.h"

#include <QtGui/QColor>

class ColourTag : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 758;
    static constexpr quint32 ArrayId = 59;

    ColourTag() = default;
    explicit ColourTag(unsigned int colour)
        : m_colour(colour)
    {
    }

    // 0xRRGGBB.
    unsigned int getColour() const { return m_colour; }
    void setColour(unsigned int colour) { m_colour = colour; }
    // "#rrggbb" in lower-case hexadecimal.
    QString toHexString() const;

    friend bool operator==(const ColourTag& a, const ColourTag& b) { return a.m_colour == b.m_colour; }

    // uint32 colour.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ColourTag* clone() const override { return new ColourTag(*this); }

private:
    unsigned int m_colour = 0;
};

// The colour of the tag with that number in the current database; an invalid colour when there
// is no such tag.
QColor colourTagColour(quint32 tagId);
