#include "nimbet_widgets/colour/ColourSwatchWidget.h"

ColourSwatchWidget::ColourSwatchWidget(QWidget* parent)
    : WidgetArray<ColourButton, QHBoxLayout>(parent, SIGNAL(clicked()), this, SLOT(onColourSelected()))
{
}

void ColourSwatchWidget::setSwatch(ColourSwatch* swatch)
{
    if (swatch == m_swatch.data())
        return;
    if (m_swatch)
        disconnect(m_swatch.data(), &ColourSwatch::swatchChanged, this, &ColourSwatchWidget::onSwatchChanged);
    m_swatch = swatch;
    if (swatch)
        connect(swatch, &ColourSwatch::swatchChanged, this, &ColourSwatchWidget::onSwatchChanged);
    onSwatchChanged();
}

void ColourSwatchWidget::onSwatchChanged()
{
    if (!m_swatch) {
        setCount(0);
        return;
    }
    const std::list<RGBData>& colours = m_swatch->colours();
    setCount(int(colours.size()));
    int i = 0;
    for (const RGBData& colour : colours)
        widgetAt(i++)->setColour(colour);
}

void ColourSwatchWidget::onColourSelected()
{
    if (auto* button = qobject_cast<ColourButton*>(sender()))
        emit colourSelected(button->colour());
}
