// The shared template download against a cloud on loopback, on a real
// store: the token request's address, which rids and pictures are taken,
// and every failure leaving the stored templates and the preview folder as
// they were.

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "labeltemplaterows.h"
#include "loopbackhttpserver.h"
#include "sharedtemplatedownload.h"
#include "tempstore.h"
#include "utils.h"

namespace {

using Result = SharedTemplateDownload::Result;

QString pngBase64(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// An icon whose directory says 16 x 16 around a PNG of another size.
QString icoAroundPngBase64(const QSize &pngSize)
{
    const QByteArray png = QByteArray::fromBase64(pngBase64(pngSize).toLatin1());
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1);                          // icon, one image
    out << quint8(16) << quint8(16) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
        << quint32(png.size()) << quint32(6 + 16);
    ico += png;
    return QString::fromLatin1(ico.toBase64());
}

QJsonObject listEntry(const QString &rid, const QString &value)
{
    const QJsonObject element{{"lx", "txt"}, {"v", value}, {"field", "mc"}, {"size", 11}};
    const QJsonObject bq{{"w", "40"}, {"h", "30"}, {"el", QJsonArray{element}}};
    const QJsonObject gs{{"bh", "123"}, {"bq", QString::fromUtf8(QJsonDocument(bq).toJson(QJsonDocument::Compact))}};
    return {{"rid", rid}, {"mc", value}, {"lb", "0"}, {"w", "40"}, {"h", "30"}, {"lang", "1"},
            {"img", pngBase64(QSize(8, 8))}, {"gs", QString::fromUtf8(QJsonDocument(gs).toJson(QJsonDocument::Compact))}};
}

QStringList templateRows(SqLite *db)
{
    QStringList rows;
    for (const QList<QVariant> &row : db->selectSqlValue(QStringLiteral("id,name,public,apply"), QStringLiteral("1 order by id"),
                                                         QStringLiteral("labelTemplete")))
        if (row.size() == 4)
            rows << QStringLiteral("%1:%2:%3:%4").arg(row.at(0).toString(), row.at(1).toString(),
                                                       row.at(2).toString(), row.at(3).toString());
    return rows;
}

const QByteArray tokenAddress = "/peloapi/index.php/api/token/get/D1";
const QByteArray listAddress = "/peloapi/index.php/api/lab/getpublic/D1";

} // namespace

class TstSharedTemplateDownload : public QObject
{
    Q_OBJECT
private slots:
    void tokenPath_data();
    void tokenPath();
    void ridNamesPicture_data();
    void ridNamesPicture();
    void pictureCheckedBeforeDecoding_data();
    void pictureCheckedBeforeDecoding();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
};

void TstSharedTemplateDownload::tokenPath_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("path");
    const QDate day(2025, 3, 5);
    QTest::newRow("device id") << QStringLiteral("D") << QStringLiteral("/peloapi/index.php/api/token/get/D?code=") + getMd5(QStringLiteral("D20250305"));
    QTest::newRow("no device id") << QString() << QStringLiteral("/peloapi/index.php/api/token/get/?code=") + getMd5(QStringLiteral("20250305"));
    QTest::newRow("id encoded in the path") << QStringLiteral("a/b?c") << QStringLiteral("/peloapi/index.php/api/token/get/a%2Fb%3Fc?code=") + getMd5(QStringLiteral("a/b?c20250305"));
}

void TstSharedTemplateDownload::tokenPath()
{
    QFETCH(QString, device);
    QFETCH(QString, path);
    QCOMPARE(SharedTemplateDownload::tokenPath(device, QDate(2025, 3, 5)), path);
}

void TstSharedTemplateDownload::ridNamesPicture_data()
{
    QTest::addColumn<QString>("rid");
    QTest::addColumn<bool>("taken");
    QTest::newRow("letters, digits, - and _") << QStringLiteral("Ab-9_z") << true;
    QTest::newRow("64 characters") << QString(64, QLatin1Char('a')) << true;
    QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("parent folder") << QStringLiteral("../x") << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("dot") << QStringLiteral("a.png") << false;
    QTest::newRow("non-ASCII") << QStringLiteral("标签") << false;
}

void TstSharedTemplateDownload::ridNamesPicture()
{
    QFETCH(QString, rid);
    QFETCH(bool, taken);
    LabelPrint label;
    QCOMPARE(SharedTemplateDownload::readTemplate(listEntry(rid, QStringLiteral("x")), label), taken);
    if (taken) {
        QCOMPARE(label.image_path, QStringLiteral("img/label_public/label_%1.png").arg(rid));
        QCOMPARE(label.isPublic, 1);
        QCOMPARE(label.size, QStringLiteral("40 * 30"));
        QCOMPARE(label.barcode, QStringLiteral("123"));
        QCOMPARE(label.items.size(), 1);
        QCOMPARE(label.items.first().is_public, 1);
    }
}

void TstSharedTemplateDownload::pictureCheckedBeforeDecoding_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("small PNG") << pngBase64(QSize(64, 48)) << true;
    QTest::newRow("largest side") << pngBase64(QSize(SharedTemplateDownload::maxPictureSide, 1)) << true;
    QTest::newRow("too wide") << pngBase64(QSize(SharedTemplateDownload::maxPictureSide + 1, 1)) << false;
    QTest::newRow("too high") << pngBase64(QSize(1, SharedTemplateDownload::maxPictureSide + 1)) << false;
    QTest::newRow("not a picture") << QStringLiteral("bm90IGEgcGljdHVyZQ==") << false;
    QTest::newRow("text too long") << QString(SharedTemplateDownload::maxPictureText + 4, QLatin1Char('A')) << false;
    // The icon's directory tells another size than its picture decodes to.
    QTest::newRow("icon around a too wide PNG") << icoAroundPngBase64(QSize(SharedTemplateDownload::maxPictureSide + 1, 1))
                                                << false;
    QTest::newRow("icon around a small PNG") << icoAroundPngBase64(QSize(16, 16)) << false;
}

void TstSharedTemplateDownload::pictureCheckedBeforeDecoding()
{
    QFETCH(QString, base64);
    QFETCH(bool, decoded);
    QImage image;
    QCOMPARE(SharedTemplateDownload::decodePicture(base64, image), decoded);
    QCOMPARE(!image.isNull(), decoded);
}

void TstSharedTemplateDownload::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("cloud");   // "up", "closed", or "" for no address
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("list");   // empty: the list path is unknown to the server
    QTest::addColumn<qint64>("announced");  // -2: a whole reply; else `list` is sent and the reply stalls
                                            // with this length announced (-1: none)
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    const QByteArray good = R"({"ok":true,"token":"t"})";
    const QByteArray refusedByStore = QJsonDocument(QJsonObject{{"ok", true}, {"total", 2},
        {"data", QJsonArray{listEntry("fine", "fine"), listEntry("boom", "boom")}}}).toJson(QJsonDocument::Compact);
    QTest::newRow("no address") << QString() << good << QByteArray() << qint64(-2) << int(Result::NotConfigured) << QString();
    QTest::newRow("token unreachable") << QStringLiteral("closed") << good << QByteArray() << qint64(-2) << int(Result::NetworkError) << QString();
    QTest::newRow("token refused") << QStringLiteral("up") << QByteArray(R"({"ok":false,"msg":"no"})") << QByteArray()
                                   << qint64(-2) << int(Result::TokenRefused) << QStringLiteral("no");
    QTest::newRow("token without token") << QStringLiteral("up") << QByteArray(R"({"ok":true})") << QByteArray()
                                         << qint64(-2) << int(Result::TokenRefused) << QString();
    QTest::newRow("token not JSON") << QStringLiteral("up") << QByteArray("<html>") << QByteArray()
                                    << qint64(-2) << int(Result::TokenRefused) << QString();
    QTest::newRow("list unreachable") << QStringLiteral("up") << good << QByteArray() << qint64(-2) << int(Result::ListNetworkError) << QString();
    QTest::newRow("list not JSON") << QStringLiteral("up") << good << QByteArray("{\"ok\":tr") << qint64(-2) << int(Result::NotJson) << QString();
    QTest::newRow("list not an object") << QStringLiteral("up") << good << QByteArray("[1,2]") << qint64(-2) << int(Result::NotJson) << QString();
    QTest::newRow("list refused") << QStringLiteral("up") << good << QByteArray(R"({"ok":false,"total":3})")
                                  << qint64(-2) << int(Result::Refused) << QString();
    QTest::newRow("store refuses the second template") << QStringLiteral("up") << good << refusedByStore
                                                       << qint64(-2) << int(Result::StoreFailed) << QString();
    // Answers without a proper list.
    QTest::newRow("list without data") << QStringLiteral("up") << good << QByteArray(R"({"ok":true,"total":3})")
                                       << qint64(-2) << int(Result::NotJson) << QString();
    QTest::newRow("data a text") << QStringLiteral("up") << good << QByteArray(R"({"ok":true,"total":2,"data":"R1,R2"})")
                                 << qint64(-2) << int(Result::NotJson) << QString();
    QTest::newRow("data an object") << QStringLiteral("up") << good << QByteArray(R"({"ok":true,"data":{"rid":"R1"}})")
                                    << qint64(-2) << int(Result::NotJson) << QString();
    QTest::newRow("data holds a text")
        << QStringLiteral("up") << good
        << QJsonDocument(QJsonObject{{"ok", true}, {"data", QJsonArray{listEntry("fine", "fine"), "R2"}}}).toJson(QJsonDocument::Compact)
        << qint64(-2) << int(Result::NotJson) << QString();
    // Answers over the limit are refused without being read.
    QTest::newRow("list announces 1.1 GiB") << QStringLiteral("up") << good << QByteArray(R"({"ok":true,"data":[)")
                                            << qint64(1100) * 1024 * 1024 << int(Result::Refused) << QString();
    QTest::newRow("list without length runs over the limit")
        << QStringLiteral("up") << good
        << QByteArray(R"({"ok":true,"data":[)") + QByteArray(int(SharedTemplateDownload::maxListBytes), ' ')
        << qint64(-1) << int(Result::Refused) << QString();
}

void TstSharedTemplateDownload::failuresChangeNothing()
{
    QFETCH(QString, cloud);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, list);
    QFETCH(qint64, announced);
    QFETCH(int, result);
    QFETCH(QString, message);
    TempStore store;
    addTemplateRow(store.get(), {QStringLiteral("shared"), 0, 1, 1});
    addTemplateRow(store.get(), {QStringLiteral("own"), 2, 0, 1});
    // Refuses the element of "boom": the first template is written by then.
    QVERIFY(store->execSqlValues({{QStringLiteral("create trigger refuse before insert on labelTempleteItem "
                                                  "when new.value = 'boom' begin select raise(abort, 'refused'); end"), {}}}));
    const QStringList before = templateRows(store.get());

    LoopbackHttpServer server;
    server.setReply(tokenAddress, 200, token);
    if (!list.isEmpty() && announced == -2)
        server.setReply(listAddress, 200, list);
    else if (!list.isEmpty())
        server.setStalledReply(listAddress, announced, list);
    SharedTemplateDownload download;
    if (cloud == QLatin1String("up"))
        download.setCloudAddress(server.url("/").toString());
    else if (cloud == QLatin1String("closed"))
        download.setCloudAddress(QStringLiteral("http://127.0.0.1:%1").arg(LoopbackHttpServer::closedPort()));
    QSignalSpy finished(&download, &SharedTemplateDownload::finished);
    download.start(QStringLiteral("D1"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    QCOMPARE(int(finished.first().at(0).value<Result>()), result);
    QCOMPARE(finished.first().at(2).toString(), message);
    QCOMPARE(templateRows(store.get()), before);
    QCOMPARE(store->countSqlValue(QStringLiteral("labelTempleteItem"), QStringLiteral("*"), QString()), 2);
    QVERIFY(!QDir(QStringLiteral("img/label_public")).exists()
            || QDir(QStringLiteral("img/label_public")).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TstSharedTemplateDownload)
#include "tst_sharedtemplatedownload.moc"
