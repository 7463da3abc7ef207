#include "widgets/BrevixColourPicker.h"

#include "appengine/BrevixPreferences.h"
#include "widgets/ApplicationPreferences.h"

#include <QtCore/QSignalBlocker>

namespace {

constexpr quint32 ColourModelId = BrevixPreferences::ColourPickerColourModel;
constexpr quint32 ViewId = BrevixPreferences::ColourPickerView;

// 0 is the CMY model; every other stored number means RGB, the default.
ColourModel colourModelFrom(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number == int(ColourModel::Cmy) ? ColourModel::Cmy : ColourModel::Rgb;
}

// Unknown numbers fall back to the hue-saturation picker, the default.
ColourPicker::View viewFrom(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < ColourPicker::PickerView || number > ColourPicker::PaletteView)
        return ColourPicker::PickerView;
    return ColourPicker::View(number);
}

} // namespace

BrevixColourPicker::BrevixColourPicker(QWidget* parent, Preferences* preferences)
    : ColourPicker(parent), m_preferences(preferences ? preferences : applicationPreferences())
{
    applyColourModel(m_preferences->value(ColourModelId));
    applyView(m_preferences->value(ViewId));
    connect(m_preferences, &Preferences::valueChanged, this, &BrevixColourPicker::onPreferenceChanged);
    connect(this, &ColourPicker::colourModelChanged, this,
            [this](ColourModel model) { m_preferences->setValue(ColourModelId, int(model)); });
    connect(this, &ColourPicker::viewChanged, this,
            [this](ColourPicker::View view) { m_preferences->setValue(ViewId, int(view)); });
}

BrevixColourPicker::~BrevixColourPicker() = default;

void BrevixColourPicker::onPreferenceChanged(quint32 id, const QVariant& value)
{
    if (id == ColourModelId)
        applyColourModel(value);
    else if (id == ViewId)
        applyView(value);
}

void BrevixColourPicker::applyColourModel(const QVariant& value)
{
    const QSignalBlocker blocker(this);
    setColourModel(colourModelFrom(value));
}

void BrevixColourPicker::applyView(const QVariant& value)
{
    const QSignalBlocker blocker(this);
    setView(viewFrom(value));
}
