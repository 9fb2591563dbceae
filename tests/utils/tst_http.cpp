#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "httpclient.h"
#include "loopbackhttpserver.h"
#include "qreplytimeout.h"

namespace {

// What one request's callbacks saw.
struct Outcome
{
    int successes = 0;
    int errors = 0;
    QString body;
};

Http::Callback onSuccess(Outcome &outcome)
{
    return [&outcome](QString body) {
        ++outcome.successes;
        outcome.body = body;
    };
}

Http::Errorback onError(Outcome &outcome)
{
    return [&outcome] { ++outcome.errors; };
}

QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    capturedMessages << msg;
}

} // namespace

class TstHttp : public QObject
{
    Q_OBJECT

private slots:
    void getDeliversBody_data();
    void getDeliversBody();
    void failuresReachErrorCallback_data();
    void failuresReachErrorCallback();
    void silentServerTimesOut_data();
    void silentServerTimesOut();
    void formPostEncoding();
    void jsonPostBody();
    void requestsInFlightKeepTheirCallbacks();
    void destroyedObjectCallsNothing();
    void tokensStayOutOfTheLog();
    void replyTimeoutAbortsRunningReply();
};

void TstHttp::getDeliversBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain text") << QByteArray("{\"code\":0}") << QStringLiteral("{\"code\":0}");
    QTest::newRow("UTF-8 Chinese") << QByteArray("价格") << QString::fromUtf8("价格");
    QTest::newRow("empty body") << QByteArray() << QString();
    QTest::newRow("invalid UTF-8 replaced") << QByteArray("a\xff" "b") << QString::fromUtf8("a\xef\xbf\xbd" "b");
}

void TstHttp::getDeliversBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    LoopbackHttpServer server;
    server.setReply("/info", 200, body);
    Http http;
    QSignalSpy failed(&http, &Http::requestError);
    Outcome outcome;
    http.get(server.url("/info?x=1").toString(), onSuccess(outcome), onError(outcome));

    QTRY_COMPARE(outcome.successes, 1);
    QCOMPARE(outcome.body, text);
    QCOMPARE(outcome.errors, 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(server.requests().value(0).method, QByteArray("GET"));
    QCOMPARE(server.requests().value(0).query, QByteArray("x=1"));
}

void TstHttp::failuresReachErrorCallback_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");

    QTest::newRow("refused port") << "/info" << true;
    QTest::newRow("status 404") << "/missing" << false;
    QTest::newRow("status 500") << "/broken" << false;
}

void TstHttp::failuresReachErrorCallback()
{
    QFETCH(QString, path);
    QFETCH(bool, refused);

    LoopbackHttpServer server;
    server.setReply("/broken", 500, "oops");
    const QString url = refused
        ? QStringLiteral("http://127.0.0.1:%1%2").arg(LoopbackHttpServer::closedPort()).arg(path)
        : server.url(path.toUtf8()).toString();

    Http http;
    QSignalSpy failed(&http, &Http::requestError);
    Outcome outcome;
    http.get(url, onSuccess(outcome), onError(outcome));

    QVERIFY(failed.wait(5000));
    QCOMPARE(outcome.errors, 1);
    QCOMPARE(outcome.successes, 0);
    QCOMPARE(failed.count(), 1);
}

void TstHttp::silentServerTimesOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("GET") << "get";
    QTest::newRow("JSON POST") << "json";
}

void TstHttp::silentServerTimesOut()
{
    QFETCH(QString, kind);

    LoopbackHttpServer server;
    server.setSilent("/silent");
    Http http;
    QSignalSpy failed(&http, &Http::requestError);
    Outcome outcome;
    const QString url = server.url("/silent").toString();
    if (kind == "get")
        http.get(url, onSuccess(outcome), onError(outcome));
    else
        http.postJson(url, {"{}"}, onSuccess(outcome), onError(outcome));

    QVERIFY(failed.wait(Http::postJsonTimeout + 10000));
    QCOMPARE(outcome.errors, 1);
    QCOMPARE(outcome.successes, 0);
    QCOMPARE(server.requestCount("/silent"), 1);
}

void TstHttp::formPostEncoding()
{
    LoopbackHttpServer server;
    server.setReply("/form", 200, "ok");
    Http http;
    Outcome outcome;
    http.post(server.url("/form").toString(), {"a|1", "b|x y", QString::fromUtf8("名|价格"), "c|1|2"},
              onSuccess(outcome), onError(outcome));

    QTRY_COMPARE(outcome.successes, 1);
    QCOMPARE(outcome.body, QStringLiteral("ok"));
    const LoopbackHttpRequest request = server.requests().value(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, QByteArray("a=1&b=x%20y&%E5%90%8D=%E4%BB%B7%E6%A0%BC&c=1"));
}

void TstHttp::jsonPostBody()
{
    LoopbackHttpServer server;
    server.setReply("/json", 200, "{\"code\":0}");
    Http http;
    Outcome outcome;
    const QString json = QString::fromUtf8("{\"name\":\"苹果\"}");
    http.postJson(server.url("/json").toString(), {json}, onSuccess(outcome), onError(outcome));

    QTRY_COMPARE(outcome.successes, 1);
    const LoopbackHttpRequest request = server.requests().value(0);
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(request.body, json.toUtf8());
}

void TstHttp::requestsInFlightKeepTheirCallbacks()
{
    LoopbackHttpServer server;
    server.setReply("/one", 200, "first");
    server.setReply("/two", 200, "second");
    server.setReply("/bad", 404, "");
    Http http;
    Outcome one, two, bad;
    http.get(server.url("/one").toString(), onSuccess(one), onError(one));
    http.postJson(server.url("/two").toString(), {"{}"}, onSuccess(two), onError(two));
    http.get(server.url("/bad").toString(), onSuccess(bad), onError(bad));

    QTRY_VERIFY(one.successes + two.successes + bad.errors == 3);
    QCOMPARE(one.body, QStringLiteral("first"));
    QCOMPARE(two.body, QStringLiteral("second"));
    QCOMPARE(one.errors + two.errors + bad.successes, 0);
}

void TstHttp::destroyedObjectCallsNothing()
{
    LoopbackHttpServer server;
    server.setReply("/info", 200, "late");
    Outcome abandoned;
    auto *http = new Http;
    http->get(server.url("/info").toString(), onSuccess(abandoned), onError(abandoned));
    delete http;

    // A later request on a fresh object is the barrier: once it is answered
    // the abandoned one has had every chance to call back.
    Http barrier;
    Outcome done;
    barrier.get(server.url("/info").toString(), onSuccess(done), onError(done));
    QTRY_COMPARE(done.successes, 1);
    QCOMPARE(abandoned.successes + abandoned.errors, 0);
}

void TstHttp::tokensStayOutOfTheLog()
{
    LoopbackHttpServer server;
    server.setReply("/token", 404, "");
    server.setReply("/form", 200, "ok");
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);

    Http http;
    Outcome get, form;
    QUrl withToken = server.url("/token?access_token=s3cr3t");
    withToken.setUserInfo("user:pa55");
    http.get(withToken.toString(), onSuccess(get), onError(get));
    http.post(server.url("/form").toString(), {"password|pa55word"}, onSuccess(form), onError(form));
    QTRY_VERIFY(get.errors == 1 && form.successes == 1);
    qInstallMessageHandler(previous);

    const QString log = capturedMessages.join('\n');
    QVERIFY(log.contains("/token"));
    QVERIFY2(!log.contains("s3cr3t") && !log.contains("pa55"), qPrintable(log));
}

void TstHttp::replyTimeoutAbortsRunningReply()
{
    LoopbackHttpServer server;
    server.setSilent("/silent");
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url("/silent")));
    new QReplyTimeout(reply, 100);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
}

QTEST_GUILESS_MAIN(TstHttp)
#include "tst_http.moc"
