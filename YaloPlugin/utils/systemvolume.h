#pragma once

// The master volume of the default audio output, for the panel menu's slider.
// Level 0 to 100, or -1 when there is no output to ask (the slider is then
// disabled).
int getSystemVolume();
// 0 to 100 sets the level; -1 mutes and -2 unmutes (both answer false, as
// the slider expects); any other value changes nothing and gives false.
bool setSystemVolume(int value);
