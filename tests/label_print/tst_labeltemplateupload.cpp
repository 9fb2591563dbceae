#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "labeltemplatesample.h"
#include "labeltemplateupload.h"
#include "loopbackhttpserver.h"
#include "tempstore.h"
#include "utils.h"

// Uploading a template to the cloud, against a loopback server.
class TstLabelTemplateUpload : public QObject
{
    Q_OBJECT
private slots:
    void tokenCode();
    void uploadSendsTemplate_data();
    void uploadSendsTemplate();
    void failuresReported_data();
    void failuresReported();
    void notConfigured();

private:
    static const QByteArray tokenPath;
    static const QByteArray uploadPath;
};

const QByteArray TstLabelTemplateUpload::tokenPath = "/peloapi/index.php/api/token/get/dev-1";
const QByteArray TstLabelTemplateUpload::uploadPath = "/peloapi/index.php/api/lab/add/dev-1";

void TstLabelTemplateUpload::tokenCode()
{
    const QDate day(2026, 12, 13);
    QCOMPARE(LabelTemplateUpload::tokenCode(QStringLiteral("dev-1"), day), getMd5(QStringLiteral("dev-120261213")));
    QCOMPARE(LabelTemplateUpload::tokenCode(QString(), day), getMd5(QStringLiteral("20261213")));
    QVERIFY(LabelTemplateUpload::tokenCode(QStringLiteral("dev-1"), day.addDays(1))
            != LabelTemplateUpload::tokenCode(QStringLiteral("dev-1"), day));
}

void TstLabelTemplateUpload::uploadSendsTemplate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("worked example") << QStringLiteral("红心火龙果") << 0 << true;
    QTest::newRow("quotes in the name") << QStringLiteral("a\"b\\\"c' %1") << 2 << false;
}

void TstLabelTemplateUpload::uploadSendsTemplate()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, chinese);
    TempStore store;
    LoopbackHttpServer server;
    server.setReply(tokenPath, 200, R"({"ok":true,"token":"t k"})", "application/json");
    server.setReply(uploadPath, 200, R"({"ok":true})", "application/json");

    LabelPrint label = sampleLabelTemplate();
    label.name = name;
    label.type = type;
    LabelTemplateUpload upload;
    upload.setCloudAddress(server.url("/").toString());
    QSignalSpy finished(&upload, &LabelTemplateUpload::finished);
    upload.start(label, QStringLiteral("iVBOR"), QStringLiteral("dev-1"), chinese);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("上传成功"));

    const QList<LoopbackHttpRequest> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    QCOMPARE(requests.at(0).path, tokenPath);
    QCOMPARE(QUrlQuery(QString::fromLatin1(requests.at(0).query)).queryItemValue(QStringLiteral("code")),
             LabelTemplateUpload::tokenCode(QStringLiteral("dev-1"), QDate::currentDate()));
    QCOMPARE(requests.at(1).method, QByteArray("POST"));
    QCOMPARE(requests.at(1).path, uploadPath);
    QCOMPARE(QUrlQuery(QString::fromLatin1(requests.at(1).query)).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
             QStringLiteral("t k"));
    QVERIFY(requests.at(1).headers.value("content-type").startsWith("application/json"));

    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(requests.at(1).body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(body.keys().size(), 7);
    QVERIFY(requests.at(1).body.startsWith("{\"gs\":"));
    QCOMPARE(body.value(QLatin1String("gs")).toString(), label.toJson());
    QCOMPARE(body.value(QLatin1String("img")).toString(), QStringLiteral("iVBOR"));
    QCOMPARE(body.value(QLatin1String("lang")).toString(), chinese ? QStringLiteral("1") : QStringLiteral("3"));
    QCOMPARE(body.value(QLatin1String("lb")).toString(), QString::number(type));
    QCOMPARE(body.value(QLatin1String("mc")).toString(), name);
    QCOMPARE(body.value(QLatin1String("w")).toString(), QStringLiteral("40"));
    QCOMPARE(body.value(QLatin1String("h")).toString(), QStringLiteral("30"));
}

void TstLabelTemplateUpload::failuresReported_data()
{
    QTest::addColumn<QByteArray>("tokenReply");
    QTest::addColumn<QByteArray>("uploadReply");
    QTest::addColumn<bool>("silentToken");
    QTest::addColumn<bool>("silentUpload");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("uploads");
    QTest::newRow("token refused") << QByteArray(R"({"ok":false})") << QByteArray() << false << false
                                   << QStringLiteral("获取token失败") << 0;
    QTest::newRow("token not JSON") << QByteArray("<html>") << QByteArray() << false << false
                                    << QStringLiteral("获取token失败") << 0;
    QTest::newRow("upload refused") << QByteArray(R"({"ok":true,"token":"t"})")
                                    << QByteArray(R"({"ok":false,"msg":"名称重复"})") << false << false
                                    << QStringLiteral("上传模板失败: 名称重复") << 1;
    QTest::newRow("token time-out") << QByteArray() << QByteArray() << true << false
                                    << QStringLiteral("网络错误，获取token失败") << 0;
    QTest::newRow("upload time-out") << QByteArray(R"({"ok":true,"token":"t"})") << QByteArray() << false << true
                                     << QStringLiteral("网络错误，上传模板失败") << 1;
}

void TstLabelTemplateUpload::failuresReported()
{
    QFETCH(QByteArray, tokenReply);
    QFETCH(QByteArray, uploadReply);
    QFETCH(bool, silentToken);
    QFETCH(bool, silentUpload);
    QFETCH(QString, message);
    QFETCH(int, uploads);
    TempStore store;
    LoopbackHttpServer server;
    if (silentToken)
        server.setSilent(tokenPath);
    else
        server.setReply(tokenPath, 200, tokenReply, "application/json");
    if (silentUpload)
        server.setSilent(uploadPath);
    else
        server.setReply(uploadPath, 200, uploadReply, "application/json");

    LabelTemplateUpload upload;
    upload.setCloudAddress(server.url("/").toString());
    QSignalSpy finished(&upload, &LabelTemplateUpload::finished);
    upload.start(sampleLabelTemplate(), QString(), QStringLiteral("dev-1"), true);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), message);
    QCOMPARE(server.requestCount(uploadPath), uploads);
}

void TstLabelTemplateUpload::notConfigured()
{
    TempStore store;
    LabelTemplateUpload upload;
    QSignalSpy finished(&upload, &LabelTemplateUpload::finished);
    upload.start(sampleLabelTemplate(), QString(), QStringLiteral("dev-1"), true);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("未配置云端地址"));

    // Refused connection: the setting names a port where nothing listens.
    store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cloudAddress"),
                       QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort()));
    finished.clear();
    upload.start(sampleLabelTemplate(), QString(), QStringLiteral("dev-1"), true);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("网络错误，获取token失败"));
}

QTEST_MAIN(TstLabelTemplateUpload)
#include "tst_labeltemplateupload.moc"
