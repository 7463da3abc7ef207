#include "programming/ContourParameters.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"

void ContourParameters::read(InStream& in)
{
    in >> kind;
    if (isShapeKind(kind)) {
        in >> angle >> curve >> repeatCount >> repeatStyle;
    } else if (isNoiseKind(kind)) {
        in >> xScale >> yScale >> depth >> seed;
        if (in.version() <= 83 && depth >= 9)
            depth = 8;
    } else if (kind == Value) {
        in >> value;
    }
}

void ContourParameters::write(OutStream& out) const
{
    out << kind;
    if (isShapeKind(kind))
        out << angle << curve << repeatCount << repeatStyle;
    else if (isNoiseKind(kind))
        out << xScale << yScale << depth << seed;
    else if (kind == Value)
        out << value;
}

bool operator==(const ContourParameters& a, const ContourParameters& b)
{
    if (a.kind != b.kind || a.kind > 8)
        return false;
    if (ContourParameters::isShapeKind(a.kind))
        return a.angle == b.angle && a.curve == b.curve && a.repeatCount == b.repeatCount
               && a.repeatStyle == b.repeatStyle;
    if (ContourParameters::isNoiseKind(a.kind))
        return a.xScale == b.xScale && a.yScale == b.yScale && a.depth == b.depth && a.seed == b.seed;
    if (a.kind == ContourParameters::Value)
        return a.value == b.value;
    return true;
}

void ContourParameters::mergeMixed(const ContourParameters& other)
{
    if (kind != other.kind) {
        kind = MixedKind;
        return;
    }
    if (isShapeKind(kind)) {
        if (angle != other.angle)
            angle = MixedAngle;
        if (curve != other.curve)
            curve = MixedCurve;
        if (repeatStyle != other.repeatStyle)
            repeatStyle = MixedRepeatStyle;
        if (repeatCount != other.repeatCount)
            repeatCount = MixedRepeatCount;
    } else if (isNoiseKind(kind)) {
        if (xScale != other.xScale)
            xScale = MixedNoiseField;
        if (yScale != other.yScale)
            yScale = MixedNoiseField;
        if (depth != other.depth)
            depth = MixedNoiseField;
        if (seed != other.seed)
            seed = MixedNoiseField;
    } else if (kind == Value) {
        if (value != other.value)
            value = MixedValue;
    }
}

void ContourParameters::applyEdited(const ContourParameters& edited)
{
    if (edited.kind == MixedKind)
        return;
    kind = edited.kind;
    if (isShapeKind(kind)) {
        if (edited.angle != MixedAngle)
            angle = edited.angle;
        if (edited.curve != MixedCurve)
            curve = edited.curve;
        if (edited.repeatStyle != MixedRepeatStyle)
            repeatStyle = edited.repeatStyle;
        if (edited.repeatCount != MixedRepeatCount)
            repeatCount = edited.repeatCount;
    } else if (isNoiseKind(kind)) {
        if (edited.xScale != MixedNoiseField)
            xScale = edited.xScale;
        if (edited.yScale != MixedNoiseField)
            yScale = edited.yScale;
        if (edited.depth != MixedNoiseField)
            depth = edited.depth;
        if (edited.seed != MixedNoiseField)
            seed = edited.seed;
    } else if (kind == Value) {
        if (edited.value != MixedValue)
            value = edited.value;
    }
}

MODEL_REGISTER_RECORD(ContourParameters)
