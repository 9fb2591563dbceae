// The speaker that announcements of a pick go through.

#include <QWidget>

#include "managerwidget.h"

#include "texttospeechspeaker.h"

Speaker *ManagerWidget::getSpeaker()
{
    if (speakerOverride)
        return speakerOverride;
    if (!engineSpeaker)
        engineSpeaker = new TextToSpeechSpeaker([this] { return getTextToSpeech(); });
    return engineSpeaker;
}

void ManagerWidget::setSpeaker(Speaker *speaker)
{
    speakerOverride = speaker;
}
