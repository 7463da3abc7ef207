#include "model/Composition.h"

#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

MODEL_REGISTER_RECORD(ContentTarget)
MODEL_REGISTER_RECORD(ContentTargetInstance)
MODEL_REGISTER_CLASS(Composition)
MODEL_REGISTER_CLASS(Adjustment)

// ---- Output mask ----

namespace {

constexpr int MaskSizeContext = 2;

bool isStorableSize(const QSize& size)
{
    return size.width() > 0 && size.height() > 0
           && qint64(size.width()) * size.height() <= OutputMask::MaxPixels;
}

// Puts a value into a context slot for the length of a scope, and the old value back after it.
class BorrowedContext {
public:
    BorrowedContext(InStream& in, int index, const QVariant& value)
        : m_in(in)
        , m_index(index)
        , m_saved(in.contextValue(index))
    {
        m_in.setContextValue(index, value);
    }
    ~BorrowedContext() { m_in.setContextValue(m_index, m_saved); }
    BorrowedContext(const BorrowedContext&) = delete;
    BorrowedContext& operator=(const BorrowedContext&) = delete;

private:
    InStream& m_in;
    int m_index;
    QVariant m_saved;
};

bool hasImage(quint8 kind)
{
    return kind == OutputMask::Parameters || kind == OutputMask::ImageMask;
}

} // namespace

void OutputMask::writeFramed(OutStream& out, const QSize& ownerSize) const
{
    const bool withImage = hasImage(kind) && isStorableSize(ownerSize);
    const quint8 storedKind = hasImage(kind) && !withImage ? quint8(None) : kind;
    out.openTag(int(ArchiveTypeId), true);
    out << storedKind << inverted;
    if (storedKind == Parameters)
        out << firstParameter << secondParameter;
    else if (storedKind == ImageMask)
        out << resourceId << path;
    if (withImage) {
        if (image.format() == Image::FormatGrey8 && image.width() == ownerSize.width()
            && image.height() == ownerSize.height()) {
            out.writeRawData(reinterpret_cast<const char*>(image.bits(0)), image.byteCount(0));
        } else {
            Image blank(ownerSize.width(), ownerSize.height(), Image::FormatGrey8);
            blank.fill(0);
            out.writeRawData(reinterpret_cast<const char*>(blank.bits(0)), blank.byteCount(0));
        }
    }
    out.closeTag(int(ArchiveTypeId));
}

void OutputMask::readFramed(InStream& in, const QSize& ownerSize)
{
    const BorrowedContext borrowed(in, MaskSizeContext, QVariant(ownerSize));
    in.openTag(int(ArchiveTypeId));
    in >> kind >> inverted;
    if (kind == ImageMask) {
        if (in.version() >= 178)
            in >> resourceId;
        in >> path;
    } else if (kind == Parameters) {
        in >> firstParameter >> secondParameter;
    }
    image = Image();
    if (hasImage(kind)) {
        in.checkRead();
        const QSize size = in.contextValue(MaskSizeContext).toSize();
        if (!isStorableSize(size))
            throw std::runtime_error(QStringLiteral("Output mask of size %1 x %2 cannot be read")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .toStdString());
        Image made(size.width(), size.height(), Image::FormatGrey8);
        in.readRawData(reinterpret_cast<char*>(made.bits(0)), made.byteCount(0));
        in.checkRead();
        image = made;
    }
    in.closeTag(int(ArchiveTypeId));
}

bool operator==(const OutputMask& a, const OutputMask& b)
{
    if (a.kind != b.kind || a.inverted != b.inverted || a.firstParameter != b.firstParameter
        || a.secondParameter != b.secondParameter || a.path != b.path || a.resourceId != b.resourceId)
        return false;
    if (a.image.isNull() || b.image.isNull())
        return a.image.isNull() == b.image.isNull();
    return a.image.width() == b.image.width() && a.image.height() == b.image.height()
           && a.image.byteCount(0) == b.image.byteCount(0)
           && std::memcmp(a.image.bits(0), b.image.bits(0), std::size_t(a.image.byteCount(0))) == 0;
}

// ---- Content targets ----

void ContentTargetInstance::read(InStream& in)
{
    in >> position >> flags;
}

void ContentTargetInstance::write(OutStream& out) const
{
    out << position << flags;
}

int ContentTarget::addInstance()
{
    for (quint8 id = 0; id < MaxInstances; ++id) {
        if (m_instances.count(id) == 0) {
            m_instances.emplace(id, ContentTargetInstance());
            return id;
        }
    }
    return -1;
}

bool ContentTarget::insertInstance(quint8 id, const ContentTargetInstance& instance)
{
    return m_instances.emplace(id, instance).second;
}

ContentTargetInstance* ContentTarget::getInstance(quint8 id)
{
    const auto it = m_instances.find(id);
    return it == m_instances.end() ? nullptr : &it->second;
}

const ContentTargetInstance* ContentTarget::getInstance(quint8 id) const
{
    const auto it = m_instances.find(id);
    return it == m_instances.end() ? nullptr : &it->second;
}

int ContentTarget::getFirstInstanceId() const
{
    return m_instances.empty() ? -1 : m_instances.begin()->first;
}

int ContentTarget::getLastInstanceId() const
{
    return m_instances.empty() ? -1 : m_instances.rbegin()->first;
}

int ContentTarget::getNextInstanceId(int id) const
{
    for (const auto& [key, instance] : m_instances)
        if (key > id)
            return key;
    return -1;
}

int ContentTarget::getPreviousInstanceId(int id) const
{
    for (auto it = m_instances.rbegin(); it != m_instances.rend(); ++it)
        if (it->first < id)
            return it->first;
    return -1;
}

void ContentTarget::write(OutStream& out) const
{
    out << size << rotation << position;
    out << m_wrapOnX << m_wrapOnY << m_blurRadius << m_multiplier;
    mask.writeFramed(out, size);
    Model::writeMap(out, m_instances);
}

void ContentTarget::read(InStream& in)
{
    const quint16 version = in.version();
    in >> size >> rotation >> position;
    if (version <= 149) // whole turns then; a damaged value wraps instead of overflowing
        rotation = qint32(quint32(rotation) * 360u);
    if (version <= 174)
        position += QPointF(0.5, 0.5) - QPointF(size.width() * 0.5, size.height() * 0.5);
    if (version >= 120) {
        in >> m_wrapOnX >> m_wrapOnY;
        if (version >= 176)
            in >> m_blurRadius;
        if (version >= 300)
            in >> m_multiplier;
        if (version >= 174)
            mask.readFramed(in, size);
    }
    Model::readMap(in, m_instances);
}

bool operator==(const ContentTarget& a, const ContentTarget& b)
{
    return a.size == b.size && a.rotation == b.rotation && a.position == b.position && a.mask == b.mask
           && a.m_wrapOnX == b.m_wrapOnX && a.m_wrapOnY == b.m_wrapOnY && a.m_blurRadius == b.m_blurRadius
           && a.m_multiplier == b.m_multiplier && a.m_instances == b.m_instances;
}

// ---- Compositions ----

ContentTarget* Composition::getContentTarget(quint8 id)
{
    const auto it = m_targets.find(id);
    return it == m_targets.end() ? nullptr : &it->second;
}

const ContentTarget* Composition::getContentTarget(quint8 id) const
{
    const auto it = m_targets.find(id);
    return it == m_targets.end() ? nullptr : &it->second;
}

bool Composition::insertContentTarget(quint8 id, const ContentTarget& target)
{
    return m_targets.emplace(id, target).second;
}

quint8 Composition::addContentTarget(quint8 targetId, const QSize& size, const QPointF& position)
{
    if (targetId > 15)
        return NoInstance;
    auto it = m_targets.find(targetId);
    if (it == m_targets.end()) {
        ContentTarget target;
        target.size = size;
        it = m_targets.emplace(targetId, target).first;
    }
    const int instance = it->second.addInstance();
    if (instance < 0)
        return NoInstance;
    it->second.getInstance(quint8(instance))->position = position;
    return packedId(targetId, quint8(instance));
}

void Composition::removeContentTargetInstance(quint8 packed)
{
    const auto it = m_targets.find(quint8(packed >> 4));
    if (it == m_targets.end())
        return;
    it->second.removeInstance(packed & 0x0F);
    if (it->second.instanceCount() == 0)
        m_targets.erase(it);
}

bool Composition::hasContentTargetInstance(quint8 packed) const
{
    const ContentTarget* target = getContentTarget(quint8(packed >> 4));
    return target != nullptr && target->hasInstance(packed & 0x0F);
}

quint32 Composition::getFirstContentTargetInstance() const
{
    for (const auto& [id, target] : m_targets)
        if (target.instanceCount() > 0)
            return packedId(id, quint8(target.getFirstInstanceId()));
    return NoInstance;
}

quint8 Composition::getLastContentTargetInstance() const
{
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
        if (it->second.instanceCount() > 0)
            return packedId(it->first, quint8(it->second.getLastInstanceId()));
    return NoInstance;
}

quint32 Composition::getNextContentTargetInstance(quint32 packed) const
{
    if (packed > 0xFF)
        return NoInstance;
    auto it = m_targets.find(quint8(packed >> 4));
    if (it == m_targets.end())
        return NoInstance;
    const int next = it->second.getNextInstanceId(packed & 0x0F);
    if (next >= 0)
        return packedId(it->first, quint8(next));
    for (++it; it != m_targets.end(); ++it)
        if (it->second.instanceCount() > 0)
            return packedId(it->first, quint8(it->second.getFirstInstanceId()));
    return NoInstance;
}

quint8 Composition::getPreviousContentTargetInstance(quint8 packed) const
{
    auto it = m_targets.find(quint8(packed >> 4));
    if (it == m_targets.end())
        return NoInstance;
    const int previous = it->second.getPreviousInstanceId(packed & 0x0F);
    if (previous >= 0)
        return packedId(it->first, quint8(previous));
    while (it != m_targets.begin()) {
        --it;
        if (it->second.instanceCount() > 0)
            return packedId(it->first, quint8(it->second.getLastInstanceId()));
    }
    return NoInstance;
}

ProjectModel::OutputMask Composition::contentTargetMask(quint8 targetId) const
{
    const ContentTarget* target = getContentTarget(targetId);
    return target ? target->mask.reference() : ProjectModel::OutputMask();
}

void Composition::setContentTargetMask(quint8 targetId, const ProjectModel::OutputMask& mask)
{
    if (ContentTarget* target = getContentTarget(targetId))
        target->mask.setReference(mask);
}

int Composition::getContentTargetInstanceCount() const
{
    int count = 0;
    for (const auto& [id, target] : m_targets)
        count += target.instanceCount();
    return count;
}

void Composition::write(OutStream& out) const
{
    m_id.writeInOwner(out);
    out << m_controller;
    Model::writeMap(out, m_targets);
}

void Composition::read(InStream& in)
{
    m_id.readInOwner(in, UserObjectId::FramedSince, UserObjectId::FlatOrder::NameFirst);
    in >> m_controller;
    m_targets.clear();
    if (in.version() >= 62)
        Model::readMap(in, m_targets);
}

// ---- Adjustments ----

void Adjustment::write(OutStream& out) const
{
    m_id.writeInOwner(out);
    out << m_controller << m_rotationCentre;
    out << size << rotation << position;
    mask.writeFramed(out, size);
    out << m_redGain << m_greenGain << m_blueGain << m_intensityGain;
    out << m_rotationInverted;
}

void Adjustment::read(InStream& in)
{
    const quint16 version = in.version();
    m_id.readInOwner(in);
    in >> m_controller >> m_rotationCentre >> size >> rotation >> position;
    if (version <= 174)
        position += QPointF(0.5, 0.5) - QPointF(size.width() * 0.5, size.height() * 0.5);
    if (version >= 174) {
        mask.readFramed(in, size);
    } else {
        quint32 old[2] = {0, 0};
        in >> old[0] >> old[1];
        mask.clear();
        // The mask is rebuilt from these by the load fix-ups; a shape value is a byte.
        mask.firstParameter = quint8(std::min<quint32>(old[0], 255));
        mask.secondParameter = quint8(std::min<quint32>(old[1], 255));
        if (old[0] != 0 || old[1] != 0) {
            if (const auto legacy = legacyStreamedData(in)) {
                const quint32 number = in.contextValue(0).toUInt();
                // Object numbers are bounded by the array's capacity; anything else is damage.
                if (number < 0x10000) {
                    if (legacy->oldAdjustmentMasks.size() <= number)
                        legacy->oldAdjustmentMasks.resize(number + 1);
                    legacy->oldAdjustmentMasks.set(number);
                }
            }
        }
    }
    in >> m_redGain >> m_greenGain >> m_blueGain >> m_intensityGain;
    m_rotationInverted = false;
    if (version >= 300)
        in >> m_rotationInverted;
}

ProjectModel::OutputMask Adjustment::outputMask() const
{
    return mask.reference();
}

void Adjustment::setOutputMask(const ProjectModel::OutputMask& reference)
{
    mask.setReference(reference);
}

bool operator==(const Adjustment& a, const Adjustment& b)
{
    return a.m_id == b.m_id && a.m_controller == b.m_controller && a.m_rotationCentre == b.m_rotationCentre
           && a.size == b.size && a.rotation == b.rotation && a.position == b.position && a.mask == b.mask
           && a.m_redGain == b.m_redGain && a.m_greenGain == b.m_greenGain && a.m_blueGain == b.m_blueGain
           && a.m_intensityGain == b.m_intensityGain && a.m_rotationInverted == b.m_rotationInverted;
}

void buildAdjustmentMask(OutputMask& mask, const QSize& size, quint8 roundness, quint8 feather)
{
    mask.kind = OutputMask::Parameters;
    mask.firstParameter = roundness;
    mask.secondParameter = feather;
    mask.path.clear();
    mask.resourceId = QUuid();
    mask.image = Image();
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (w <= 0 || h <= 0 || w * h > OutputMask::MaxPixels)
        return;

    const double halfW = double(w) / 2.0;
    const double halfH = double(h) / 2.0;
    const double radius = std::min(halfW, halfH) * std::min<double>(roundness, 100.0) / 100.0;
    const double fade = double(feather);
    Image image(int(w), int(h), Image::FormatGrey8);
    unsigned char* row = image.bits(0);
    const int stride = image.bytesPerLine(0);
    for (qint64 y = 0; y < h; ++y, row += stride) {
        const double qy = std::abs(double(y) + 0.5 - halfH) - halfH + radius;
        for (qint64 x = 0; x < w; ++x) {
            const double qx = std::abs(double(x) + 0.5 - halfW) - halfW + radius;
            // Signed distance to the rounded rectangle's edge, positive inside.
            const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
            const double inside = radius - outside - std::min(std::max(qx, qy), 0.0);
            double level;
            if (fade > 0)
                level = std::clamp(inside / fade, 0.0, 1.0);
            else
                level = inside > 0 ? 1.0 : 0.0;
            row[x] = static_cast<unsigned char>(std::lround(level * 255.0));
        }
    }
    mask.image = image;
}

void OldInlineAdjustment::read(InStream& in)
{
    if (in.version() >= 77)
        in >> name;
    in >> rotationCentre >> size >> rotation;
    if (in.version() <= 149)
        rotation *= 360;
    in >> position >> oldMask[0] >> oldMask[1] >> gains[0] >> gains[1] >> gains[2] >> gains[3];
}
