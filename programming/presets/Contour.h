#pragma once
// A contour prepared for a matrix: maps each pixel of a width x height matrix to one value from
// 0 to 1 (a line at an angle, rings, a cone, squares, noise, Perlin noise, two ramps that only
// presets set), with an optional sawtooth or triangle repeat. 2-D effects colour pixels by it.

#include "programming/ContourParameters.h"

#include "programming/presets/PresetFamily.h"

class Contour {
public:
    // The blank contour: 0 everywhere.
    Contour();

    // Prepares the contour of the parameters for a matrix of that size. Cheap enough per frame.
    void prepare(const ContourParameters& parameters, quint32 width, quint32 height);

    // The value at pixel column x, row y; z is the third coordinate of Perlin noise (a time or
    // phase). Random noise draws the next number of the contour's own generator, seeded by
    // prepare, so the same parameters give the same picture on every build thread.
    double lookup(quint32 x, quint32 y, float z = 0.0f) const;

    const ContourParameters& parameters() const { return m_parameters; }
    quint32 width() const { return m_width; }
    quint32 height() const { return m_height; }
    double extent() const { return m_extent; }

private:
    double shapeValue(quint32 x, quint32 y, float z) const;
    double repeated(double value) const;

    ContourParameters m_parameters;
    quint32 m_width = 0;
    quint32 m_height = 0;
    double m_extent = 0.0;
    qint32 m_noiseX = 0;
    qint32 m_noiseY = 0;
    double m_x0 = 0.0;
    double m_y0 = 0.0;
    double m_x1 = 0.0;
    double m_y1 = 0.0;
    double m_length = 1.0;
    double m_power = 1.0 / 2.2;
    double m_slant = 0.0;
    double m_sin = 0.0;
    double m_cos = 1.0;
    mutable PresetRandom m_noise;
};
