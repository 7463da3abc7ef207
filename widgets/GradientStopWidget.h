#pragma once
// The composite gradient editor of the timeline element editors: the gradient bar, a colour
// popover for a clicked stop, and a tool bar (shown on request) with random generation, reverse,
// distribute, randomise positions, shuffle colours, and loading from or saving to the gradient
// library. It changes no project object: every finished edit is reported as a whole new set of
// stops with a code of what was edited, and the owner hands the resulting stops back.
//
// Codes: 0x80000 the whole gradient replaced (loaded), 0x20000 + stop index the colour of that
// stop, the random form's codes, and the bar's own codes passed on unchanged.

#include "model/GradientStops.h"
#include "nimbet_widgets/popover/Popover.h"

#include <QtWidgets/QWidget>

class GradientStopEditor;
class PopoverWidgetAction;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class RandomGradientStopsWidget;
class SmoothResizingContainer;
class TypePickerPopover;

class GradientStopWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned int WholeGradient = 0x80000;
    static constexpr unsigned int StopColour = 0x20000;

    explicit GradientStopWidget(QWidget* parent = nullptr);
    ~GradientStopWidget() override;

    // Shows the stops (ignored while this widget itself reports an edit); an open stop picker
    // follows the colour of its stop, or shows the mixed value when that stop is gone.
    void setGradientStops(const GradientStops& stops);
    // Opens the shared colour picker for the stop (nothing for an incomplete colour).
    void editGradientStopColour(int index, const RGBData& colour);

    GradientStopEditor* gradientBar() const { return m_bar; }
    QToolBar* toolBar() const { return m_toolBar; }
    QToolButton* toolsButton() const { return m_toggle; }
    TypePickerPopover* loadPicker() const { return m_loadPicker; }
    QLineEdit* nameField() const { return m_nameField; }
    QPushButton* saveButton() const { return m_saveButton; }
    RandomGradientStopsWidget* randomForm() const { return m_random; }
    PopoverWidgetAction* randomAction() const { return m_randomAction; }
    PopoverWidgetAction* loadAction() const { return m_loadAction; }
    PopoverWidgetAction* saveAction() const { return m_saveAction; }
    // The stop whose colour popover was opened last (-1 none yet).
    int colouredStop() const { return m_colouredStop; }
    const Popover::Handle& stopColourPopover() const { return m_stopPopover; }

signals:
    void gradientStopsEdited(const GradientStops& stops, unsigned int field = 0x80000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void report(const GradientStops& stops, unsigned int field);
    void load(const QModelIndex& index);
    void save();
    void loadIcons();

    GradientStopEditor* m_bar;
    TypePickerPopover* m_loadPicker;
    QWidget* m_saveContent;
    QLineEdit* m_nameField;
    QPushButton* m_saveButton;
    RandomGradientStopsWidget* m_random;
    PopoverWidgetAction* m_randomAction;
    PopoverWidgetAction* m_loadAction;
    PopoverWidgetAction* m_saveAction;
    QToolBar* m_toolBar;
    SmoothResizingContainer* m_toolContainer;
    QToolButton* m_toggle;
    Popover::Handle m_stopPopover;
    int m_colouredStop = -1;
    bool m_emitting = false;
};
