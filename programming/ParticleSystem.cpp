#include "programming/ParticleSystem.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

#include <QtCore/QByteArray>
#include <QtGui/QPixelFormat>

#include <cstring>
#include <stdexcept>

MODEL_REGISTER_RECORD(ParticleSystem)

namespace {

[[noreturn]] void refuseTexture(const char* why, qint32 width, qint32 height, quint32 format)
{
    throw std::runtime_error(QStringLiteral("Particle image of %1 x %2 pixels in format %3 refused: %4")
                                 .arg(width)
                                 .arg(height)
                                 .arg(format)
                                 .arg(QLatin1String(why))
                                 .toStdString());
}

// The bytes of one row as QImage lays it out: rows start on 32-bit boundaries.
qint64 rowBytes(qint32 width, int bitsPerPixel)
{
    return ((qint64(width) * bitsPerPixel + 31) / 32) * 4;
}

// A stored image: nothing is made until its size, its format and its pixel bytes agree, so
// damaged data can neither allocate more than the stream itself holds nor leave pixels
// undefined. Extra bytes beyond the image are ignored.
QImage textureFrom(qint32 width, qint32 height, quint32 format, const QByteArray& bytes)
{
    if (width == 0 && height == 0)
        return QImage();
    if (width < 0 || height < 0)
        refuseTexture("negative size", width, height, format);
    if (width == 0 || height == 0)
        refuseTexture("one side is empty", width, height, format);
    if (width > ParticleSystem::MaxTextureSide || height > ParticleSystem::MaxTextureSide)
        refuseTexture("too large", width, height, format);
    if (format == quint32(QImage::Format_Invalid) || format >= quint32(QImage::NImageFormats))
        refuseTexture("unknown pixel format", width, height, format);
    const auto imageFormat = QImage::Format(format);
    const int bitsPerPixel = QImage::toPixelFormat(imageFormat).bitsPerPixel();
    if (bitsPerPixel <= 0)
        refuseTexture("unknown pixel format", width, height, format);
    const qint64 size = rowBytes(width, bitsPerPixel) * height;
    if (size > ParticleSystem::MaxTextureBytes)
        refuseTexture("too large", width, height, format);
    if (bytes.size() < size)
        refuseTexture("the pixel bytes are short", width, height, format);
    QImage image(width, height, imageFormat);
    if (image.isNull() || image.sizeInBytes() != size)
        refuseTexture("no image of this size can be made", width, height, format);
    std::memcpy(image.bits(), bytes.constData(), size_t(size));
    return image;
}

} // namespace

void ParticleSystem::read(InStream& in)
{
    in >> particleLifetime >> numParticles >> setupValue >> setupSmallValue >> setupScale;

    qint32 width = 0, height = 0;
    quint32 format = 0;
    QByteArray pixels;
    in >> width >> height >> format >> pixels;
    in.checkRead();
    texture = textureFrom(width, height, format, pixels);

    SysParams& p = params;
    p.backgroundColour.read(in);
    in >> p.emitterPosition >> p.emitterRadius >> p.velocity >> p.velocityVariance >> p.direction
        >> p.directionVariance >> p.gravity >> p.resistance >> p.radialAccel >> p.radialAccelVariance
        >> p.tangentialAccel >> p.tangentialAccelVariance >> p.birthSize >> p.deathSize >> p.sizeVariation;
    p.startColour.read(in);
    p.endColour.read(in);
    p.additiveColour = false;
    if (in.version() >= 90)
        in >> p.additiveColour;
    in >> p.opacityPath >> p.opacityPathArg >> p.minOpacity >> p.maxOpacity;
}

void ParticleSystem::write(OutStream& out) const
{
    out << particleLifetime << numParticles << setupValue << setupSmallValue << setupScale;

    // The rows are written packed as QImage lays them out; an image over foreign memory with
    // its own row length is copied into that layout first.
    QImage image = texture;
    if (!image.isNull() && image.bytesPerLine() != rowBytes(image.width(), image.depth()))
        image = image.copy();
    const QByteArray pixels = image.isNull()
        ? QByteArray()
        : QByteArray(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes()));
    out << qint32(image.width()) << qint32(image.height()) << quint32(image.format()) << pixels;

    const SysParams& p = params;
    p.backgroundColour.write(out);
    out << p.emitterPosition << p.emitterRadius << p.velocity << p.velocityVariance << p.direction
        << p.directionVariance << p.gravity << p.resistance << p.radialAccel << p.radialAccelVariance
        << p.tangentialAccel << p.tangentialAccelVariance << p.birthSize << p.deathSize << p.sizeVariation;
    p.startColour.write(out);
    p.endColour.write(out);
    out << p.additiveColour << p.opacityPath << p.opacityPathArg << p.minOpacity << p.maxOpacity;
}

bool ParticleSystem::operator==(const ParticleSystem& o) const
{
    return particleLifetime == o.particleLifetime && numParticles == o.numParticles && setupValue == o.setupValue
        && setupSmallValue == o.setupSmallValue && setupScale == o.setupScale && texture == o.texture
        && params == o.params;
}

ParticleSystem::SysParams ParticleSystem::playParams() const
{
    SysParams played = params;
    played.cycleDuration = particleLifetime;
    played.particleLifetime = numParticles;
    played.numParticles = setupValue;
    played.seed = setupSmallValue;
    played.renderScaleFactor = setupScale;
    played.texture = Image();
    if (!texture.isNull()) {
        // Little-endian ARGB32 words are the blue, green, red, alpha bytes the renderer reads.
        const QImage sprite = texture.convertToFormat(QImage::Format_ARGB32);
        if (!sprite.isNull()) {
            Image copy(sprite.width(), sprite.height(), Image::FormatArgb32);
            if (!copy.isNull()) {
                const int rowBytes = sprite.width() * 4;
                for (int y = 0; y < sprite.height(); ++y)
                    std::memcpy(copy.bits() + qsizetype(y) * copy.bytesPerLine(), sprite.constScanLine(y),
                                size_t(rowBytes));
                played.texture = copy;
            }
        }
    }
    return played;
}

void ParticleSystem::setPlayParams(const SysParams& played)
{
    const Image sprite = params.texture;
    params = played;
    params.texture = sprite;
    particleLifetime = played.cycleDuration;
    numParticles = played.particleLifetime;
    setupValue = played.numParticles;
    setupSmallValue = played.seed;
    setupScale = played.renderScaleFactor;
}

// ---------------------------------------------------------------------------------------------
// ParticleParameters

void ParticleParameters::read(InStream& in)
{
    Model::readRecord(in, system);
}

void ParticleParameters::write(OutStream& out) const
{
    Model::writeRecord(out, system);
}

void ParticleParameters::mergeMixed(const ParticleParameters& other)
{
    if (!(system == other.system))
        system = ParticleSystem();
}

void ParticleParameters::applyEdited(const ParticleParameters& edit)
{
    if (!(edit.system == ParticleSystem()) && !(edit.system == system))
        system = edit.system;
}
