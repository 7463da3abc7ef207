#pragma once
// The one colour picker every colour control of the application opens in a popover: the
// application's colour picker above a row of recent colours. A change callback receives every
// colour the user produces while the popover is open (live preview); a close callback receives
// the final colour once, when the popover hides. Opening it for another control first ends the
// running use (its close callback runs with its last colour), then takes over the new callbacks.
//
// Callbacks are tied to a context object (the button, or the anchor widget, unless the caller
// names one): once that object or one of its parents is destroyed the callbacks are dropped
// without being called.
//
// Other code may also embed its own instance, with no callbacks.

#include "nimbet_widgets/popover/Popover.h"
#include "painting/RGBData.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class BrevixColourPicker;
class ColourButton;
class ColourSwatchWidget;

class ColourPickerWidget : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const RGBData&)>;
    // Options of setOption, those of the kit's picker.
    enum Option { AlphaOption = 1, TemperatureOption = 2 };

    explicit ColourPickerWidget(QWidget* parent = nullptr);
    ~ColourPickerWidget() override;

    using QWidget::show;
    // Opens the shared picker for a colour button: the button's colour, its parent as the anchor
    // and its geometry as the anchor rectangle. An empty change callback recolours the button
    // live. The callbacks belong to the button unless a context is given.
    static Popover::Handle show(ColourButton* button, Qt::Edge edge, Callback changed, Callback closed,
                                bool temperature, bool alpha, QObject* context = nullptr);
    // Opens the shared picker next to anchorRect (in the anchor's coordinates). The callbacks
    // belong to the anchor unless a context is given. Returns an empty handle when no popover
    // could be opened.
    static Popover::Handle show(const RGBData& colour, QWidget* anchor, const QRect& anchorRect, Qt::Edge edge,
                                Callback changed, Callback closed, bool temperature, bool alpha,
                                QObject* context = nullptr);

    // The shared instance; null until the first show and after destroySharedInstance.
    static ColourPickerWidget* sharedInstance();
    // Deletes the shared instance (closing its popover first, which runs the close callback).
    // The application calls it when it shuts its user interface down.
    static void destroySharedInstance();

    RGBData colour() const { return m_colour; }
    bool isChanged() const { return m_changed; }
    BrevixColourPicker* picker() const { return m_picker; }
    ColourSwatchWidget* swatchRow() const { return m_swatches; }

    // Equal colours (all six bytes) do nothing. A changed complete colour is recorded as a
    // recent colour before it is replaced.
    void setColour(const RGBData& colour);
    // Several colours: the current colour becomes the mixed value.
    void setColours(const std::vector<RGBData>& colours);
    void setOption(int option, bool on);
    // before, the picker's controls, the recent colours, after; returns after, or the recent
    // colours when after is null.
    QWidget* chainTabOrder(QWidget* before, QWidget* after);

signals:
    void colourChanged(const RGBData& colour);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onPickerColourChanged(const RGBData& colour);
    void onSwatchSelected(const RGBData& colour);
    void recordRecentColour();
    void callChange(const RGBData& colour);
    void setCallbacks(Callback changed, Callback closed, QObject* context);
    void dropCallbacks();

    BrevixColourPicker* m_picker;
    ColourSwatchWidget* m_swatches;
    RGBData m_colour;
    bool m_changed = false;
    Callback m_changeCallback;
    Callback m_closeCallback;
    // The callbacks run only while their context lives.
    QPointer<QObject> m_context;
    bool m_contextGuarded = false;
    std::vector<QMetaObject::Connection> m_contextConnections;
};
