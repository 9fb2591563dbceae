#pragma once

// A 顶尖 ("DJ") scale on a socat pty behind the program's own scale reader,
// and a wait until a window has taken what the scale sends. Header-only:
// only tests that link the front end use it.
//
//     PtyScale scale(ports.path(), "COM6");   // ComPortResolver looks in ports
//     QVERIFY2(scale.isReady(), qPrintable(scale.errorString()));
//     ... connect scale.reader() to the window ...
//     scale.listen(window);
//     scale.reader()->start();
//     QVERIFY(scale.reads("0.500"));

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>
#include <memory>

#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "serialthread.h"

class PtyScale
{
public:
    // The pty links `port` (the reader's) and "SIM" + its number in
    // `portsFolder`; the reader runs at 9600 baud once started, with a
    // recognition weight of `recWeightGrams`.
    explicit PtyScale(const QString &portsFolder, const QString &port = QStringLiteral("COM6"),
                      double recWeightGrams = 20)
        : pair(portsFolder, port, QStringLiteral("SIM") + port.mid(3))
        , simulator(pair.secondPath())
    {
        if (!pair.isReady()) {
            error = pair.errorString();
            return;
        }
        if (!simulator.start()) {
            error = QStringLiteral("the simulated scale did not open %1").arg(pair.secondPath());
            return;
        }
        thread = std::make_unique<SerialThread>(QStringLiteral("DJ"), port, 9600);
        thread->setRecWeight(recWeightGrams);
    }

    ~PtyScale()
    {
        if (thread && thread->isRunning()) {
            thread->setRunRet(0);
            thread->wait(10000);
        }
    }

    PtyScale(const PtyScale &) = delete;
    PtyScale &operator=(const PtyScale &) = delete;

    bool isReady() const { return error.isEmpty(); }
    QString errorString() const { return error; }
    SerialThread *reader() const { return thread.get(); }
    ScaleSimulator &scale() { return simulator; }

    // Follows what the reader reports once `window` has handled it: connect
    // the window to the reader first (queued slots run in the order they
    // were connected).
    void listen(QObject *window)
    {
        const auto hear = [this](const SerialData &data) {
            heardWeight = QString::fromStdString(data.weight).toDouble();
            heardStable = data.is_real;
        };
        QObject::connect(thread.get(), &SerialThread::serialData1, window, hear);
        QObject::connect(thread.get(), &SerialThread::serialData2, window, hear);
    }

    // The scale sends `weight`, stable or moving, again and again; true once
    // the window has taken a reading of it.
    bool reads(const QByteArray &weight, bool stable = true, int timeoutMs = 10000)
    {
        simulator.repeat(dingjiangFrame(weight, stable));
        const double kg = weight.toDouble();
        return QTest::qWaitFor([&] { return heardWeight == kg && heardStable == stable; }, timeoutMs);
    }

    // The scale sends `frames` again and again and the reader starts; false
    // (and errorString) when the pty or the scale is not there.
    bool start(const QByteArray &frames)
    {
        if (!isReady())
            return false;
        simulator.repeat(frames);
        thread->start();
        return true;
    }

    // Steady (or moving) weights the scale sends from now on.
    void send(const QByteArray &frames) { simulator.repeat(frames); }
    static QByteArray weight(const QByteArray &kg, bool stable = true) { return dingjiangFrame(kg, stable); }

private:
    PtyPair pair;
    ScaleSimulator simulator;
    std::unique_ptr<SerialThread> thread;
    QString error;
    double heardWeight = -1;
    bool heardStable = false;
};
