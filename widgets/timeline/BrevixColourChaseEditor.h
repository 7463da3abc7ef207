#pragma once
// The application's colour chase editor: a step's button opens the shared colour picker below it,
// and every colour chosen there becomes the step's colour at once.

#include "widgets/ColourChaseEditor.h"

class BrevixColourChaseEditor : public ColourChaseEditor {
    Q_OBJECT
public:
    explicit BrevixColourChaseEditor(QWidget* parent = nullptr);
    ~BrevixColourChaseEditor() override;

protected:
    Popover::Handle createColourPicker(int step, ColourButton* button) override;
    void updateColourPicker(const Popover::Handle& handle, const RGBData& colour) override;
};
