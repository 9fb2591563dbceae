#pragma once

class QWidget;

// Rounded dialogs with shadow margins need a window whose background can be
// see-through. An X server without a compositing manager (and a platform
// without windows on screen) shows such margins black, so there a window
// keeps its opaque background (the form's window colour) instead.
class WindowTranslucency
{
public:
    // True when a top-level window's see-through background shows as such.
    static bool available();
    // Makes the widget's background see-through where that shows; a widget
    // inside another one always gets it.
    static void apply(QWidget *widget);
};
