/*
 * Helpers for the scale tests. run drives one TransferDecode through isMatch, analysis, parseData
 * and response, and stops early on a failed step. dahuaStandard, hex and gbk build raw frames.
 * describe flattens ScaleData into pipe-separated strings so records compare as string lists, and
 * normalised rebuilds records from those strings to pass them through DecoderChain::normalize.
 * LoopbackScale runs a ScaleServer on loopback, sends it UDP frames and hands out the batches it
 * emits, in order, through a signal spy.
 */
#include "scalefixtures.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

#include "decoderchain.h"
#include "scaleserver.h"
#include "transferdecode.h"

namespace ScaleFixtures {

DecodeResult run(TransferDecode &decoder, const QByteArray &frame)
{
    DecodeResult result;
    result.matched = decoder.isMatch(frame);
    // parseData and response are reached only when isMatch and then analysis succeed, so an
    // unmatched or unanalysed frame leaves records and reply empty.
    if (result.matched) {
        result.analysed = decoder.analysis(frame);
        if (result.analysed) {
            result.records = decoder.parseData(frame);
            result.reply = decoder.response().toLatin1();
        }
    }
    // Reset runs on every path. The DaHua tests show that a reply set earlier and a partly
    // received record still carry over into the next run.
    decoder.reset();
    return result;
}

QByteArray dahuaStandard(const QByteArray &plu, const QByteArray &id, const QByteArray &price,
                         char pricing, const QByteArray &ddl, const QByteArray &name,
                         const QByteArray &endMark)
{
    QByteArray frame = "!0V" + plu + "A" + id + price + pricing + "XXXXXX" + ddl;
    // Pads with 'x' so the name always starts at character 82. With the defaults the fields before
    // the filler take 3+4+1+7+6+1+6+3 = 31 bytes, so 51 filler bytes follow. The fields must total
    // at most 82.
    frame.append(QByteArray(82 - frame.size(), 'x'));
    return frame + name + endMark;
}

QByteArray hex(const char *text)
{
    // Spaces are stripped before decoding, so "AA 00 71" and "AA0071" give the same three bytes.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

QString describe(const ScaleData &data)
{
    // This field order fixes the string form of every expected record in the tests, e.g. the
    // default DaHua record gives "0001|0000123|啊阿|12.5|称重|7||".
    return QStringList{data.plu, data.id, data.name, data.unitprice, data.pricing,
                       QString::number(data.ddl), data.specific, data.mnemonic}
        .join(QLatin1Char('|'));
}

QStringList describe(const QList<ScaleData> &records)
{
    QStringList out;
    for (const ScaleData &data : records)
        out << describe(data);
    return out;
}

QStringList normalised(const QStringList &described)
{
    QStringList out;
    for (const QString &text : described) {
        // value() gives an empty string for missing trailing fields, and toInt turns a non-numeric
        // ddl into 0.
        const QStringList f = text.split(QLatin1Char('|'));
        ScaleData data;
        data.plu = f.value(0);
        data.id = f.value(1);
        data.name = f.value(2);
        data.unitprice = f.value(3);
        data.pricing = f.value(4);
        data.ddl = f.value(5).toInt();
        data.specific = f.value(6);
        data.mnemonic = f.value(7);
        ScaleData result;
        // Records that normalize rejects (an empty id, in the chain tests) are dropped, not passed
        // through, so the output can be shorter than the input.
        if (DecoderChain::normalize(data, &result))
            out << describe(result);
    }
    return out;
}

} // namespace ScaleFixtures

LoopbackScale::LoopbackScale()
{
    // QSignalSpy stores signal arguments as QVariant, so the list type is registered before the
    // spy below is created.
    qRegisterMetaType<QList<ScaleData>>();
    ScalePorts ports;
    // Port 0 lets the system pick free ports; the tests read the bound ports back from the server.
    ports.tcpPorts = {0};
    ports.addressPorts = false;
    ports.udpPortA = 0;
    ports.udpPortB = 0;
    ports.bindAddress = QHostAddress(QHostAddress::LocalHost);
    scale = std::make_unique<ScaleServer>(ports);
    spy = std::make_unique<QSignalSpy>(scale.get(), &ScaleServer::responseData);
    // The client binds its own ephemeral loopback port so the server's reply datagram has
    // somewhere to come back to.
    client.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

LoopbackScale::~LoopbackScale() = default;

QNetworkDatagram LoopbackScale::exchange(const QByteArray &frame, bool toPortB)
{
    const quint16 port = toPortB ? scale->boundUdpPortB() : scale->boundUdpPortA();
    client.writeDatagram(frame, QHostAddress(QHostAddress::LocalHost), port);
    QElapsedTimer timer;
    timer.start();
    // Gives up after five seconds. receiveDatagram then yields an empty datagram, which the tests
    // read as "no answer", so each refused frame costs that wait.
    while (!client.hasPendingDatagrams() && timer.elapsed() < 5000)
        QTest::qWait(5);      // the server answers from this thread's event loop
    return client.receiveDatagram();
}

QList<ScaleData> LoopbackScale::nextBatch(int timeoutMs)
{
    // taken counts the batches already handed out. The spy is waited on only when none are left,
    // so batches emitted earlier come back in order without waiting.
    if (spy->count() <= taken && !spy->wait(timeoutMs))
        return {};
    // The first argument of responseData is the batch.
    return spy->at(taken++).at(0).value<QList<ScaleData>>();
}
