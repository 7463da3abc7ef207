// The JSON form of particle system parameters: a full round trip, the writer's layout, the
// reader's ranges and types, colours with missing components, and failed reads that leave the
// record untouched.

#include "programming/ParticleSystemJson.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace {

ParticleSystem::SysParams unusual()
{
    ParticleSystem::SysParams p;
    p.cycleDuration = 3000;
    p.particleLifetime = 1500;
    p.numParticles = 77;
    p.seed = 4321;
    p.renderScaleFactor = 42.5f;
    p.backgroundColour = RGBData(1, 2, 3, 4);
    p.emitterPosition = QPointF(-12.5, 30);
    p.emitterRadius = QPointF(5, 6.25);
    p.velocity = -80;
    p.velocityVariance = 12;
    p.direction = -90;
    p.directionVariance = 45;
    p.gravity = QPointF(0.5, -9.75);
    p.resistance = 0.25f;
    p.radialAccel = 3;
    p.radialAccelVariance = 4;
    p.tangentialAccel = -5;
    p.tangentialAccelVariance = 6;
    p.birthSize = 0.5f;
    p.deathSize = 1;
    p.sizeVariation = 0.125f;
    p.startColour = RGBData(255, 128, 0, 200);
    p.endColour = RGBData(0, 64, 255, 255);
    p.additiveColour = true;
    p.opacityPath = ParticleSystem::OscillateSine;
    p.opacityPathArg = 0.5f;
    p.minOpacity = 0.25f;
    p.maxOpacity = 1;
    return p;
}

QJsonDocument withKey(const QString& section, const QString& key, const QJsonValue& value)
{
    QJsonObject o;
    if (section.isEmpty()) {
        o.insert(key, value);
    } else {
        QJsonObject inner;
        inner.insert(key, value);
        o.insert(section, inner);
    }
    return QJsonDocument(o);
}

} // namespace

TEST(ParticleSystemJson, RoundTripAndLayout)
{
    const ParticleSystem::SysParams written = unusual();
    const QJsonDocument document = particleSysParamsToJson(written);
    // Through text, as the editor does.
    const QJsonDocument text = QJsonDocument::fromJson(document.toJson(QJsonDocument::Indented));
    ParticleSystem::SysParams read;
    ASSERT_TRUE(particleSysParamsFromJson(text, read));
    EXPECT_TRUE(read == written);

    const QJsonObject o = document.object();
    EXPECT_EQ(o.value(QStringLiteral("period")).toInt(), 3000);
    EXPECT_EQ(o.value(QStringLiteral("seed")).toInt(), 4321);
    EXPECT_EQ(o.value(QStringLiteral("emitter")).toObject().value(QStringLiteral("position")).toArray(),
              (QJsonArray{-12.5, 30.0}));
    const QJsonObject particle = o.value(QStringLiteral("particle")).toObject();
    EXPECT_EQ(particle.value(QStringLiteral("opacityPath")).toString(), QStringLiteral("OscillateSine"));
    EXPECT_EQ(particle.value(QStringLiteral("startColour")).toObject(),
              (QJsonObject{{"red", 255}, {"green", 128}, {"blue", 0}, {"alpha", 200}}));

    // The defaults write and read back unchanged; an empty object changes nothing.
    ParticleSystem::SysParams defaults;
    ParticleSystem::SysParams copy = written;
    ASSERT_TRUE(particleSysParamsFromJson(particleSysParamsToJson(defaults), copy));
    EXPECT_TRUE(copy == defaults);
    ASSERT_TRUE(particleSysParamsFromJson(QJsonDocument(QJsonObject()), copy));
    EXPECT_TRUE(copy == defaults);
}

TEST(ParticleSystemJson, IncompleteColoursAndTheNoPathIndex)
{
    ParticleSystem::SysParams p = unusual();
    p.startColour = RGBData(10, 20, 30, 40, RGBData::NoColour | (RGBData::HasRed << 8)); // green and blue unset
    p.opacityPath = 8; // no path: written as an empty name
    const QJsonDocument document = particleSysParamsToJson(p);
    const QJsonObject particle = document.object().value(QStringLiteral("particle")).toObject();
    EXPECT_TRUE(particle.value(QStringLiteral("startColour")).toObject().isEmpty());
    EXPECT_TRUE(particle.value(QStringLiteral("opacityPath")).toString().isEmpty());

    ParticleSystem::SysParams read;
    ASSERT_TRUE(particleSysParamsFromJson(QJsonDocument::fromJson(document.toJson()), read));
    EXPECT_EQ(read.startColour, RGBData(0, 0, 0, 255, RGBData::NoColour));
    EXPECT_EQ(read.startColour.flags(), RGBData::HasTemperature | RGBData::HasAlpha);
    EXPECT_EQ(read.opacityPath, 8);

    // A colour with some members sets just those.
    ASSERT_TRUE(particleSysParamsFromJson(withKey({}, QStringLiteral("backgroundColour"), QJsonObject{{"green", 7}}), read));
    EXPECT_EQ(read.backgroundColour.green, 7);
    EXPECT_EQ(read.backgroundColour.alpha, 255);
    EXPECT_EQ(read.backgroundColour.flags(), RGBData::HasTemperature | RGBData::HasAlpha | RGBData::HasGreen);
}

TEST(ParticleSystemJson, RangesAndTypes)
{
    struct Case {
        const char* section;
        const char* key;
        QJsonValue value;
        bool accepted;
    };
    const Case cases[] = {
        {"physics", "direction", 400, false},
        {"physics", "direction", -360, true},
        {"physics", "directionVariance", 360.5, false},
        {"physics", "gravity", QJsonArray{0}, false},
        {"physics", "gravity", QJsonArray{0, 1, 2}, false},
        {"physics", "gravity", QJsonArray{0, "1"}, false},
        {"physics", "gravity", QJsonArray{0, -9.8}, true},
        {"physics", "velocity", 1e39, false},
        {"physics", "velocity", "100", false},
        {"", "seed", 65536, false},
        {"", "seed", 65535, true},
        {"", "seed", -1, false},
        {"", "period", -1, false},
        {"", "period", 1e10, false},
        {"", "particleLifetime", -5, false},
        {"", "numParticles", 0, true},
        {"", "numParticles", true, false},
        {"", "scaleFactor", -0.5, false},
        {"", "emitter", QJsonArray{}, false},
        {"", "physics", 5, false},
        {"", "unknownKey", "anything", true},
        {"particle", "opacityPath", "Linear", false},
        {"particle", "opacityPath", 7, false},
        {"particle", "opacityPath", "OscillateSine", true},
        {"particle", "birthSize", 1.5, false},
        {"particle", "maxOpacity", -0.1, false},
        {"particle", "additiveColour", 1, false},
        {"particle", "additiveColour", true, true},
        {"particle", "startColour", QJsonObject{{"red", 256}}, false},
        {"particle", "startColour", QJsonObject{{"foo", 300}}, false},
        {"particle", "startColour", QJsonObject{{"red", 12.5}}, false},
        {"particle", "startColour", QJsonArray{255}, false},
        {"particle", "startColour", QJsonObject{{"red", 255}, {"foo", 3}}, true},
        {"particle", "unknown", QJsonArray{}, true},
    };
    for (const Case& c : cases) {
        ParticleSystem::SysParams p;
        const bool ok = particleSysParamsFromJson(withKey(QString::fromLatin1(c.section), QString::fromLatin1(c.key), c.value), p);
        EXPECT_EQ(ok, c.accepted) << c.section << "/" << c.key;
    }

    ParticleSystem::SysParams p;
    ASSERT_TRUE(particleSysParamsFromJson(withKey(QStringLiteral("particle"), QStringLiteral("opacityPath"), QStringLiteral("OscillateSine")), p));
    EXPECT_EQ(p.opacityPath, 7);
    ASSERT_TRUE(particleSysParamsFromJson(withKey({}, QStringLiteral("period"), 2500.9), p));
    EXPECT_EQ(p.cycleDuration, 2500u); // integer fields take the whole part
    EXPECT_FALSE(particleSysParamsFromJson(QJsonDocument(QJsonArray{1, 2}), p));
    EXPECT_FALSE(particleSysParamsFromJson(QJsonDocument(), p));
}

TEST(ParticleSystemJson, AFailedReadLeavesTheRecordUnchanged)
{
    const ParticleSystem::SysParams before = unusual();
    ParticleSystem::SysParams p = before;
    // Valid values ahead of the failing one (keys are visited in order) are not kept either.
    QJsonObject o{{"numParticles", 5}, {"particleLifetime", 100}, {"seed", 70000}};
    o.insert(QStringLiteral("physics"), QJsonObject{{"direction", 10}, {"gravity", QJsonArray{1}}});
    EXPECT_FALSE(particleSysParamsFromJson(QJsonDocument(o), p));
    EXPECT_TRUE(p == before);
}
