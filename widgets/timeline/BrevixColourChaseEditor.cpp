#include "widgets/timeline/BrevixColourChaseEditor.h"

#include "widgets/ColourPickerWidget.h"

BrevixColourChaseEditor::BrevixColourChaseEditor(QWidget* parent) : ColourChaseEditor(parent) {}

BrevixColourChaseEditor::~BrevixColourChaseEditor() = default;

Popover::Handle BrevixColourChaseEditor::createColourPicker(int step, ColourButton* button)
{
    return ColourPickerWidget::show(
        button, Qt::BottomEdge, [this, step](const RGBData& colour) { setStepColour(step, colour); }, {},
        isTemperatureEnabled(), false, this);
}

void BrevixColourChaseEditor::updateColourPicker(const Popover::Handle& handle, const RGBData& colour)
{
    if (auto* picker = qobject_cast<ColourPickerWidget*>(handle.widget()))
        picker->setColour(colour);
}
