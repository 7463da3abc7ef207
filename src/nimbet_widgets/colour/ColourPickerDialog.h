#pragma once
// A window around a colour picker with the active swatch's recent colours and OK and Cancel. It
// reports every change while open, and OK records a chosen colour in the active swatch.

#include "nimbet_widgets/colour/ColourPicker.h"

#include <QtWidgets/QDialog>

class QDialogButtonBox;
class ColourSwatchWidget;

class ColourPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColourPickerDialog(QWidget* parent = nullptr);

    RGBData colour() const { return m_colour; }
    ColourPicker* picker() const { return m_picker; }
    ColourSwatchWidget* swatchWidget() const { return m_swatchWidget; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    void setOption(ColourPicker::Option option, bool on);

public slots:
    void setColour(const RGBData& colour);
    void setColours(const std::vector<RGBData>& colours);
    void accept() override;

signals:
    void colourChanged(const RGBData& colour);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onColourChanged(const RGBData& colour);
    void onSwatchColourSelected(const RGBData& colour);

private:
    void clearDefaultButtons();

    ColourPicker* m_picker = nullptr;
    ColourSwatchWidget* m_swatchWidget = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    RGBData m_colour;
};
