#pragma once
// The saved choice of what the layout plan's fixture tooltip lists (object 15 of array 35):
// whether tooltips show, which standard properties and which custom properties they list.

#include "archive/ObjectBase.h"

#include <QtCore/QString>

#include <set>

class FixtureToolTipOptionsState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 674;
    static constexpr quint32 ArrayId = 35;
    static constexpr quint32 ObjectId = 15;

    // Listed in ascending value order.
    enum Property : quint8 {
        Manufacturer, Model, Mode, Number, Name, Notes, Position, Angle, Locked, Size, Shape,
        GelColour, DimmerCurve, MaximumIntensity, InvertPan, InvertTilt, SwapPanTilt, MinimumLevel,
        MaximumLevel, PowerOnLevel, BusFailureLevel, FadeTime, FadeRate, ProlongTime,
        EmergencyBallast, PatchSummary,
    };
    static constexpr int PropertyCount = PatchSummary + 1;
    // The label of a property ("Manufacturer", ..., "Patch Summary"); empty beyond the last.
    static QString propertyLabel(quint8 property);

    bool enabled = false;
    std::set<quint8> properties;
    std::set<QString> customProperties;

    // bool, the custom property names (set), then the properties (set of uint8).
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    FixtureToolTipOptionsState* clone() const override { return new FixtureToolTipOptionsState(*this); }
};
