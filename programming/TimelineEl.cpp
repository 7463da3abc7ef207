#include "programming/TimelineEl.h"

#include "programming/ElementColours.h"

#include "archive/ArchiveAccess.h"
#include "archive/BinaryStream.h"
#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "model/Group.h"
#include "model/ProjectSettings.h"
#include "model/StreamSupport.h"

#include <QtCore/QBuffer>

MODEL_REGISTER_RECORD(TimelineEl)

namespace {

constexpr quint32 SpaceArray = 45;
constexpr quint32 PixelMatrixArray = 8;
constexpr quint32 DmxRecordingArray = 55;
constexpr quint32 None = 0xFFFFFFFFu;

std::function<int(quint32)>& controllerTypeLookup()
{
    static std::function<int(quint32)> lookup;
    return lookup;
}

std::function<quint32(const TimelineElParameters&)>& recordingIdLookup()
{
    static std::function<quint32(const TimelineElParameters&)> lookup;
    return lookup;
}

bool isPrebuiltEffectType(qint32 type)
{
    switch (type) {
    case 203:
    case 206:
    case 207:
    case 210:
    case 211:
    case 212:
    case 213:
    case 215:
    case 216:
    case 217:
    case 219:
        return true;
    default:
        return false;
    }
}

} // namespace

void setControllerTypeLookup(std::function<int(quint32)> lookup)
{
    controllerTypeLookup() = std::move(lookup);
}

void setRecordingIdLookup(std::function<quint32(const TimelineElParameters&)> lookup)
{
    recordingIdLookup() = std::move(lookup);
}

void TimelineEl::read(InStream& in)
{
    const quint16 v = in.version();
    if (v <= 99) {
        quint32 stored = 0;
        in >> stored;
        setType(qint32(stored));
    }

    std::set<FixOrGroupKey> rows;
    Model::readCounted(in, ClassCode::Set, [&](InStream& i) {
        FixOrGroupKey key;
        Model::readRecord(i, key);
        if (v <= 36 && key.kind() == RowKind::FixtureSubUnit) {
            // Such keys kept their id in bytes 3-4.
            const quint64 id = (key.value >> 24) & 0xFFFF;
            key.value &= ~(quint64(0xFFFF) << 8) & ~(quint64(0xFFFF) << 24);
            key.value |= id << 8;
        }
        rows.insert(key);
    });
    if (v <= 198) {
        // The simulation's audio output was stored as id 0xFFFF.
        bool removed = false;
        for (auto it = rows.begin(); it != rows.end();) {
            if (it->kind() == RowKind::AudioOutput && it->number() == 0xFFFF) {
                it = rows.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        if (removed)
            rows.insert(makeRowKey(RowKind::AudioOutput, SimulationAudio));
    }
    linkedRows = std::move(rows);

    quint32 storedPath = 0, storedSkewType = 0, storedRepeat = 0, storedBuddies = 0;
    in >> storedPath >> storedSkewType >> skewParameter >> storedRepeat >> storedBuddies;
    path = qint32(storedPath);
    skewType = qint32(storedSkewType);
    skewRepeat = qint32(storedRepeat);
    skewBuddies = qint32(storedBuddies);

    if (v > 99) {
        quint32 target = 0;
        in >> target;
        controllerTarget = qint32(target);
    } else {
        setLegacyColours(in, readColourList(in));
        if (v >= 62) {
            quint32 target = 0;
            in >> target;
            controllerTarget = qint32(target);
        }
    }

    parameters.read(in);

    // Old streams stored the skew angle turned. Only the 2D types keep an angle in the skew
    // parameter; for the others it holds the skew direction, which must stay as stored.
    if (v <= 438 && isTwoDElementType(type()))
        setSkewAngle(turnLegacyAngle(skewAngle()));

    clearLegacyColours(in);
}

void TimelineEl::write(OutStream& out) const
{
    Model::writeSet(out, linkedRows);
    out << quint32(path) << quint32(skewType) << skewParameter << quint32(skewRepeat) << quint32(skewBuddies)
        << quint32(controllerTarget);
    parameters.write(out);
}

TimelineEl TimelineEl::fromByteArray(const QByteArray& bytes)
{
    TimelineEl element;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(0xFFFF);
    element.read(in);
    in.checkRead();
    return element;
}

QByteArray TimelineEl::toByteArray() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.setDevice(&buffer);
        write(out);
    }
    buffer.close();
    return bytes;
}

bool operator==(const TimelineEl& a, const TimelineEl& b)
{
    return a.linkedRows == b.linkedRows && a.path == b.path && a.skewType == b.skewType
           && a.skewParameter == b.skewParameter && a.skewRepeat == b.skewRepeat && a.skewBuddies == b.skewBuddies
           && a.controllerTarget == b.controllerTarget && a.parameters == b.parameters;
}

void TimelineEl::mergeMixed(const TimelineEl& other)
{
    if (type() != other.type()) {
        parameters.setType(-1);
        return;
    }
    linkedRows.insert(other.linkedRows.begin(), other.linkedRows.end());
    if (type() != -1) {
        if (path != other.path)
            path = -1;
        if (skewType != other.skewType)
            skewType = -1;
        if (isTwoDElementType(type())) {
            if (skewAngle() != other.skewAngle())
                setSkewAngle(0xFFFF);
            if (skewPercent() != other.skewPercent())
                setSkewPercent(0xFFFF);
        } else if (skewParameter != other.skewParameter) {
            skewParameter = 0xFFFFFFFFu;
        }
        if (skewRepeat != other.skewRepeat)
            skewRepeat = -1;
        if (skewBuddies != other.skewBuddies)
            skewBuddies = -1;
    }
    if (controllerTarget != other.controllerTarget)
        controllerTarget = -1;
    parameters.mergeMixed(other.parameters);
}

void TimelineEl::applyEdited(const TimelineEl& merged)
{
    if (merged.type() != -1 && merged.type() != type())
        return;
    if (merged.path != -1)
        path = merged.path;
    if (merged.skewType != -1)
        skewType = merged.skewType;
    if (merged.skewRepeat != -1)
        skewRepeat = merged.skewRepeat;
    if (merged.skewBuddies != -1)
        skewBuddies = merged.skewBuddies;
    if (merged.controllerTarget != -1)
        controllerTarget = merged.controllerTarget;
    if (isTwoDElementType(type())) {
        if (merged.skewAngle() != 0xFFFF)
            setSkewAngle(merged.skewAngle());
        if (merged.skewPercent() != 0xFFFF)
            setSkewPercent(merged.skewPercent());
    } else if (merged.skewParameter != 0xFFFFFFFFu) {
        skewParameter = merged.skewParameter;
    }
    if (merged.type() != -1)
        parameters.applyEdited(merged.parameters);
}

quint8 TimelineEl::firstRowKind() const
{
    return linkedRows.empty() ? 0 : linkedRows.begin()->kind();
}

bool TimelineEl::isLinkable() const
{
    // Without rows there is nothing to build frames for.
    if (linkedRows.empty())
        return type() == 15;
    const quint8 kind = firstRowKind();
    if (isPrebuiltEffectType(type()))
        return kind != RowKind::Controller && kind != RowKind::ContentTarget;
    if (type() == 200)
        return kind >= 20 || (kind != RowKind::Controller && kind != RowKind::ContentTarget && kind != RowKind::AudioOutput);
    return type() == 15;
}

std::pair<quint32, quint32> TimelineEl::frameArraySource() const
{
    if (type() == 15)
        return {DmxRecordingArray, recordingId()};
    if (!linkedRows.empty()) {
        const quint8 kind = firstRowKind();
        const bool effect = isPrebuiltEffectType(type()) && kind != RowKind::Controller && kind != RowKind::ContentTarget;
        const bool media = type() == 200 && kind != RowKind::Controller && kind != RowKind::ContentTarget
                           && kind != RowKind::AudioOutput;
        if (effect || media)
            return {PixelMatrixArray, pixelMatrixId()};
    }
    return {None, None};
}

quint32 TimelineEl::recordingId() const
{
    if (type() != 15 || !recordingIdLookup())
        return None;
    return recordingIdLookup()(parameters);
}

quint32 TimelineEl::pixelMatrixId() const
{
    if (linkedRows.size() != 1)
        return None;
    const FixOrGroupKey key = *linkedRows.begin();
    switch (key.kind()) {
    case RowKind::Space: {
        const Archive::ConstObjectPtr<Space> space(Archive::getObjectInContext(SpaceArray, key.number()));
        return space ? space->spaceValue() : None;
    }
    case RowKind::PixelMatrix:
        return key.number();
    case RowKind::Group: {
        const Archive::ConstObjectPtr<Group> group(Archive::getObjectInContext(Group::ArrayId, key.number()));
        return group ? group->getFixtureSamplerNumber() : None;
    }
    default:
        return None;
    }
}

bool TimelineEl::contentDiffers(const TimelineEl& other) const
{
    return type() == other.type() && parameters.contentDiffers(other.parameters);
}

bool TimelineEl::hasContentTargetRow() const
{
    for (const FixOrGroupKey& key : linkedRows) {
        if (key.kind() == RowKind::ContentTarget)
            return true;
        if (key.kind() == RowKind::Controller && controllerTypeLookup()) {
            const int code = controllerTypeLookup()(key.number());
            if (code >= 0 && (code & ~1) == 4)
                return true;
        }
    }
    return false;
}
