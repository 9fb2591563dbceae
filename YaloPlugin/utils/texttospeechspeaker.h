#pragma once

#include <QPointer>
#include <functional>

#include "speaker.h"

class QSoundEffect;
class QTextToSpeech;

// The speaker of the running program: the hub's text-to-speech engine, looked
// up at each call (it may be absent), and the click tone from the resources.
// GUI thread only.
class TextToSpeechSpeaker : public Speaker
{
public:
    using EngineLookup = std::function<QTextToSpeech *()>;
    explicit TextToSpeechSpeaker(EngineLookup engine);
    ~TextToSpeechSpeaker() override;

    bool isUsable() const override;
    bool isReady() const override;
    void stop() override;
    void say(const QString &text) override;
    void playTone() override;

private:
    EngineLookup engine;
    QSoundEffect *tone = nullptr;   // made on the first tone
};
