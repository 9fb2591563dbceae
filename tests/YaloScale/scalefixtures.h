#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkDatagram>
#include <QString>
#include <QStringList>
#include <QUdpSocket>

#include <memory>

#include "scaledata.h"

class QSignalSpy;
class ScaleServer;
class TransferDecode;

// What one decoder made of one chunk, called in the chain's order.
struct DecodeResult
{
    bool matched = false;
    bool analysed = false;
    QList<ScaleData> records;
    QByteArray reply;          // the reply as the server sends it
};

namespace ScaleFixtures {

DecodeResult run(TransferDecode &decoder, const QByteArray &frame);

// A DaHua standard record: "!0V" plu "A" id price pricing ... ddl, filler to
// character 82, the area-code name and the end mark.
QByteArray dahuaStandard(const QByteArray &plu = "0001", const QByteArray &id = "0000123",
                         const QByteArray &price = "001250", char pricing = '0',
                         const QByteArray &ddl = "007", const QByteArray &name = "16011602",
                         const QByteArray &endMark = "C00D00E\r\n");

QByteArray hex(const char *text);     // "AA 00 71" -> bytes
QByteArray gbk(const QString &text);

// "plu|id|name|unitprice|pricing|ddl|specific|mnemonic"
QString describe(const ScaleData &data);
QStringList describe(const QList<ScaleData> &records);
// The same description after the chain's normalisation.
QStringList normalised(const QStringList &described);

} // namespace ScaleFixtures

// A ScaleServer on free loopback ports with a UDP client beside it.
class LoopbackScale
{
public:
    LoopbackScale();
    ~LoopbackScale();

    ScaleServer &server() { return *scale; }
    // Sends a datagram to port A (or B) and waits for the answer.
    QNetworkDatagram exchange(const QByteArray &frame, bool toPortB = false);
    // The next batch the server emits, empty after a time-out.
    QList<ScaleData> nextBatch(int timeoutMs = 5000);

private:
    std::unique_ptr<ScaleServer> scale;
    std::unique_ptr<QSignalSpy> spy;
    QUdpSocket client;
    int taken = 0;
};
