#pragma once

// Hub tests: where the real hub looks for its peers. Header-only.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include "loopbackhttpserver.h"
#include "serialthread.h"

// Points the hub at the recognition service on servicePort, with the device
// sync and POS ports closed, and gives its label link a key of this test run's
// own (`name` and the process) so that parallel runs do not meet.
inline void pointHubPeers(quint16 servicePort, const QByteArray &name)
{
    qputenv("YALO_SERVICE_PORT", QByteArray::number(servicePort));
    qputenv("YALO_SYNC_PORT", QByteArray::number(LoopbackHttpServer::closedPort()));
    qputenv("YALO_POS_PORT", QByteArray::number(LoopbackHttpServer::closedPort()));
    qputenv("YALO_POS_REPLY_PORT", QByteArray::number(LoopbackHttpServer::closedPort()));
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-" + name + "-" + QByteArray::number(QCoreApplication::applicationPid()));
}

// The hub's peers pointed as above, no keyboard-input program, scale data
// passed between threads, the application kept when its last window closes,
// and `folder` the working folder the hub keeps its files in.
inline void prepareHubRun(quint16 servicePort, const QByteArray &name, const QString &folder)
{
    pointHubPeers(servicePort, name);
    qputenv("YALO_PROGRAM_SENDINPUT", "/nonexistent/sendinput");
    qRegisterMetaType<SerialData>("SerialData");
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(folder);
}
