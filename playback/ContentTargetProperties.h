#pragma once
// The live channels of a content target (per composition) or an adjustment: rotation, x and y
// position offsets and blur radius, each a transition towards a target value. The compositor
// reads the current values; the engine evaluates the transitions each pass.

#include <QtCore/QtGlobal>

#include <limits>

struct LiveChannel {
    qint32 target = 0;  // 16.16
    qint32 start = 0;   // 16.16
    qint32 current = 0; // 16.16, the value of the last evaluation
    quint8 changed = 0; // the last evaluation changed the current value
    qint64 startTime = std::numeric_limits<qint64>::max(); // engine ticks; max: never started
    quint16 repeat = 0;  // runs before settling on the target; 0: for ever
    qint32 duration = 0; // ticks per run; 0: jump to the target
    qint32 delay = 0;    // ticks the start value is held after the start time
};

struct ContentTargetProperties {
    LiveChannel rotation; // degrees, wrapping over 0 to 360
    LiveChannel x;        // layout units
    LiveChannel y;        // layout units
    LiveChannel blur;     // target pixels

    qint32 rotationOffset() const { return rotation.current; }
    qint32 xOffset() const { return x.current; }
    qint32 yOffset() const { return y.current; }
    qint32 blurRadius() const { return blur.current; }
};
