#pragma once
// The visitor through which renderers walk an interface, and the bases of the objects they visit.
// The model only declares the visitor; the renderers themselves (the QML writer, the previews)
// live with the application and derive from it, so the model never depends on them.

class InterfaceConfiguration;
class InterfacePage;
class InterfaceButton;
class InterfaceSlider;
class InterfaceColourPicker;
class InterfaceKeypad;
class InterfaceLabel;
class InterfaceClock;
class InterfacePageSwitcher;
class InterfaceTheme;

class AbstractInterfaceRenderer {
public:
    virtual ~AbstractInterfaceRenderer();

    // `flag` is passed through from the caller of accept; a configuration's own accept passes false.
    virtual void render(const InterfaceConfiguration& configuration, bool flag) = 0;
    virtual void render(const InterfacePage& page) = 0;
    virtual void render(const InterfaceButton& button) = 0;
    virtual void render(const InterfaceSlider& slider) = 0;
    virtual void render(const InterfaceColourPicker& picker) = 0;
    virtual void render(const InterfaceKeypad& keypad) = 0;
    virtual void render(const InterfaceLabel& label) = 0;
    virtual void render(const InterfaceClock& clock) = 0;
    virtual void render(const InterfacePageSwitcher& pageSwitcher) = 0;
};

// Anything a renderer visits as a whole interface.
class RenderableInterfaceObject {
public:
    virtual ~RenderableInterfaceObject();
    virtual void accept(AbstractInterfaceRenderer& renderer) const = 0;
};

// Anything that takes its look from the interface's theme: controls, pages and page switchers.
class ThemedInterfaceObject {
public:
    virtual ~ThemedInterfaceObject();
    virtual void accept(AbstractInterfaceRenderer& renderer) const = 0;
    // Called when the interface changes theme; either theme may be null. The base ignores it.
    virtual void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme);
};
