#pragma once

// A 顶尖 ("DJ") scale on a socat pty under a port name of the folder the
// port names resolve in (ComPortResolver::setPortsDirectory), read by a
// started scale reader with a new store's recognition weight (20 g): its
// readings reach whatever is connected to reader(). Header-only: only tests
// that link the front end use it.

#include <QByteArray>
#include <QString>

#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "serialthread.h"

class PtyScale
{
public:
    PtyScale(const QString &portsFolder, const QString &portName)
        : pair(portsFolder, portName, portName + QStringLiteral("-SIM"))
        , simulator(pair.secondPath())
        , thread(QStringLiteral("DJ"), portName, 9600)
    {
        thread.setRecWeight(SerialThread::recWeightGrams(QString()));
    }
    ~PtyScale()
    {
        thread.setRunRet(0);
        thread.wait(10000);
    }
    PtyScale(const PtyScale &) = delete;
    PtyScale &operator=(const PtyScale &) = delete;

    // The scale sends `frames` again and again; the reader starts. False
    // (and errorString) when the pty or the scale is not there.
    bool start(const QByteArray &frames)
    {
        if (!pair.isReady()) {
            error = pair.errorString();
            return false;
        }
        if (!simulator.start()) {
            error = QStringLiteral("the scale's end of the pty did not open");
            return false;
        }
        simulator.repeat(frames);
        thread.start();
        return true;
    }
    QString errorString() const { return error; }

    // Steady (or moving) weights the scale sends from now on.
    void send(const QByteArray &frames) { simulator.repeat(frames); }
    static QByteArray weight(const QByteArray &kg, bool stable = true) { return dingjiangFrame(kg, stable); }

    SerialThread &reader() { return thread; }

private:
    PtyPair pair;
    ScaleSimulator simulator;
    SerialThread thread;
    QString error;
};
