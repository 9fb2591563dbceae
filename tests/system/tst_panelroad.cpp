// The clerk's road at the side panel, through the real programs: the front
// end started as a process on a private X server from a program folder laid
// out as scripts/run lays out run/, with its own recognition service (the
// stand-in core, a camera folder, two learned products), a simulated scale on
// a socat pty under the configured port name, and a TCP client as the POS.
// A steady weight above the recognition weight makes the panel show the
// learned product first; a real click on its tile hands its code to the POS.

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include "camerapictures.h"
#include "clerkroad.h"
#include "programfolder.h"
#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "screenshot.h"
#include "sqlite.h"
#include "xserver.h"

namespace {

const QColor appleColour(230, 40, 200);   // the pictures of the two products' tiles
const QColor berryColour(40, 200, 230);
const QString systemRow = QStringLiteral("k = 'system_set'");

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class TstPanelRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void steadyWeightHandsTheLearnedCodeToThePos();

private:
    XServer screen;
};

void TstPanelRoad::initTestCase()
{
    if (!screen.start())
        QSKIP(qPrintable(screen.errorString()));
}

void TstPanelRoad::steadyWeightHandsTheLearnedCodeToThePos()
{
    ProgramFolder program;
    QVERIFY2(program.layOut(), qPrintable(program.errorString()));
    program.addProduct(QStringLiteral("10011"), QStringLiteral("苹果"), 12.5, QStringLiteral("kg"), appleColour);
    program.addProduct(QStringLiteral("10022"), QStringLiteral("蓝莓"), 30, QStringLiteral("kg"), berryColour);
    program.editStore([](SqLite &store) {
        store.setKeyValue(systemRow, QStringLiteral("pluginMode"), QStringLiteral("0"));
        store.setKeyValue(systemRow, QStringLiteral("cur_scale_type"), QStringLiteral("DJ"));
        store.setKeyValue(systemRow, QStringLiteral("cur_scale_port"), QStringLiteral("COM5"));
        store.setKeyValue(systemRow, QStringLiteral("cur_scale_baud"), QStringLiteral("9600"));
        // The POS takes each pick as the product code over TCP.
        store.setKeyValue(systemRow, QStringLiteral("output_type"), QStringLiteral("2"));
        store.setKeyValue(systemRow, QStringLiteral("barcode_format"), QStringLiteral("0: WWWWW"));
    });

    PtyPair pair(program.portsFolder(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
    ScaleSimulator scale(pair.secondPath());
    QVERIFY(scale.start());
    scale.repeat(dingjiangFrame("0.000"));

    QVERIFY(program.showOnCamera(firstGoods()));
    QVERIFY2(program.start(screen.displayName()), qPrintable(program.errorString()));

    // The POS connects to the front end's link once it listens.
    QTcpSocket pos;
    QDeadlineTimer connectBy(120000);
    while (!connectBy.hasExpired() && program.isRunning()) {
        pos.connectToHost(QHostAddress(QHostAddress::LocalHost), program.posPort());
        if (pos.waitForConnected(2000))
            break;
        pos.abort();
        settle(300);
    }
    QVERIFY2(pos.state() == QAbstractSocket::ConnectedState, qPrintable(program.logTail()));

    QVERIFY2(program.waitForService(120000), qPrintable(program.logTail()));
    QVERIFY2(program.learn(QStringLiteral("10011"), QStringLiteral("苹果")), qPrintable(program.logTail()));
    QVERIFY(program.showOnCamera(secondGoods()));
    QVERIFY(program.learn(QStringLiteral("10022"), QStringLiteral("蓝莓")));
    QVERIFY(program.showOnCamera(seenAgain(firstGoods(), 7)));

    // A steady 0.5 kg above the recognition weight: the learned product's
    // tile comes first.
    const TilesOnScreen tiles = layGoodsUntilTiles(scale, "0.500", screen, program, appleColour, berryColour);
    QDir().mkpath(screenshotFolder());
    tiles.screen.save(QDir(screenshotFolder()).filePath(QStringLiteral("system_sidepanel_screen.png")));
    QVERIFY2(tiles.found(), qPrintable(program.logTail()));
    QVERIFY(tiles.firstComesFirst());
    const QImage shown = tiles.screen;
    const QRect apple = tiles.first;
    const QRect berry = tiles.second;
    // The panel with its tiles: the window that holds them, with the
    // windows shown beside it (its keyboard).
    QRect panel;
    for (const QRect &window : screen.topLevelWindows()) {
        if (window.contains(apple) && window.contains(berry))
            panel = window;
    }
    QVERIFY(!panel.isEmpty());
    for (const QRect &window : screen.topLevelWindows()) {
        if (window.size() != shown.size() && window.adjusted(-2, -2, 2, 2).intersects(panel))
            panel |= window;
    }
    QVERIFY(shown.copy(panel).save(QDir(screenshotFolder()).filePath(QStringLiteral("system_sidepanel.png"))));

    QVERIFY(screen.click(apple.center()));
    QByteArray received;
    QDeadlineTimer answerBy(60000);
    while (!received.contains('}') && !answerBy.hasExpired()) {
        pos.waitForReadyRead(500);
        received += pos.readAll();
    }
    const QJsonObject message = QJsonDocument::fromJson(received).object();
    QVERIFY2(!message.isEmpty(), received.constData());
    QCOMPARE(message.value(QStringLiteral("data")).toArray().at(0).toString().trimmed(), QStringLiteral("10011"));

    screen.grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("system_sidepanel_picked.png")));
    program.stop();
}

QTEST_MAIN(TstPanelRoad)
#include "tst_panelroad.moc"
