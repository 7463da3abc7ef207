#pragma once
// Parameter records defined by the tests, installed for chosen element type codes while a test
// runs: they show the holder's dispatch, framing and version branches independently of the
// real records of each element type.

#include "programming/ContourParameters.h"
#include "programming/ElementColours.h"
#include "programming/ElementRecord.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

namespace ProgrammingTest {

// A u32 with its mixed marker, one colour (taken from the legacy colours of old streams) and a
// contour.
struct ContourRecord {
    quint32 value = 7;
    RGBData colour;
    ContourParameters contour;

    void read(InStream& in)
    {
        in >> value;
        if (in.version() <= 350)
            colour = legacyColour(in, 0);
        else
            colour.read(in);
        Model::readRecord(in, contour);
    }
    void write(OutStream& out) const
    {
        out << value;
        colour.write(out);
        Model::writeRecord(out, contour);
    }
    bool operator==(const ContourRecord& o) const
    {
        return value == o.value && colour == o.colour && contour == o.contour;
    }
    void mergeMixed(const ContourRecord& o)
    {
        if (value != o.value)
            value = 0xFFFFFFFF;
        mergeColour(colour, o.colour);
        contour.mergeMixed(o.contour);
    }
    void applyEdited(const ContourRecord& e)
    {
        if (e.value != 0xFFFFFFFF)
            value = e.value;
        applyColour(colour, e.colour);
        contour.applyEdited(e.contour);
    }
    bool contentDiffers(const ContourRecord& o) const { return value != o.value; }
    ContourParameters* legacyAngleContour() { return &contour; }
};

// A colour record with the old layout of type 8 and the defaults of a stored type 0.
struct ColourRecord {
    quint8 level = 0;
    quint8 legacy = 0;

    void read(InStream& in) { in >> level; }
    void write(OutStream& out) const { out << level; }
    bool operator==(const ColourRecord& o) const { return level == o.level && legacy == o.legacy; }
    void mergeMixed(const ColourRecord& o)
    {
        if (level != o.level)
            level = 0xFF;
    }
    void applyEdited(const ColourRecord& e)
    {
        if (e.level != 0xFF)
            level = e.level;
    }
    void setLegacyDefaults() { level = 200; }
    void readLegacyLayout(InStream& in)
    {
        quint16 wide = 0;
        in >> wide;
        level = quint8(wide >> 8);
        legacy = 1;
    }
};

// Installs a record type for a type code and puts the previous one back afterwards.
template <class R>
class ScopedRecord {
public:
    explicit ScopedRecord(qint32 type)
        : m_type(type)
        , m_previous(setElementRecordOps(type, elementRecordOpsOf<R>()))
    {
    }
    ~ScopedRecord() { setElementRecordOps(m_type, m_previous); }
    ScopedRecord(const ScopedRecord&) = delete;
    ScopedRecord& operator=(const ScopedRecord&) = delete;

private:
    qint32 m_type;
    const ElementRecordOps* m_previous;
};

} // namespace ProgrammingTest
