#pragma once
// The four DALI presets put DALI fixtures into a state with one timeline element: "Set Level"
// (element type 300), "Recall Scene" (301), "Set RGB Colour" (302) and "Set Colour Temperature"
// (303). The cue compiler prepares each element once and asks for the DALI entry of every DALI
// fixture element it reaches; the entry maps DALI attributes (0 level, 1 to 3 the subtractive
// colour bytes, 4 colour temperature) to values, with the DALI fade-time code.

#include "programming/presets/CueCompiler.h"

#include "dali/DaliGroups.h"

#include <QtCore/QString>

#include <optional>

struct DaliLevelParameters;
struct DaliSceneParameters;
struct DaliRgbParameters;
struct DaliColourTemperatureParameters;

class DaliLevelPreset final : public DaliPresetModule {
public:
    static constexpr qint32 ElementType = 300;
    bool prepare(const TimelineFragment& fragment) override;
    void emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator) override;
    static QString summary(const DaliLevelParameters& parameters);

private:
    quint8 m_level = 0;
    quint8 m_fadeCode = 0;
};

class DaliScenePreset final : public DaliPresetModule {
public:
    static constexpr qint32 ElementType = 301;
    bool prepare(const TimelineFragment& fragment) override;
    void emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator) override;
    static QString summary(const DaliSceneParameters& parameters);

private:
    std::optional<DaliSceneLevels> m_scene; // none when the scene is gone: nothing is recalled
    quint8 m_fadeCode = 0;
};

class DaliColourPreset final : public DaliPresetModule {
public:
    static constexpr qint32 ElementType = 302;
    bool prepare(const TimelineFragment& fragment) override;
    void emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator) override;
    static QString summary(const DaliRgbParameters& parameters);

private:
    quint8 m_level = 0;
    quint8 m_red = 0;
    quint8 m_green = 0;
    quint8 m_blue = 0;
    quint8 m_fadeCode = 0;
};

class DaliColourTemperaturePreset final : public DaliPresetModule {
public:
    static constexpr qint32 ElementType = 303;
    bool prepare(const TimelineFragment& fragment) override;
    void emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator) override;
    static QString summary(const DaliColourTemperatureParameters& parameters);

private:
    quint8 m_level = 0;
    quint8 m_temperature = 0;
    quint8 m_fadeCode = 0;
};

// The DALI scene's name, or "Scene %1" with its number.
QString daliSceneDisplayName(quint32 sceneId);
// The short address (0 to 63) of a DALI fixture element from its patch; nothing when unpatched.
std::optional<quint8> daliShortAddress(quint32 fixtureElement);
