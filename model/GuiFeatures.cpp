#include "model/GuiFeatures.h"

#include <QtCore/QCoreApplication>

MODEL_REGISTER_CLASS(GuiFeatures)

namespace {

const char* const FeatureNames[GuiFeatures::FeatureCount] = {
    "Trellnet", "Art-Net", "KiNET", "sACN", "ZEK DMX", "DALI", "Scene", "Media", "Touch devices",
    "Digital/Analog IO", "Serial", "MIDI", "Timecode", "Audio", "Ethernet", "DMX in",
    nullptr /* model 104 */, "ZEK", "Trigger variables", "Lua script", "Custom presets",
    "eDMX pass-through", "DMX proxy", "ETC Unison Verezizi", "DVI/DisplayPort",
    nullptr /* model 4 */, nullptr /* model 5 */, "IO modules", "IO module creator", "Live video",
    "Install replications", "Trigger controller edit", "Timeline audio", "Layouts",
    "Tridonic custom DALI commands", nullptr /* "Additional %1 targets" */, "FOV",
    "Remote Site integration", nullptr, nullptr, "60Hz Refresh (beta)", "Stations", "Tags",
    "Scheduling", "Dynamic scene", "Timeline scene", "Interactions", "DMX recordings",
    "Multi-controller project", "ZEK D4", "Trigger rate limiting", "Advatek PixLite",
};

bool inMask(quint64 mask, int feature)
{
    return feature >= 0 && feature < 64 && ((mask >> feature) & 1u) != 0;
}

} // namespace

GuiFeatures::State GuiFeatures::defaultState(int feature)
{
    if (inMask(DefaultDisabledMask, feature))
        return Disabled;
    if (inMask(DefaultEnabledMask, feature))
        return Enabled;
    return Auto;
}

bool GuiFeatures::isAutoAllowed(int feature)
{
    return !inMask(AutoNotAllowedMask, feature);
}

QString GuiFeatures::featureName(int feature, EditionIndex edition)
{
    switch (feature) {
    case 16:
        return productModelName(104, edition, false);
    case 25:
        return productModelName(4, edition, false);
    case 26:
        return productModelName(5, edition, false);
    case 35:
        return QCoreApplication::translate("GuiFeature", "Additional %1 targets",
                                           "GuiFeature - argument is QMZ+ product name")
            .arg(productModelName(5, edition, false));
    default:
        break;
    }
    if (feature < 0 || feature >= FeatureCount || FeatureNames[feature] == nullptr)
        return QCoreApplication::translate("GuiFeature", "Unknown");
    return QCoreApplication::translate("GuiFeature", FeatureNames[feature]);
}

QString GuiFeatures::stateName(State state)
{
    switch (state) {
    case Disabled:
        return QCoreApplication::translate("GuiFeatures", "Disabled");
    case Auto:
        return QCoreApplication::translate("GuiFeatures", "Auto");
    case Enabled:
        return QCoreApplication::translate("GuiFeatures", "Enabled");
    }
    return QCoreApplication::translate("GuiFeatures", "Unknown");
}

GuiFeatures::GuiFeatures()
{
    for (int feature = 0; feature < FeatureCount; ++feature)
        m_states.emplace(feature, defaultState(feature));
}

qint32 GuiFeatures::getFeatureState(qint32 feature) const
{
    const auto it = m_states.find(feature);
    return it == m_states.end() ? 0 : it->second;
}

void GuiFeatures::setFeatureState(qint32 feature, qint32 state)
{
    // A state is stored in one byte: one that would not survive a save is refused.
    if (state < 0 || state > 0xFF)
        return;
    const auto it = m_states.find(feature);
    if (it != m_states.end())
        it->second = state;
}

void GuiFeatures::read(InStream& in)
{
    quint8 count = 0;
    in >> count;
    for (int i = 0; i < count; ++i) {
        quint8 feature = 0;
        quint8 state = 0;
        in >> feature >> state;
        in.checkRead();
        // Only features 0-50 are covered by the stored rule.
        if (state == Auto && feature <= 50 && !isAutoAllowed(feature))
            state = Disabled;
        m_states[feature] = state;
    }
}

void GuiFeatures::write(OutStream& out) const
{
    // The count is one byte: a map that read all 256 possible ids from a file keeps the first
    // 255, so that the count always matches the entries that follow it.
    const std::size_t count = std::min<std::size_t>(m_states.size(), 255);
    out << quint8(count);
    std::size_t written = 0;
    for (const auto& [feature, state] : m_states) {
        if (written++ == count)
            break;
        out << quint8(feature) << quint8(state);
    }
}
