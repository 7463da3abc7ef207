#pragma once
// The mapping of moving content onto a video controller's output: compositions with their
// content targets (rectangles of the output into which content is drawn, each placed up to eight
// times) and adjustments (rectangles in which colour gains apply). Both rectangles may be limited
// by an output mask.

#include "archive/project/ModelInterfaces.h"
#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"
#include "nimbet_core/Image.h"

#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtCore/QUuid>

#include <map>

// A mask over a target's rectangle: none, a mask drawn from two parameters, or an image.
class OutputMask {
public:
    static constexpr quint32 ArchiveTypeId = 402;
    enum Kind : quint8 { None = 0, Parameters = 1, ImageMask = 2 };

    // The largest mask a stream may carry (pixels).
    static constexpr qint64 MaxPixels = qint64(8192) * 8192;

    quint8 kind = None;
    bool inverted = false;
    quint8 firstParameter = 0;
    quint8 secondParameter = 0;
    QString path;      // kind 2, when the resource id is null
    QUuid resourceId;  // kind 2
    Image image;       // kinds 1 and 2: the owner's size, 8-bit samples; shared between copies

    void clear() { *this = OutputMask(); }

    // The kind, path and resource as the project storage code sees them; setting them keeps
    // the rest.
    ProjectModel::OutputMask reference() const { return {kind, path, resourceId}; }
    void setReference(const ProjectModel::OutputMask& reference)
    {
        kind = reference.kind;
        path = reference.path;
        resourceId = reference.uuid;
    }

    // The framed mask (402) of an owner of the given size. Kinds 1 and 2 carry exactly the bytes
    // of an 8-bit image of that size: the image when it has that size, else a blank one; an owner
    // without a valid size stores no image, so the mask is stored as kind 0.
    void writeFramed(OutStream& out, const QSize& ownerSize) const;
    // Reads the framed mask of an owner of the given size. The size goes into the stream's
    // context value 2 while the mask is read, and the value there before is put back, also when
    // the read fails. A size that is not positive or larger than MaxPixels is a stream error.
    void readFramed(InStream& in, const QSize& ownerSize);

    friend bool operator==(const OutputMask& a, const OutputMask& b);
};

// Makes `mask` a shape mask (kind 1) of the two shape values and renders its 8-bit image at
// `size`: a rectangle filling the size whose corners are rounded by `roundness` percent of half
// the shorter side (100 and above: an ellipse-ended capsule) and whose edge fades out over the
// `feather` pixels inside it. A size without area, or larger than the mask limit, stores the
// values with no image.
void buildAdjustmentMask(OutputMask& mask, const QSize& size, quint8 roundness, quint8 feather);

// The plain base of the rectangles.
struct QmzTargetBase {
    QSize size{-1, -1};
    qint32 rotation = 0;
    QPointF position;
    OutputMask mask;
};

class ContentTargetInstance {
public:
    static constexpr quint32 ArchiveTypeId = 257;

    QPointF position;
    quint8 flags = 0; // bit 0 mirrored, bit 1 flipped, bit 2 rotation inverted

    void setFlag(quint8 mask, bool on) { flags = on ? quint8(flags | mask) : quint8(flags & ~mask); }
    void setMirrored(bool on) { setFlag(0x01, on); }
    void setFlipped(bool on) { setFlag(0x02, on); }
    void setRotationInverted(bool on) { setFlag(0x04, on); }
    bool getMirrored() const { return flags & 0x01; }
    bool getFlipped() const { return flags & 0x02; }
    bool isRotationInverted() const { return flags & 0x04; }

    // QPointF position, uint8 flags.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const ContentTargetInstance&, const ContentTargetInstance&) = default;
};

class ContentTarget : public QmzTargetBase {
public:
    static constexpr quint32 ArchiveTypeId = 253;
    static constexpr int MaxInstances = 8;

    bool getWrapOnX() const { return m_wrapOnX; }
    void setWrapOnX(bool on) { m_wrapOnX = on; }
    bool getWrapOnY() const { return m_wrapOnY; }
    void setWrapOnY(bool on) { m_wrapOnY = on; }
    quint32 getBlurRadius() const { return m_blurRadius; }
    void setBlurRadius(quint32 radius) { m_blurRadius = radius; }
    quint8 getMultiplier() const { return m_multiplier; }
    void setMultiplier(unsigned char multiplier) { m_multiplier = multiplier; }

    // A default instance under the lowest free id 0..7; -1 when all eight are used.
    int addInstance();
    bool insertInstance(quint8 id, const ContentTargetInstance& instance);
    void removeInstance(quint8 id) { m_instances.erase(id); }
    bool hasInstance(quint8 id) const { return m_instances.count(id) != 0; }
    ContentTargetInstance* getInstance(quint8 id);
    const ContentTargetInstance* getInstance(quint8 id) const;
    int getFirstInstanceId() const;
    int getLastInstanceId() const;
    int getNextInstanceId(int id) const;
    int getPreviousInstanceId(int id) const;
    int instanceCount() const { return int(m_instances.size()); }
    const std::map<quint8, ContentTargetInstance>& instances() const { return m_instances; }

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const ContentTarget& a, const ContentTarget& b);

private:
    bool m_wrapOnX = false;
    bool m_wrapOnY = false;
    quint32 m_blurRadius = 0;
    quint8 m_multiplier = 1;
    std::map<quint8, ContentTargetInstance> m_instances;
};

class Composition : public Archive::ObjectBase, public ProjectModel::ContentTargetMasks {
public:
    static constexpr quint32 ArchiveTypeId = 250;
    // The packed instance id of no instance.
    static constexpr quint8 NoInstance = 255;

    // (target id << 4) | instance id; target ids above 15 have no packed form.
    static quint8 packedId(quint8 targetId, quint8 instanceId)
    {
        return targetId > 15 || instanceId > 15 ? NoInstance : quint8(targetId << 4 | instanceId);
    }

    const QString& getUserName() const { return m_id.getUserName(); }
    void setUserName(const QString& name) { m_id.setUserName(name); }
    const UserObjectId& userId() const { return m_id; }
    void setUserId(const UserObjectId& id) { m_id = id; }
    quint32 getControllerNumber() const { return m_controller; }
    void setControllerNumber(quint32 controller) { m_controller = controller; }

    ContentTarget* getContentTarget(quint8 id);
    const ContentTarget* getContentTarget(quint8 id) const;
    bool hasContentTarget(quint8 id) const override { return m_targets.count(id) != 0; }
    bool insertContentTarget(quint8 id, const ContentTarget& target);
    void removeContentTarget(quint8 id) { m_targets.erase(id); }
    const std::map<quint8, ContentTarget>& contentTargets() const { return m_targets; }

    // Adds an instance at the position to the target (made with the size when it is new);
    // answers its packed id, 255 when the target has all eight instances or the target id has
    // no packed form.
    quint8 addContentTarget(quint8 targetId, const QSize& size, const QPointF& position);
    void removeContentTargetInstance(quint8 packed);
    bool hasContentTargetInstance(quint8 packed) const;
    quint32 getFirstContentTargetInstance() const override;
    quint8 getLastContentTargetInstance() const;
    quint32 getNextContentTargetInstance(quint32 packed) const override;
    quint8 getPreviousContentTargetInstance(quint8 packed) const;
    int getContentTargetInstanceCount() const;

    // The masks of the targets, as the project storage code sees them.
    ProjectModel::OutputMask contentTargetMask(quint8 targetId) const override;
    void setContentTargetMask(quint8 targetId, const ProjectModel::OutputMask& mask) override;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Composition* clone() const override { return new Composition(*this); }

    friend bool operator==(const Composition& a, const Composition& b)
    {
        return a.m_id == b.m_id && a.m_controller == b.m_controller && a.m_targets == b.m_targets;
    }

private:
    UserObjectId m_id;
    quint32 m_controller = 0xFFFFFFFF;
    std::map<quint8, ContentTarget> m_targets;
};

class Adjustment : public Archive::ObjectBase, public QmzTargetBase, public ProjectModel::OutputMaskHolder {
public:
    static constexpr quint32 ArchiveTypeId = 401;

    const QString& getUserName() const { return m_id.getUserName(); }
    void setUserName(const QString& name) { m_id.setUserName(name); }
    const UserObjectId& userId() const { return m_id; }
    void setUserId(const UserObjectId& id) { m_id = id; }
    quint32 getControllerNumber() const { return m_controller; }
    void setControllerNumber(quint32 controller) { m_controller = controller; }
    QPointF getRotationCentre() const { return m_rotationCentre; }
    void setRotationCentre(const QPointF& centre) { m_rotationCentre = centre; }

    float getRedGain() const { return m_redGain; }
    void setRedGain(float gain) { m_redGain = gain; }
    float getGreenGain() const { return m_greenGain; }
    void setGreenGain(float gain) { m_greenGain = gain; }
    float getBlueGain() const { return m_blueGain; }
    void setBlueGain(float gain) { m_blueGain = gain; }
    float getIntensityGain() const { return m_intensityGain; }
    void setIntensityGain(float gain) { m_intensityGain = gain; }
    bool isRotationInverted() const { return m_rotationInverted; }
    void setRotationInverted(bool on) { m_rotationInverted = on; }

    ProjectModel::OutputMask outputMask() const override;
    void setOutputMask(const ProjectModel::OutputMask& mask) override;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Adjustment* clone() const override { return new Adjustment(*this); }

    friend bool operator==(const Adjustment& a, const Adjustment& b);

private:
    UserObjectId m_id;
    quint32 m_controller = 0xFFFFFFFF;
    QPointF m_rotationCentre;
    float m_redGain = 1.0f;
    float m_greenGain = 1.0f;
    float m_blueGain = 1.0f;
    float m_intensityGain = 1.0f;
    bool m_rotationInverted = false;
};

// An adjustment as old controllers stored it inline (read by the controller's reader). The two
// old mask values are the shape values of a shape mask.
struct OldInlineAdjustment {
    QString name; // streams from 77
    QPointF rotationCentre;
    QSize size;
    qint32 rotation = 0;
    QPointF position;
    quint32 oldMask[2] = {0, 0};
    float gains[4] = {1, 1, 1, 1}; // red, green, blue, intensity

    void read(InStream& in);
};
