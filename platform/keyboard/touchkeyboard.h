#pragma once

// Opens the system's on-screen touch keyboard for text fields on touch screens.
// The front end calls TouchKeyboard::instance()->open(); a different keyboard
// can be installed with setInstance (another platform, or a test recorder).
class TouchKeyboard
{
public:
    virtual ~TouchKeyboard();

    // True when a keyboard was brought up; false when there is none to show.
    virtual bool open() = 0;

    static TouchKeyboard *instance();
    // Does not take ownership; nullptr restores the platform's own keyboard.
    static void setInstance(TouchKeyboard *keyboard);
};
