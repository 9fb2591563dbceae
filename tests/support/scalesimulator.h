#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A scale at the far end of a pseudo-terminal: sends its frames byte by byte
// at about the pace of 9600 baud (1 byte per millisecond) on a thread of its
// own, and records every byte it receives (the tare and zero commands).
// Also serves as a plain recorder, e.g. for the mirror port's far end.
class ScaleSimulator
{
public:
    explicit ScaleSimulator(const QString &devicePath);
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator &) = delete;
    ScaleSimulator &operator=(const ScaleSimulator &) = delete;

    // Opens the device raw and starts the thread.
    bool start();
    // Sends frame again and again, pauseMs after each; an empty frame stops.
    void repeat(const QByteArray &frame, int pauseMs = 20);
    // Sends bytes once, after whatever is still queued.
    void send(const QByteArray &bytes);
    // Waits until everything queued by send has been written.
    bool waitUntilSent(int timeoutMs);

    QByteArray received() const;
    void clearReceived();
    // Waits until the received bytes contain bytes.
    bool waitForReceived(const QByteArray &bytes, int timeoutMs);
    // Waits until at least count bytes have been received.
    bool waitForReceivedCount(int count, int timeoutMs);

private:
    void run();

    QString path;
    int fd = -1;
    std::thread worker;
    std::atomic_bool running{false};

    mutable std::mutex mutex;
    std::condition_variable changed;
    QByteArray pending;        // bytes still to write
    QByteArray repeatedFrame;
    int repeatPauseMs = 20;
    QByteArray got;
};
