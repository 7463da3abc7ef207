#pragma once
// A push button showing a colour patch inside its frame; a click reports the colour.

#include "nimbet_widgets/TranslatableWidget.h"
#include "painting/RGBData.h"

#include <QtWidgets/QPushButton>

class ColourButton : public TranslatableWidget<QPushButton, Ui::NoForm> {
    Q_OBJECT
public:
    explicit ColourButton(QWidget* parent = nullptr);
    // Spelled out so that the base template's forwarding constructor is never taken for a copy.
    Q_DISABLE_COPY_MOVE(ColourButton)

    RGBData colour() const { return m_colour; }
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);

    void retranslate() override;

    // The tool tip text of a colour: "rgb(r,g,b)" in the given translation context.
    static QString colourToolTip(const char* context, const RGBData& colour);

public slots:
    void setColour(const RGBData& colour);

signals:
    void clicked(const RGBData& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    RGBData m_colour{0, 0, 0, 255, RGBData::CompleteColour};
    int m_borderWidth = 4;
};
