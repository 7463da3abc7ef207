#pragma once
// A row of colour steps (a colour chase): each step is a colour button above a strip of its colour.
// A click on a step's button asks the subclass to open a colour picker for it; the subclass also
// keeps that picker up to date when the step's colour changes from outside.

#include "nimbet_widgets/popover/Popover.h"
#include "painting/CheckerBrush.h"
#include "painting/RGBData.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <vector>

class ColourButton;

class ColourChaseEditor : public QWidget {
    Q_OBJECT
public:
    // More steps than any chase holds; larger counts are cut to it.
    static constexpr int MaximumSteps = 1024;
    static constexpr int ButtonSize = 21;
    static constexpr int ButtonTop = 2;
    static constexpr int StripTop = 27;
    static constexpr int StripHeight = 18;

    explicit ColourChaseEditor(QWidget* parent = nullptr);
    ~ColourChaseEditor() override;

    int stepCount() const { return int(m_steps.size()); }
    // The mixed value for an index out of range.
    RGBData stepColour(int step) const;
    // n colours: the steps' colours in order, the missing ones repeating the last step's colour;
    // n mixed values when there are no steps.
    std::vector<RGBData> stepColours(int n) const;
    ColourButton* stepButton(int step) const;
    bool isTemperatureEnabled() const { return m_temperature; }
    void setTemperatureEnabled(bool on) { m_temperature = on; }
    // The step whose picker was opened last.
    int editedStep() const { return m_editedStep; }
    Popover::Handle pickerHandle() const { return m_picker; }

    QSize minimumSizeHint() const override;

public slots:
    void setStepCount(int count);
    void setStepColour(int step, const RGBData& colour);

signals:
    void colourChanged(unsigned step, const RGBData& colour);

protected:
    // Opens a colour picker for the step at its button; returns the popover's handle.
    virtual Popover::Handle createColourPicker(int step, ColourButton* button) = 0;
    // Shows the colour in the picker behind the handle, when it is still open.
    virtual void updateColourPicker(const Popover::Handle& handle, const RGBData& colour) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Step {
        RGBData colour;
        ColourButton* button = nullptr;
    };

    ColourButton* addButton(const RGBData& colour);
    void placeButtons();
    void onButtonClicked();

    std::vector<Step> m_steps;
    bool m_temperature = true;
    Popover::Handle m_picker;
    int m_editedStep = 0;
    CheckerBrush m_checker{4};
};
