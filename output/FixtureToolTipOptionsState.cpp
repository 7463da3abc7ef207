#include "output/FixtureToolTipOptionsState.h"

#include "model/StreamSupport.h"

#include <QtCore/QCoreApplication>

MODEL_REGISTER_CLASS(FixtureToolTipOptionsState)

QString FixtureToolTipOptionsState::propertyLabel(quint8 property)
{
    static const char* const labels[PropertyCount] = {
        QT_TRANSLATE_NOOP("FixtureToolTip", "Manufacturer"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Model"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Mode"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Number"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Name"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Notes"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Position"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Angle"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Locked"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Size"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Shape"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Gel Colour"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Dimmer Curve"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Maximum Intensity"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Invert Pan"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Invert Tilt"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Swap Pan Tilt"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Minimum Level"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Maximum Level"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Power On Level"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Bus Failure Level"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Fade Time"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Fade Rate"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Prolong Time"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Emergency Ballast"),
        QT_TRANSLATE_NOOP("FixtureToolTip", "Patch Summary"),
    };
    if (property >= PropertyCount)
        return {};
    return QCoreApplication::translate("FixtureToolTip", labels[property]);
}

void FixtureToolTipOptionsState::read(InStream& in)
{
    in >> enabled;
    Model::readSet(in, customProperties);
    Model::readSet(in, properties);
}

void FixtureToolTipOptionsState::write(OutStream& out) const
{
    out << enabled;
    Model::writeSet(out, customProperties);
    Model::writeSet(out, properties);
}
