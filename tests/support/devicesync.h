#pragma once

// A sync from another device on the loopback, as its dialog sends it: one
// settings table, then the end that makes the hub rebuild; runs the
// program's exit-code loop through that rebuild. Header-only.

#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

#include "managerwidget.h"
#include "rebuildloop.h"
#include "syncdata.h"
#include "synclistener.h"

// The loop's last code (0), or -1 when the end could not be sent or no
// rebuild came.
inline int syncFromDevice(ManagerWidget *hub, int type, const QString &text)
{
    const QString loopback = QStringLiteral("127.0.0.1");
    const quint16 port = hub->deviceSync()->localPort();
    sendSqlData(loopback, port, type, text);
    QUdpSocket dialog;
    const QByteArray end = SyncData::sealedRequest(makeSyncHeader(SyncEnd, 0, false), loopback);
    if (end.isEmpty() || dialog.writeDatagram(end, QHostAddress::LocalHost, port) != end.size())
        return -1;
    return runUntilRebuilt(hub);
}
