#include "programming/ParticleSystemJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr const char* PathNames[] = {"Constant",      "FadeOutLinear", "FadeInLinear",  "FadeInOutLinear",
                                     "EaseOutQuad",   "EaseInQuad",    "EaseInOutQuad", "OscillateSine"};
constexpr quint16 NoPath = 8;
constexpr double FloatMax = double(std::numeric_limits<float>::max());

QJsonObject colourToJson(const RGBData& colour)
{
    QJsonObject o;
    if (colour.isComplete()) {
        o.insert(QStringLiteral("red"), int(colour.red));
        o.insert(QStringLiteral("green"), int(colour.green));
        o.insert(QStringLiteral("blue"), int(colour.blue));
        o.insert(QStringLiteral("alpha"), int(colour.alpha));
    }
    return o;
}

QJsonArray pairToJson(const QPointF& p) { return QJsonArray{p.x(), p.y()}; }

// A number within [lo, hi]; nothing for any other value.
std::optional<double> number(const QJsonValue& v, double lo, double hi)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!(d >= lo && d <= hi))
        return std::nullopt;
    return d;
}

std::optional<float> real(const QJsonValue& v, double lo = -FloatMax, double hi = FloatMax)
{
    if (const auto d = number(v, lo, hi))
        return float(*d);
    return std::nullopt;
}

// The integer value of a number within [lo, hi] (fractions are dropped).
std::optional<qint64> integer(const QJsonValue& v, qint64 lo, qint64 hi)
{
    if (const auto d = number(v, double(lo), double(hi)))
        return qint64(std::trunc(*d));
    return std::nullopt;
}

std::optional<QPointF> pair(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    if (a.size() != 2)
        return std::nullopt;
    const auto x = number(a.at(0), -FloatMax, FloatMax);
    const auto y = number(a.at(1), -FloatMax, FloatMax);
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

std::optional<RGBData> colour(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    RGBData c(0, 0, 0, 255, RGBData::NoColour);
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Every member must be a whole number 0 to 255, whatever its key.
        const auto byte = number(it.value(), 0, 255);
        if (!byte || std::trunc(*byte) != *byte)
            return std::nullopt;
        const quint8 b = quint8(*byte);
        if (it.key() == QLatin1String("red")) {
            c.red = b;
            c.setFlags(c.flags() | RGBData::HasRed);
        } else if (it.key() == QLatin1String("green")) {
            c.green = b;
            c.setFlags(c.flags() | RGBData::HasGreen);
        } else if (it.key() == QLatin1String("blue")) {
            c.blue = b;
            c.setFlags(c.flags() | RGBData::HasBlue);
        } else if (it.key() == QLatin1String("alpha")) {
            c.alpha = b;
            c.setFlags(c.flags() | RGBData::HasAlpha);
        }
    }
    return c;
}

// Applies one value to a field when it is valid; false otherwise.
template <class T, class V>
bool take(const std::optional<V>& value, T& field)
{
    if (!value)
        return false;
    field = T(*value);
    return true;
}

bool readEmitter(const QJsonObject& o, ParticleSystem::SysParams& p)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString& k = it.key();
        bool ok = true;
        if (k == QLatin1String("position"))
            ok = take(pair(it.value()), p.emitterPosition);
        else if (k == QLatin1String("radius"))
            ok = take(pair(it.value()), p.emitterRadius);
        if (!ok)
            return false;
    }
    return true;
}

bool readPhysics(const QJsonObject& o, ParticleSystem::SysParams& p)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString& k = it.key();
        const QJsonValue& v = it.value();
        bool ok = true;
        if (k == QLatin1String("velocity"))
            ok = take(real(v), p.velocity);
        else if (k == QLatin1String("velocityVariance"))
            ok = take(real(v), p.velocityVariance);
        else if (k == QLatin1String("direction"))
            ok = take(real(v, -360, 360), p.direction);
        else if (k == QLatin1String("directionVariance"))
            ok = take(real(v, -360, 360), p.directionVariance);
        else if (k == QLatin1String("gravity"))
            ok = take(pair(v), p.gravity);
        else if (k == QLatin1String("resistance"))
            ok = take(real(v), p.resistance);
        else if (k == QLatin1String("radialAccel"))
            ok = take(real(v), p.radialAccel);
        else if (k == QLatin1String("radialAccelVariance"))
            ok = take(real(v), p.radialAccelVariance);
        else if (k == QLatin1String("tangentialAccel"))
            ok = take(real(v), p.tangentialAccel);
        else if (k == QLatin1String("tangentialAccelVariance"))
            ok = take(real(v), p.tangentialAccelVariance);
        if (!ok)
            return false;
    }
    return true;
}

bool readParticle(const QJsonObject& o, ParticleSystem::SysParams& p)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString& k = it.key();
        const QJsonValue& v = it.value();
        bool ok = true;
        if (k == QLatin1String("birthSize"))
            ok = take(real(v, 0, 1), p.birthSize);
        else if (k == QLatin1String("deathSize"))
            ok = take(real(v, 0, 1), p.deathSize);
        else if (k == QLatin1String("sizeVariation"))
            ok = take(real(v, 0, 1), p.sizeVariation);
        else if (k == QLatin1String("startColour"))
            ok = take(colour(v), p.startColour);
        else if (k == QLatin1String("endColour"))
            ok = take(colour(v), p.endColour);
        else if (k == QLatin1String("additiveColour")) {
            ok = v.isBool();
            if (ok)
                p.additiveColour = v.toBool();
        } else if (k == QLatin1String("opacityPath")) {
            ok = false;
            if (v.isString()) {
                const QString name = v.toString();
                // The writer gives "no path" (index 8) as an empty string: it reads back as such.
                if (name.isEmpty()) {
                    p.opacityPath = NoPath;
                    ok = true;
                }
                for (quint16 i = 0; i < NoPath && !ok; ++i)
                    if (name == QLatin1String(PathNames[i])) {
                        p.opacityPath = i;
                        ok = true;
                    }
            }
        } else if (k == QLatin1String("opacityPathArg"))
            ok = take(real(v), p.opacityPathArg);
        else if (k == QLatin1String("minOpacity"))
            ok = take(real(v, 0, 1), p.minOpacity);
        else if (k == QLatin1String("maxOpacity"))
            ok = take(real(v, 0, 1), p.maxOpacity);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString particleOpacityPathName(quint16 index)
{
    return index < NoPath ? QString::fromLatin1(PathNames[index]) : QString();
}

QJsonDocument particleSysParamsToJson(const ParticleSystem::SysParams& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("period"), qint64(p.cycleDuration));
    o.insert(QStringLiteral("particleLifetime"), qint64(p.particleLifetime));
    o.insert(QStringLiteral("numParticles"), qint64(p.numParticles));
    o.insert(QStringLiteral("seed"), int(p.seed));
    o.insert(QStringLiteral("scaleFactor"), double(p.renderScaleFactor));
    o.insert(QStringLiteral("backgroundColour"), colourToJson(p.backgroundColour));

    QJsonObject emitter;
    emitter.insert(QStringLiteral("position"), pairToJson(p.emitterPosition));
    emitter.insert(QStringLiteral("radius"), pairToJson(p.emitterRadius));
    o.insert(QStringLiteral("emitter"), emitter);

    QJsonObject physics;
    physics.insert(QStringLiteral("velocity"), double(p.velocity));
    physics.insert(QStringLiteral("velocityVariance"), double(p.velocityVariance));
    physics.insert(QStringLiteral("direction"), double(p.direction));
    physics.insert(QStringLiteral("directionVariance"), double(p.directionVariance));
    physics.insert(QStringLiteral("gravity"), pairToJson(p.gravity));
    physics.insert(QStringLiteral("resistance"), double(p.resistance));
    physics.insert(QStringLiteral("radialAccel"), double(p.radialAccel));
    physics.insert(QStringLiteral("radialAccelVariance"), double(p.radialAccelVariance));
    physics.insert(QStringLiteral("tangentialAccel"), double(p.tangentialAccel));
    physics.insert(QStringLiteral("tangentialAccelVariance"), double(p.tangentialAccelVariance));
    o.insert(QStringLiteral("physics"), physics);

    QJsonObject particle;
    particle.insert(QStringLiteral("birthSize"), double(p.birthSize));
    particle.insert(QStringLiteral("deathSize"), double(p.deathSize));
    particle.insert(QStringLiteral("sizeVariation"), double(p.sizeVariation));
    particle.insert(QStringLiteral("startColour"), colourToJson(p.startColour));
    particle.insert(QStringLiteral("endColour"), colourToJson(p.endColour));
    particle.insert(QStringLiteral("additiveColour"), p.additiveColour);
    particle.insert(QStringLiteral("opacityPath"), particleOpacityPathName(p.opacityPath));
    particle.insert(QStringLiteral("opacityPathArg"), double(p.opacityPathArg));
    particle.insert(QStringLiteral("minOpacity"), double(p.minOpacity));
    particle.insert(QStringLiteral("maxOpacity"), double(p.maxOpacity));
    o.insert(QStringLiteral("particle"), particle);
    return QJsonDocument(o);
}

bool particleSysParamsFromJson(const QJsonDocument& document, ParticleSystem::SysParams& params)
{
    if (!document.isObject())
        return false;
    // Read into a copy: a failed read must leave the editor's record as it was.
    ParticleSystem::SysParams p = params;
    const QJsonObject o = document.object();
    constexpr qint64 Int32Max = std::numeric_limits<qint32>::max();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString& k = it.key();
        const QJsonValue& v = it.value();
        bool ok = true;
        if (k == QLatin1String("period"))
            ok = take(integer(v, 0, Int32Max), p.cycleDuration);
        else if (k == QLatin1String("particleLifetime"))
            ok = take(integer(v, 0, Int32Max), p.particleLifetime);
        else if (k == QLatin1String("numParticles"))
            ok = take(integer(v, 0, Int32Max), p.numParticles);
        else if (k == QLatin1String("seed"))
            ok = take(integer(v, 0, 65535), p.seed);
        else if (k == QLatin1String("scaleFactor"))
            ok = take(real(v, 0, FloatMax), p.renderScaleFactor);
        else if (k == QLatin1String("backgroundColour"))
            ok = take(colour(v), p.backgroundColour);
        else if (k == QLatin1String("emitter"))
            ok = v.isObject() && readEmitter(v.toObject(), p);
        else if (k == QLatin1String("physics"))
            ok = v.isObject() && readPhysics(v.toObject(), p);
        else if (k == QLatin1String("particle"))
            ok = v.isObject() && readParticle(v.toObject(), p);
        if (!ok)
            return false;
    }
    params = p;
    return true;
}
