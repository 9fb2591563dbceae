/*
 * Forwards speech calls to whatever engine the lookup returns at the time of each call, and does
 * nothing when it returns none. The click tone plays through one QSoundEffect, made on first use
 * and deleted with the speaker.
 */
#include "texttospeechspeaker.h"

#include <QSoundEffect>
#include <QTextToSpeech>
#include <QUrl>

TextToSpeechSpeaker::TextToSpeechSpeaker(EngineLookup lookup)
    : engine(std::move(lookup))
{
}

TextToSpeechSpeaker::~TextToSpeechSpeaker()
{
    delete tone;
}

bool TextToSpeechSpeaker::isUsable() const
{
    const QTextToSpeech *speech = engine ? engine() : nullptr;
    // An engine that is speaking still counts as usable, while isReady requires an idle engine.
    return speech && (speech->state() == QTextToSpeech::Ready || speech->state() == QTextToSpeech::Speaking);
}

bool TextToSpeechSpeaker::isReady() const
{
    const QTextToSpeech *speech = engine ? engine() : nullptr;
    return speech && speech->state() == QTextToSpeech::Ready;
}

void TextToSpeechSpeaker::stop()
{
    if (QTextToSpeech *speech = engine ? engine() : nullptr)
        speech->stop();
}

void TextToSpeechSpeaker::say(const QString &text)
{
    if (QTextToSpeech *speech = engine ? engine() : nullptr)
        speech->say(text);
}

void TextToSpeechSpeaker::playTone()
{
    if (!tone) {
        tone = new QSoundEffect;
        tone->setSource(QUrl(QStringLiteral("qrc:/wav/wav/click_goods.wav")));
    }
    tone->play();
}
