#pragma once
// Couples one colour button with the shared colour picker: a click opens the picker next to the
// button, and every colour the user produces there is reported as 0xAARRGGBB (on each live change
// and once more when the popover closes). The owner places the button in its layout.

#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/popover/Popover.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QRgb>


class ColourPopoverHandler : public QObject {
    Q_OBJECT
public:
    explicit ColourPopoverHandler(QObject* parent = nullptr);
    // Deletes the button if it still exists.
    ~ColourPopoverHandler() override;

    // The side of the button on which the picker opens (bottom by default).
    Qt::Edge edge() const { return m_edge; }
    void setEdge(Qt::Edge edge) { m_edge = edge; }
    bool isTemperatureEnabled() const { return m_temperature; }
    void setTemperatureEnabled(bool on) { m_temperature = on; }
    bool isAlphaEnabled() const { return m_alpha; }
    void setAlphaEnabled(bool on) { m_alpha = on; }

    // Shows the colour on the button and in the open picker, reporting nothing.
    void setColour(QRgb rgb);
    // The button's colour as 0xAARRGGBB; 0 once the button is gone.
    QRgb colour() const;
    // Null once the button was deleted.
    ColourButton* button() const { return m_button.data(); }
    Popover::Handle handle() const { return m_handle; }

public slots:
    void showPopover();

signals:
    void colourChanged(QRgb rgb);

private:
    Qt::Edge m_edge = Qt::BottomEdge;
    bool m_temperature = false;
    bool m_alpha = false;
    QPointer<ColourButton> m_button;
    Popover::Handle m_handle;
};
