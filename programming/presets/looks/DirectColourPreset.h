#pragma once
// "Direct Colour" (element type 14) sets the level of each light source of a fixture by its name
// instead of a colour: "Red", "Green" and "Blue" on an ordinary colour-mixing fixture, or any
// named source ("Amber", "White", ...) of a fixture whose colour a hue table of named sources
// describes. Static levels only.

#include "programming/presets/ElementLookBuilder.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <map>

struct DirectColourParameters;

class DirectColourPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 14;

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    // Source name -> level (16.16), exact names.
    const std::map<QString, quint32>& levels() const { return m_levels; }

    static QString summary(const DirectColourParameters& parameters);
    // The colour the levels mix to from the library's hue components; invalid when it cannot be
    // shown.
    static QColor previewColour(const DirectColourParameters& parameters);
    static QPixmap icon(const DirectColourParameters& parameters, int width, int height);

private:
    void emitHueTable(const LookEmit& element, LookAccumulator& accumulator);
    quint32 level(const QString& name) const;

    qint32 m_mode = 0;
    std::map<QString, quint32> m_levels;
    // The hue components of the last fixture model asked: one model serves a run of elements.
    quint32 m_modelId = 0xFFFFFFFF;
    std::map<QString, quint32> m_components;
};
