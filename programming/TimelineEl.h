#pragma once
// The content of one element of a timeline (or of a look fragment or a saved preset): the rows
// it is placed on, how its effect is skewed in time across those rows, its crossfade path and
// its typed parameters. Its times belong to the fragment that holds it.

#include "programming/TimelineElParameters.h"

#include "model/FixOrGroupKey.h"

#include <QtCore/QByteArray>

#include <functional>
#include <set>
#include <utility>

class InStream;
class OutStream;

// Row key kinds a timeline element tells apart (byte 0 of the key).
namespace RowKind {
inline constexpr quint8 Fixture = 1;
inline constexpr quint8 FixtureElement = 2;
inline constexpr quint8 Group = 3;
inline constexpr quint8 PixelMatrix = 4;
inline constexpr quint8 Scenes = 5;
inline constexpr quint8 DaliInterface = 6;
inline constexpr quint8 FixtureSubUnit = 7;
inline constexpr quint8 DaliGroup = 8;
inline constexpr quint8 Controller = 10;
inline constexpr quint8 ContentTarget = 13;
inline constexpr quint8 AudioOutput = 19;
inline constexpr quint8 Space = 22;
} // namespace RowKind

class TimelineEl {
public:
    static constexpr quint32 ArchiveTypeId = 193;
    // The simulation's audio output among the audio rows.
    static constexpr quint16 SimulationAudio = 40;

    TimelineEl() = default;

    qint32 type() const { return parameters.type(); }
    void setType(qint32 type) { parameters.setType(type); }

    // The skew parameter: one int32 direction for the types outside 200-219, the skew angle
    // (low 16 bits) and percentage (high 16 bits) for the 2D types.
    qint32 skewDirection() const { return qint32(skewParameter); }
    void setSkewDirection(qint32 direction) { skewParameter = quint32(direction); }
    quint16 skewAngle() const { return quint16(skewParameter & 0xFFFF); }
    quint16 skewPercent() const { return quint16(skewParameter >> 16); }
    void setSkewAngle(quint16 angle) { skewParameter = (skewParameter & 0xFFFF0000u) | angle; }
    void setSkewPercent(quint16 percent) { skewParameter = (skewParameter & 0xFFFFu) | (quint32(percent) << 16); }

    void read(InStream& in);
    void write(OutStream& out) const;
    // The byte form the timeline editor keeps element contents in: the current layout, without
    // a header. A damaged byte array throws std::runtime_error.
    static TimelineEl fromByteArray(const QByteArray& bytes);
    QByteArray toByteArray() const;

    friend bool operator==(const TimelineEl& a, const TimelineEl& b);
    friend bool operator!=(const TimelineEl& a, const TimelineEl& b) { return !(a == b); }

    // Multi-selection: folds another selected element into a merged record, and writes a merged
    // record's determined fields back into an element.
    void mergeMixed(const TimelineEl& other);
    void applyEdited(const TimelineEl& merged);

    // Whether the element is rendered ahead into a frame array of its own, and the object its
    // frames are built from ({array id, object id}, {-1, -1} when none).
    bool isLinkable() const;
    std::pair<quint32, quint32> frameArraySource() const;
    quint32 recordingId() const;
    // The pixel matrix the element's single row resolves to; 0xFFFFFFFF when none.
    quint32 pixelMatrixId() const;
    bool contentDiffers(const TimelineEl& other) const;
    // True when a row is a content target, or a controller of type 4 or 5.
    bool hasContentTargetRow() const;
    // The kind of the smallest row key; 0 without rows.
    quint8 firstRowKind() const;

    std::set<FixOrGroupKey> linkedRows;
    qint32 path = 0;
    qint32 skewType = 0;
    quint32 skewParameter = 0;
    qint32 skewRepeat = 1;
    qint32 skewBuddies = 1;
    qint32 controllerTarget = -1;
    TimelineElParameters parameters;
};

// The controller type code of a controller object id (array 19), -1 when there is none. The
// controller model installs it; until then no controller row counts as a content target.
void setControllerTypeLookup(std::function<int(quint32 controllerId)> lookup);
// The DMX recording id of a type-15 element's parameters; installed with the recording record.
void setRecordingIdLookup(std::function<quint32(const TimelineElParameters&)> lookup);

inline FixOrGroupKey makeRowKey(quint8 kind, quint16 id, quint8 subUnit = 0)
{
    return FixOrGroupKey(quint64(kind) | quint64(id >> 8) << 8 | quint64(id & 0xFF) << 16 | quint64(subUnit) << 24);
}
inline quint16 rowKeyId(const FixOrGroupKey& key)
{
    return key.number();
}
