#include "widgets/ColourPickerWidget.h"

#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/colour/ColourSwatch.h"
#include "nimbet_widgets/colour/ColourSwatchWidget.h"
#include "widgets/BrevixColourPicker.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>

namespace {

QPointer<ColourPickerWidget>& sharedPointer()
{
    static QPointer<ColourPickerWidget> instance;
    return instance;
}

// At process exit at the latest; the application normally deletes it earlier.
void destroySharedAtExit()
{
    ColourPickerWidget::destroySharedInstance();
}

void recordInActiveSwatch(const RGBData& colour)
{
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch())
        swatch->addColour(colour);
}

} // namespace

ColourPickerWidget::ColourPickerWidget(QWidget* parent)
    : QWidget(parent), m_picker(new BrevixColourPicker(this)), m_swatches(new ColourSwatchWidget(this))
{
    m_picker->setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picker, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_swatches);
    row->addStretch();
    layout->addLayout(row);
    m_colour = m_picker->colour();
    setFocusPolicy(Qt::TabFocus);
    connect(m_picker, &ColourPicker::colourChanged, this, &ColourPickerWidget::onPickerColourChanged);
    connect(m_swatches, &ColourSwatchWidget::colourSelected, this, &ColourPickerWidget::onSwatchSelected);
}

ColourPickerWidget::~ColourPickerWidget()
{
    dropCallbacks();
}

Popover::Handle ColourPickerWidget::show(ColourButton* button, Qt::Edge edge, Callback changed, Callback closed,
                                         bool temperature, bool alpha, QObject* context)
{
    if (!button)
        return {};
    if (!changed) {
        QPointer<ColourButton> guarded(button);
        changed = [guarded](const RGBData& colour) {
            if (guarded)
                guarded->setColour(colour);
        };
    }
    return show(button->colour(), button->parentWidget(), button->geometry(), edge, std::move(changed),
                std::move(closed), temperature, alpha, context ? context : button);
}

Popover::Handle ColourPickerWidget::show(const RGBData& colour, QWidget* anchor, const QRect& anchorRect,
                                         Qt::Edge edge, Callback changed, Callback closed, bool temperature,
                                         bool alpha, QObject* context)
{
    ColourPickerWidget* picker = sharedPointer().data();
    if (picker) {
        // Ends the running use: its close callback receives its last colour first.
        if (picker->isVisible())
            Popover::closeFrom(picker);
        picker->dropCallbacks();
    } else {
        picker = new ColourPickerWidget;
        sharedPointer() = picker;
        static const bool registered = [] {
            qAddPostRoutine(destroySharedAtExit);
            return true;
        }();
        Q_UNUSED(registered);
    }
    picker->setOption(TemperatureOption, temperature);
    picker->setOption(AlphaOption, alpha);
    picker->setColour(colour);
    if (!anchor)
        return {};
    picker->setCallbacks(std::move(changed), std::move(closed), context ? context : anchor);
    Popover::Handle handle = Popover::show(picker, anchor, anchorRect, edge, true);
    if (handle.isEmpty())
        picker->dropCallbacks();
    return handle;
}

ColourPickerWidget* ColourPickerWidget::sharedInstance()
{
    return sharedPointer().data();
}

void ColourPickerWidget::destroySharedInstance()
{
    QPointer<ColourPickerWidget>& shared = sharedPointer();
    if (!shared)
        return;
    if (shared->isVisible())
        Popover::closeFrom(shared.data());
    delete shared.data();
    shared.clear();
}

void ColourPickerWidget::setColour(const RGBData& colour)
{
    if (colour == m_colour)
        return;
    if (m_changed && m_colour.isComplete())
        recordInActiveSwatch(m_colour);
    m_changed = false;
    m_colour = colour;
    m_picker->setColour(colour);
}

void ColourPickerWidget::setColours(const std::vector<RGBData>& colours)
{
    m_colour = RGBData();
    m_changed = false;
    m_picker->setColours(colours);
}

void ColourPickerWidget::setOption(int option, bool on)
{
    if (option == AlphaOption || option == TemperatureOption)
        m_picker->setOption(ColourPicker::Option(option), on);
}

QWidget* ColourPickerWidget::chainTabOrder(QWidget* before, QWidget* after)
{
    m_picker->linkTabOrder(before, m_swatches);
    if (after)
        QWidget::setTabOrder(m_swatches, after);
    return after ? after : m_swatches;
}

void ColourPickerWidget::showEvent(QShowEvent* event)
{
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch())
        m_swatches->setSwatch(swatch);
    QWidget::showEvent(event);
}

void ColourPickerWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // One use ends here; whatever happens below, its callbacks are not called again.
    Callback closed = std::move(m_closeCallback);
    const bool contextAlive = !m_contextGuarded || m_context;
    dropCallbacks();
    if (!m_colour.isComplete())
        return;
    if (m_changed) {
        recordInActiveSwatch(m_colour);
        m_changed = false;
    }
    if (closed && contextAlive)
        closed(m_colour);
}

void ColourPickerWidget::onPickerColourChanged(const RGBData& colour)
{
    m_colour = colour;
    m_changed = true;
    if (!signalsBlocked())
        callChange(colour);
    emit colourChanged(colour);
}

void ColourPickerWidget::onSwatchSelected(const RGBData& colour)
{
    m_colour = colour;
    m_picker->setColour(colour);
    if (!signalsBlocked())
        callChange(colour);
    emit colourChanged(colour);
}

void ColourPickerWidget::callChange(const RGBData& colour)
{
    if (!m_changeCallback || (m_contextGuarded && !m_context))
        return;
    // A copy: the callback may open the picker for another control, which replaces the stored one.
    const Callback changed = m_changeCallback;
    changed(colour);
}

void ColourPickerWidget::setCallbacks(Callback changed, Callback closed, QObject* context)
{
    dropCallbacks();
    m_changeCallback = std::move(changed);
    m_closeCallback = std::move(closed);
    m_context = context;
    m_contextGuarded = context != nullptr;
    // A parent going away takes the caller with it; its destruction may close the popover before
    // the context itself is destroyed.
    for (QObject* object = context; object; object = object->parent())
        m_contextConnections.push_back(
            connect(object, &QObject::destroyed, this, &ColourPickerWidget::dropCallbacks));
}

void ColourPickerWidget::dropCallbacks()
{
    for (const QMetaObject::Connection& connection : m_contextConnections)
        disconnect(connection);
    m_contextConnections.clear();
    m_changeCallback = nullptr;
    m_closeCallback = nullptr;
    m_context.clear();
    m_contextGuarded = false;
}
