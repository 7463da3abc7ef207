#include "widgets/ColourPopoverHandler.h"

#include "nimbet_widgets/colour/ColourButton.h"
#include "widgets/ColourPickerWidget.h"

#include <QtCore/QSignalBlocker>

ColourPopoverHandler::ColourPopoverHandler(QObject* parent) : QObject(parent), m_button(new ColourButton)
{
    connect(m_button.data(), &QAbstractButton::clicked, this, &ColourPopoverHandler::showPopover);
}

ColourPopoverHandler::~ColourPopoverHandler()
{
    delete m_button.data();
}

void ColourPopoverHandler::showPopover()
{
    if (!m_button)
        return;
    const auto report = [this](const RGBData& colour) { emit colourChanged(colour.toArgb()); };
    m_handle = ColourPickerWidget::show(m_button.data(), m_edge, report, report, m_temperature, m_alpha, this);
}

void ColourPopoverHandler::setColour(QRgb rgb)
{
    const RGBData colour = RGBData::fromArgb(rgb);
    if (m_button) {
        const QSignalBlocker blocker(m_button.data());
        m_button->setColour(colour);
    }
    if (auto* picker = qobject_cast<ColourPickerWidget*>(m_handle.widget())) {
        const QSignalBlocker blocker(picker);
        picker->setColour(colour);
    }
}

QRgb ColourPopoverHandler::colour() const
{
    return m_button ? m_button->colour().toArgb() : 0;
}
