#include "touchkeyboard.h"

namespace {

// Linux has no counterpart of TabTip that every desktop offers, so the call is
// kept and reports that nothing was shown.
class NoTouchKeyboard : public TouchKeyboard
{
public:
    bool open() override { return false; }
};

NoTouchKeyboard platformKeyboard;
TouchKeyboard *current = &platformKeyboard;

} // namespace

TouchKeyboard::~TouchKeyboard() = default;

TouchKeyboard *TouchKeyboard::instance()
{
    return current;
}

void TouchKeyboard::setInstance(TouchKeyboard *keyboard)
{
    current = keyboard ? keyboard : &platformKeyboard;
}
