#pragma once

#include <QString>

// What the announcements of a pick go through: the text-to-speech engine and
// the click tone. Tests put a recording one in its place.
class Speaker
{
public:
    virtual ~Speaker() = default;

    // An engine exists and is Ready or Speaking.
    virtual bool isUsable() const = 0;
    // An engine exists and is Ready (nothing being said).
    virtual bool isReady() const = 0;
    virtual void stop() = 0;
    virtual void say(const QString &text) = 0;
    // The short tone played instead of speech.
    virtual void playTone() = 0;
};
