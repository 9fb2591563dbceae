/*
 * Collects every SerialThread report in the thread that owns the probe. All connections are
 * queued, so the fields change only while the test runs its event loop, for example inside QTRY_*
 * or wait. Weights are stored as text and split into below and atOrAbove by the signal they
 * arrived on.
 */
#pragma once

#include <QObject>
#include <QStringList>

#include "serialthread.h"

// Records what a SerialThread reports, in the test's own thread (queued), so
// that the test reads it without racing the reader thread.
class SerialThreadProbe : public QObject
{
    Q_OBJECT
public:
    explicit SerialThreadProbe(SerialThread *thread)
    {
        connect(thread, &SerialThread::serialData1, this, [this](const SerialData &data) {
            below << QString::fromStdString(data.weight);
        }, Qt::QueuedConnection);
        connect(thread, &SerialThread::serialData2, this, [this](const SerialData &data) {
            atOrAbove << QString::fromStdString(data.weight);
        }, Qt::QueuedConnection);
        connect(thread, &SerialThread::serialConn, this, [this](bool succ) { connections << succ; },
                Qt::QueuedConnection);
        connect(thread, &SerialThread::serialError, this, [this] { ++errors; }, Qt::QueuedConnection);
        connect(thread, &SerialThread::serialConnectSuccess, this,
                [this](int type, int baud, const QString &port) {
                    found = QStringLiteral("%1 %2 %3").arg(type).arg(baud).arg(port);
                },
                Qt::QueuedConnection);
        connect(thread, &SerialThread::serialAutoConnectFailed, this, [this] { searchFailed = true; },
                Qt::QueuedConnection);
    }

    // Weights that arrived through serialData1, the signal for weights under the recognition
    // weight in tst_serialthread.
    QStringList below;
    QStringList atOrAbove;
    QList<bool> connections;
    int errors = 0;
    // "type baud port" of the last connection that succeeded; it stays empty until one does.
    QString found;
    bool searchFailed = false;
};
