#pragma once

// Opens the system's on-screen touch keyboard for text fields on touch screens.
// The front end calls TouchKeyboard::instance()->open(); a different keyboard
// can be installed with setInstance (another platform, or a test recorder).
//
// On Linux the keyboard is the program "onboard", found on PATH. It is started
// only when the program is drawn on a display (the xcb or wayland platform),
// and not again while the one it started still runs.
class TouchKeyboard
{
public:
    virtual ~TouchKeyboard();

    // True when a keyboard is up (started now or still running); false when
    // there is none to show or it could not start.
    virtual bool open() = 0;

    static TouchKeyboard *instance();
    // Does not take ownership; nullptr restores the platform's own keyboard.
    static void setInstance(TouchKeyboard *keyboard);
};
