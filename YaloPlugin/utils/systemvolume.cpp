/*
 * Maps the panel slider's values onto MasterVolume::system(): a read returns its level, and a
 * write sets the level or toggles mute.
 */
#include "systemvolume.h"

#include "mastervolume.h"

int getSystemVolume()
{
    return MasterVolume::system()->level();
}

bool setSystemVolume(int value)
{
    MasterVolume *volume = MasterVolume::system();
    if (value == -2) {
        volume->setMuted(false);
        return false;
    }
    if (value == -1) {
        volume->setMuted(true);
        return false;
    }
    if (value < 0 || value > 100)
        return false;
    return volume->setLevel(value);
}
