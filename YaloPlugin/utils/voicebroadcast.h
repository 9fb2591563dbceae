#pragma once

#include <QString>

class Speaker;

// Announcement mode 0 to 6 (weight_set `speech`): 0 nothing, 1 name, 2 name
// and weight, 3 name and unit price, 4 name and total price, 5 the click
// tone, 6 name, unit price, total price and weight.
extern int g_speechMode;

// Announces a pick in the current mode through the hub's speaker. All texts
// are as shown: name, unit price, total price, currency word, quantity and
// the unit word of that quantity. A new announcement cuts off the last one.
void voiceBroadcast(QString name, QString unitPrice, QString totalPrice, QString currency, QString quantity,
                    QString unit);
// The same through the given speaker and mode.
void voiceBroadcast(Speaker *speaker, int mode, const QString &name, const QString &unitPrice,
                    const QString &totalPrice, const QString &currency, const QString &quantity,
                    const QString &unit);
// The spoken text of a mode; empty for modes that say nothing.
QString announcementText(int mode, const QString &name, const QString &unitPrice, const QString &totalPrice,
                         const QString &currency, const QString &quantity, const QString &unit);

// Says a blank once the engine is ready, so the voice is loaded before the
// first real announcement.
void warmUpSpeech();
void warmUpSpeech(Speaker *speaker);
