/*
 * Checks YaloScale's outward behaviour: its version string, the scale-type names per language, the
 * process-wide default unit, a UDP record reaching the host through responseScaleData, and the
 * meta-object registration that queued connections need. Every test that builds a YaloScale first
 * sets the port and bind-address environment variables. The scale takes them from there, and
 * qputenv changes them for the whole process, so each test sets them again.
 */
#include <QtTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "scalefixtures.h"
#include "yaloscale.h"

namespace {

// Two distinct free ports, found by holding both at once.
QPair<quint16, quint16> freeUdpPorts()
{
    // Holding both sockets at once keeps the second bind from getting the first one's port. Both
    // close on return, which frees the ports for the scale to bind.
    QUdpSocket first, second;
    first.bind(QHostAddress(QHostAddress::LocalHost), 0);
    second.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return {first.localPort(), second.localPort()};
}

} // namespace

class TstYaloScale : public QObject
{
    Q_OBJECT
private slots:
    void version();
    void scaleTypeList_data();
    void scaleTypeList();
    void defaultUnitIsProcessWide();
    void batchReachesHost();
    void queuedConnectionTypesRegistered();
};

void TstYaloScale::version()
{
    qputenv("YALO_SCALE_TCP_PORTS", "0");
    qputenv("YALO_SCALE_UDP_PORTS", "0,0");
    qputenv("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
    YaloScale scale;
    QCOMPARE(scale.GetVersion(), QStringLiteral("1.0.7"));
}

void TstYaloScale::scaleTypeList_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("names");
    const QStringList zh{QStringLiteral("顶尖LS/LH/LP系列"), QStringLiteral("大华新版TM系列"),
                         QStringLiteral("寺冈SM110"), QStringLiteral("托利多BCOM_T2"),
                         QStringLiteral("容大")};
    const QStringList en{"DJ LS/LH/LP", "DH new TM", "SG SM110", "TLD BCOM_T2", "RD"};
    QTest::newRow("chinese") << 0 << zh;
    QTest::newRow("english") << 1 << en;
    // An unknown language value, here 7, is expected to give the English names.
    QTest::newRow("unknown value is english") << 7 << en;
}

void TstYaloScale::scaleTypeList()
{
    QFETCH(int, language);
    qputenv("YALO_SCALE_TCP_PORTS", "0");
    qputenv("YALO_SCALE_UDP_PORTS", "0,0");
    qputenv("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
    YaloScale scale;
    QTEST(scale.GetScaleTypeList(YaloScale::LanguageType(language)), "names");
}

void TstYaloScale::defaultUnitIsProcessWide()
{
    // defaultUnit is a global, so the test puts Kilogram back at the end for any later code in the
    // process.
    QCOMPARE(defaultUnit, Unit::Kilogram);
    YaloScale::setDefaultUnit(Unit::Jin);
    QCOMPARE(defaultUnit, Unit::Jin);
    YaloScale::setDefaultUnit(Unit::Kilogram);
    QCOMPARE(defaultUnit, Unit::Kilogram);
}

// Ports come from the environment; a record sent to the second UDP port
// reaches the host through responseScaleData.
void TstYaloScale::batchReachesHost()
{
    const auto [portA, portB] = freeUdpPorts();
    qputenv("YALO_SCALE_TCP_PORTS", "0");
    qputenv("YALO_SCALE_UDP_PORTS", QByteArray::number(portA) + "," + QByteArray::number(portB));
    qputenv("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
    YaloScale scale;
    QSignalSpy spy(&scale, &YaloScale::responseScaleData);
    QUdpSocket client;
    QVERIFY(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // The record goes to the second port, and the test expects the reply to come from the first
    // port.
    client.writeDatagram(ScaleFixtures::dahuaStandard(), QHostAddress::LocalHost, portB);
    QVERIFY(spy.wait(5000));
    // The first argument of the first emitted signal, read as QList<SCDATA>.
    const QList<ScaleData> records = spy.at(0).at(0).value<QList<SCDATA>>();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).id, QStringLiteral("00123"));
    QTRY_VERIFY(client.hasPendingDatagrams());
    const QNetworkDatagram reply = client.receiveDatagram();
    QCOMPARE(quint16(reply.senderPort()), portA);
}

void TstYaloScale::queuedConnectionTypesRegistered()
{
    qputenv("YALO_SCALE_TCP_PORTS", "0");
    qputenv("YALO_SCALE_UDP_PORTS", "0,0");
    qputenv("YALO_SCALE_BIND_ADDRESS", "127.0.0.1");
    YaloScale scale;
    // QList<SCDATA> must have a metatype once a YaloScale exists, because queued connections need
    // it to carry the signal's argument.
    QVERIFY(QMetaType::type("QList<SCDATA>") != QMetaType::UnknownType);
    // YaloScale is expected to add exactly one method of its own to its meta-object, the
    // responseScaleData signal.
    QCOMPARE(scale.metaObject()->methodCount() - scale.metaObject()->methodOffset(), 1);
    QCOMPARE(QByteArray(scale.metaObject()->method(scale.metaObject()->methodOffset()).methodSignature()),
             QByteArray("responseScaleData(QList<SCDATA>)"));
}

QTEST_GUILESS_MAIN(TstYaloScale)
#include "tst_yaloscale.moc"
