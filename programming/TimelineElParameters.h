#pragma once
// The typed part of a timeline element: the element type code, the parameter record of that
// type and the number of the preset the parameters came from. The holder owns the record,
// makes the default record when the type changes and hands every record operation to the
// record of its current type (see ElementRecord.h).

#include "programming/ElementRecord.h"

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QString>

class InStream;
class OutStream;

class TimelineElParameters {
public:
    TimelineElParameters() = default;
    TimelineElParameters(const TimelineElParameters& other);
    TimelineElParameters& operator=(const TimelineElParameters& other);
    ~TimelineElParameters();

    qint32 type() const { return m_type; }
    // Releases the old record and makes the new type's default record; the preset number
    // becomes -1. Nothing happens when the type is the current one.
    void setType(qint32 type);

    qint16 presetNumber() const { return m_presetNumber; }
    void setPresetNumber(qint16 number) { m_presetNumber = number; }

    // The record when it is of type R, else null.
    template <class R>
    R* record()
    {
        return m_ops == elementRecordOpsOf<R>() ? static_cast<R*>(m_record) : nullptr;
    }
    template <class R>
    const R* record() const
    {
        return m_ops == elementRecordOpsOf<R>() ? static_cast<const R*>(m_record) : nullptr;
    }
    bool hasRecord() const { return m_record != nullptr; }

    void read(InStream& in);
    void write(OutStream& out) const;

    // False when the types differ or the type carries no record; the preset number is not
    // compared.
    friend bool operator==(const TimelineElParameters& a, const TimelineElParameters& b);
    friend bool operator!=(const TimelineElParameters& a, const TimelineElParameters& b) { return !(a == b); }

    // Multi-selection (equal types): the preset number's marker is -1.
    void mergeMixed(const TimelineElParameters& other);
    void applyEdited(const TimelineElParameters& edited);
    // For the types whose output is pre-built: whether that output would differ.
    bool contentDiffers(const TimelineElParameters& other) const;

    // The fields the timeline reads and adjusts (ElementRecord.h); neutral answers for records
    // without them: no text slot 0xFFFF, no media clip 0xFFFFFFFF, no steps 0, DALI fade code 0.
    quint16 textSlot() const;
    void setTextSlot(quint16 slot);
    quint32 mediaClipId() const;
    quint32 stepCount() const;
    quint32 stepFade() const;
    void setStepFade(quint32 fade);
    int daliFadeCode() const;

private:
    void release();

    qint16 m_presetNumber = -1;
    void* m_record = nullptr;
    const ElementRecordOps* m_ops = nullptr;
    qint32 m_type = -1;
};

// The translated display name of an element type; empty for codes outside the type table.
QString timelineElementTypeName(qint32 type);
// 0 static presets, 1 2D effects, 2 scene, 3 media, 4 DALI, 5 custom script, 6 anything else.
int timelineElementCategory(qint32 type);
bool isTwoDElementType(qint32 type);
// The types whose output is pre-built into a frame array.
bool isContentElementType(qint32 type);
// The types whose records of old streams stored the contour angle turned.
bool hasLegacyContourAngle(qint32 type);
// (450 - angle) mod 360 with a signed remainder, as old streams' angles are turned.
quint16 turnLegacyAngle(quint16 angle);

// The row classes each element type can be placed on: 0 fixtures, fixture elements and groups;
// 1 pixel matrices; 2 scenes; 3 DALI interfaces, groups and fixtures; 4 controllers and content
// targets. Filled at first use with the built-in pairs.
void registerElementTargetClass(quint32 type, quint32 targetClass);
bool elementTypeHasTargetClass(quint32 type, qint32 targetClass);
const boost::dynamic_bitset<>& elementTargetClasses(quint32 type);
