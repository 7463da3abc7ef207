#pragma once
// The spatial shape along which an effect runs: a line, circle, cone, square, noise field and so
// on, with the settings of its kind. Only the fields of the current kind mean anything.

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

class InStream;
class OutStream;

struct ContourParameters {
    static constexpr quint32 ArchiveTypeId = 194;

    enum Kind : quint16 {
        Linear = 0,
        Radial = 1,
        Conical = 2,
        Square = 3,
        Noise = 4,
        PerlinNoise = 5,
        Bilinear = 6,
        Value = 7,
        Kind8 = 8,
        MixedKind = 9,
    };

    // Mixed markers of a multi-selection edit record.
    static constexpr quint16 MixedAngle = 65535;
    static constexpr qint16 MixedCurve = 32767;
    static constexpr quint16 MixedRepeatStyle = 3;
    static constexpr quint32 MixedRepeatCount = 0;
    static constexpr quint16 MixedNoiseField = 65535;
    static constexpr quint32 MixedValue = 131072;

    // Kinds whose settings are angle, curve, repeat count and repeat style.
    static bool isShapeKind(quint16 kind) { return kind <= 3 || kind == 6 || kind == 8; }
    static bool isNoiseKind(quint16 kind) { return kind == 4 || kind == 5; }

    quint16 kind = 0;
    // Shape kinds.
    quint16 angle = 0;
    qint16 curve = 0;
    quint32 repeatCount = 0; // 16.16, 65536 = once
    quint16 repeatStyle = 0; // 0 none, 1 sawtooth, 2 triangle
    // Noise kinds.
    quint16 xScale = 0;
    quint16 yScale = 0;
    quint16 depth = 0;
    quint16 seed = 0;
    // Kind 7: a 16.16 fraction.
    quint32 value = 0;
    // Not stored or compared: a radial contour with option 1 measures the radius to the corners.
    quint16 option = 0;

    void read(InStream& in);
    void write(OutStream& out) const;

    // Equal when the kinds are equal and at most 8 and the fields of that kind are equal.
    friend bool operator==(const ContourParameters& a, const ContourParameters& b);
    friend bool operator!=(const ContourParameters& a, const ContourParameters& b) { return !(a == b); }

    // Folds another selected record into an edit record: differing fields take their markers.
    void mergeMixed(const ContourParameters& other);
    // Copies every field of an edit record that is not at its marker.
    void applyEdited(const ContourParameters& edited);
};

Q_DECLARE_METATYPE(ContourParameters)
