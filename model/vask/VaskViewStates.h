#pragma once
// The override settings of the second product line and the saved states of its views. Nothing
// in this model interprets their values beyond the accessors here.

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"
#include "model/LocationData.h"
#include "model/ViewStates.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <map>

namespace Vask {

class OverrideProperties : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 382;

    quint8 firstByte = 3;
    quint8 secondByte = 4;
    quint8 thirdByte = 10;      // stored from version 170
    quint32 firstNumber = 15;
    quint32 secondNumber = 18;
    bool flag = true;
    quint32 reference = 0xFFFFFFFFu; // this and the next two from version 171
    QUuid uuid;
    QString text;
    quint32 colour = 0xFF000000; // from version 196
    quint8 fourthByte = 0;       // from version 187, after the colour when both are there

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    OverrideProperties* clone() const override { return new OverrideProperties(*this); }
    friend bool operator==(const OverrideProperties& a, const OverrideProperties& b)
    {
        return a.firstByte == b.firstByte && a.secondByte == b.secondByte && a.thirdByte == b.thirdByte
               && a.firstNumber == b.firstNumber && a.secondNumber == b.secondNumber && a.flag == b.flag
               && a.reference == b.reference && a.uuid == b.uuid && a.text == b.text && a.colour == b.colour
               && a.fourthByte == b.fourthByte;
    }
};

class ProjectViewState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 353;

    std::map<quint16, qint32> keyedValues;
    quint16 activeView = 1;
    bool flag = true;

    // The value of the key, -1 when it has none.
    qint32 keyedValue(quint16 key) const;
    void setKeyedValue(quint16 key, qint32 value) { keyedValues[key] = value; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ProjectViewState* clone() const override { return new ProjectViewState(*this); }
    friend bool operator==(const ProjectViewState& a, const ProjectViewState& b)
    {
        return a.keyedValues == b.keyedValues && a.activeView == b.activeView && a.flag == b.flag;
    }
};

// The plan view state of the panorama view: a plan state under its own type id.
class PanoramaViewState : public AbstractPlanState {
public:
    static constexpr quint32 ArchiveTypeId = 352;
    quint32 typeId() const override { return ArchiveTypeId; }
    PanoramaViewState* clone() const override { return new PanoramaViewState(*this); }
};

// The schedule view's state: the site location it shows (distinct from the main product's
// schedule view state).
class ScheduleViewState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 379;

    LocationData location;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ScheduleViewState* clone() const override { return new ScheduleViewState(*this); }
    friend bool operator==(const ScheduleViewState& a, const ScheduleViewState& b) { return a.location == b.location; }
};

} // namespace Vask
