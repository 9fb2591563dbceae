#include "voicebroadcast.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

#include "hubinterface.h"
#include "speaker.h"

int g_speechMode = 0;

namespace {

Speaker *hubSpeaker()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->speaker() : nullptr;
}

} // namespace

QString announcementText(int mode, const QString &name, const QString &unitPrice, const QString &totalPrice,
                         const QString &currency, const QString &quantity, const QString &unit)
{
    const QString one = QStringLiteral("1");
    switch (mode) {
    case 1:
        return name;
    case 2:
        return name + quantity + unit;
    case 3:
        return name + unitPrice + currency + one + unit;
    case 4:
        return name + totalPrice + currency;
    case 6:
        return name + QCoreApplication::translate("VoiceBroadcast", "：单价 ") + unitPrice + currency + one + unit
               + QCoreApplication::translate("VoiceBroadcast", "：总价 ") + totalPrice + currency
               + QCoreApplication::translate("VoiceBroadcast", "：重量 ") + quantity + unit;
    default:
        return {};   // 5 is the tone; anything else says nothing
    }
}

void voiceBroadcast(Speaker *speaker, int mode, const QString &name, const QString &unitPrice,
                    const QString &totalPrice, const QString &currency, const QString &quantity,
                    const QString &unit)
{
    if (mode <= 0)
        return;
    // Without a working engine the tone stays silent too.
    if (!speaker || !speaker->isUsable())
        return;
    if (mode == 5) {
        speaker->playTone();
        return;
    }
    const QString text = announcementText(mode, name, unitPrice, totalPrice, currency, quantity, unit);
    if (text.isEmpty())
        return;
    qDebug().noquote() << text;
    speaker->stop();
    speaker->say(text);
}

void voiceBroadcast(QString name, QString unitPrice, QString totalPrice, QString currency, QString quantity,
                    QString unit)
{
    if (g_speechMode <= 0)
        return;
    voiceBroadcast(hubSpeaker(), g_speechMode, name, unitPrice, totalPrice, currency,
                   quantity, unit);
}

void warmUpSpeech(Speaker *speaker)
{
    if (speaker && speaker->isReady())
        speaker->say(QStringLiteral(" "));
}

void warmUpSpeech()
{
    warmUpSpeech(hubSpeaker());
}
