#pragma once
// The recent colours of a swatch as a row of colour buttons, most recent on the left.

#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/colour/ColourSwatch.h"
#include "nimbet_widgets/colour/WidgetArray.h"

#include <QtCore/QPointer>

class ColourSwatchWidget : public WidgetArray<ColourButton, QHBoxLayout> {
    Q_OBJECT
public:
    explicit ColourSwatchWidget(QWidget* parent = nullptr);

    void setSwatch(ColourSwatch* swatch);
    ColourSwatch* swatch() const { return m_swatch; }

signals:
    void colourSelected(const RGBData& colour);

private slots:
    void onColourSelected();
    void onSwatchChanged();

private:
    QPointer<ColourSwatch> m_swatch;
};
