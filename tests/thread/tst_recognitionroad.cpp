// The road of one recognition end to end: the client asks the stand-in
// service, which sees the camera picture through featurecore and ranks the
// learned codes. Two codes are learned from two distinct pictures; a third
// picture like the first must name the first code before the second.

#include <QtTest>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "camerapictures.h"
#include "servicefixture.h"
#include "yalohttpthread.h"

namespace {

} // namespace

class TstRecognitionRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void learnTwoThenRecogniseTheFirst();

private:
    QJsonObject recognise(YaloHttpThread &client, const QString &learnCode = QString(),
                          const QString &learnName = QString());
};

QJsonObject TstRecognitionRoad::recognise(YaloHttpThread &client, const QString &learnCode, const QString &learnName)
{
    QSignalSpy replies(&client, &YaloHttpThread::recReply);
    client.requestRecognition(5, 1, learnCode, learnName);
    if (!replies.wait(20000))
        return {};
    return QJsonDocument::fromJson(replies.first().first().toString().toUtf8()).object();
}

void TstRecognitionRoad::initTestCase()
{
    // The client's reply signals pass references; the spies copy the values.
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<QStringList>("QStringList&");
    qRegisterMetaType<QList<QString>>("QList<QString>&");
}

void TstRecognitionRoad::learnTwoThenRecogniseTheFirst()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    ServiceFixture service(1);
    QCOMPARE(service.prepareModel(QStringLiteral("conv")), QString());
    QVERIFY(service.start());
    const QDir camera(service.cameraFolder(0));

    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    client.setRequestTimeout(20000);
    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);

    // The camera shows the picture whose file name sorts last.
    const QImage first = stripedGoods(QColor(200, 30, 30), QColor(250, 220, 40), 12, false);
    const QImage second = stripedGoods(QColor(20, 60, 200), QColor(30, 200, 90), 40, true);
    QVERIFY(first.save(camera.filePath(QStringLiteral("1.png"))));
    // Learning goes with the reply of the recognition that saw the picture.
    QCOMPARE(recognise(client, QStringLiteral("1001"), QStringLiteral("苹果")).value("code").toInt(), 1);
    QVERIFY(second.save(camera.filePath(QStringLiteral("2.png"))));
    QJsonObject reply = recognise(client, QStringLiteral("1002"), QStringLiteral("蓝莓"));
    QCOMPARE(reply.value("code").toInt(), 1);
    // The first code was learned before this picture was seen.
    QCOMPARE(reply.value("sku_ids").toArray(), QJsonArray{"1001"});

    QTRY_COMPARE_WITH_TIMEOUT(service.requestCount(QStringLiteral("GET /yalo/ai/gallery/learn")), 2, 10000);
    QVERIFY(seenAgain(first, 7).save(camera.filePath(QStringLiteral("3.png"))));
    reply = recognise(client);
    QCOMPARE(reply.value("code").toInt(), 1);
    QCOMPARE(reply.value("sku_ids").toArray(), (QJsonArray{"1001", "1002"}));
    QVERIFY(!reply.value("filename").toString().isEmpty());
    QCOMPARE(failed.count(), 0);
}

QTEST_MAIN(TstRecognitionRoad)
#include "tst_recognitionroad.moc"
