// The pictures the gallery keeps of its recognitions, on YALOService as a
// real process: a recognition replies before its picture is on disk, yet a
// sample learned right after it names a picture that is there and holds what
// the camera gave; the pictures of the kept recognitions survive a burst,
// the older ones go, and shut-down leaves every queued picture written.

#include <QtTest>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "camerapictures.h"
#include "filebytes.h"
#include "galleryprobe.h"
#include "servicefixture.h"

namespace {

// How many recognitions the service keeps to learn from.
constexpr int keptRecognitions = 200;

QJsonObject replyObject(const ServiceProcess::Reply &reply)
{
    return QJsonDocument::fromJson(reply.body).object();
}

} // namespace

class TstGallery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void learnedRightAfterRecognition_data();
    void learnedRightAfterRecognition();
    void burstKeepsThePicturesOfKeptRecognitions();
    void filterAnswersWhatHappened();
    void failedDeleteKeepsRecognising_data();
    void failedDeleteKeepsRecognising();
    void refusedCommitLeavesTheGalleryWritable();

private:
    // The image column of the newest sample of `code`; a null string when none.
    QString learnedImage(ServiceFixture &fixture, const QString &code);
    qint64 recognise(ServiceFixture &fixture);

    ServiceFixture *shared = nullptr;
};

void TstGallery::initTestCase()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    shared = new ServiceFixture(1);
    QCOMPARE(shared->prepareModel(QStringLiteral("conv")), QString());
    QVERIFY(shared->start());
}

void TstGallery::cleanupTestCase()
{
    delete shared;
}

QString TstGallery::learnedImage(ServiceFixture &fixture, const QString &code)
{
    QString image;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gallery"));
        db.setDatabaseName(QDir(fixture.workingDirectory()).filePath(QStringLiteral("yalo.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select image from sample where sku = ? order by id desc limit 1"));
            query.addBindValue(code);
            if (query.exec() && query.next())
                image = query.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gallery"));
    return image;
}

qint64 TstGallery::recognise(ServiceFixture &fixture)
{
    const QJsonObject reply = replyObject(fixture.process().get(QStringLiteral("ai/recognition?top=5")));
    return reply.value(QStringLiteral("code")).toInt() == 1 ? qint64(reply.value(QStringLiteral("id")).toDouble()) : -1;
}

void TstGallery::learnedRightAfterRecognition_data()
{
    QTest::addColumn<QString>("cameraFile");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("cameraBytesKept");
    QTest::addColumn<QSize>("keptSize");
    // The goods are 320 x 240.
    QTest::newRow("camera JPEG, whole picture") << "a.jpg" << QRect(0, 0, 320, 240) << true << QSize(320, 240);
    QTest::newRow("camera JPEG, cut out") << "b.jpg" << QRect(10, 20, 100, 50) << false << QSize(100, 50);
    QTest::newRow("camera PNG") << "c.png" << QRect(0, 0, 320, 240) << false << QSize(320, 240);
}

void TstGallery::learnedRightAfterRecognition()
{
    QFETCH(QString, cameraFile);
    QFETCH(QRect, crop);
    QFETCH(bool, cameraBytesKept);
    QFETCH(QSize, keptSize);

    // The camera shows the picture whose file name sorts last.
    const QString shown = QDir(shared->cameraFolder(0)).filePath(cameraFile);
    QVERIFY(firstGoods().save(shown));
    const QByteArray cameraBytes = fileBytes(shown);
    const ServiceProcess::Reply cropped = shared->process().get(QStringLiteral("cam/setcroparea?x=%1&y=%2&w=%3&h=%4")
                                                                    .arg(crop.x())
                                                                    .arg(crop.y())
                                                                    .arg(crop.width())
                                                                    .arg(crop.height()));
    QCOMPARE(replyObject(cropped).value(QStringLiteral("code")).toInt(), 1);

    const qint64 id = recognise(*shared);
    QVERIFY(id > 0);
    const QString code = QStringLiteral("L%1").arg(id);
    const ServiceProcess::Reply learned =
        shared->process().get(QStringLiteral("ai/gallery/learn?sku_id=%1&rec_ids=[%2]").arg(code).arg(id));
    QCOMPARE(replyObject(learned).value(QStringLiteral("code")).toInt(), 1);

    const QString image = learnedImage(*shared, code);
    QCOMPARE(image, QStringLiteral("rec_%1.jpg").arg(id));
    const QByteArray kept = fileBytes(QDir(shared->workingDirectory()).filePath(QStringLiteral("YALOTemp/") + image));
    QVERIFY(kept.startsWith("\xFF\xD8\xFF"));
    if (cameraBytesKept)
        QCOMPARE(kept, cameraBytes);
    QCOMPARE(QImage::fromData(kept, "JPG").size(), keptSize);
}

void TstGallery::burstKeepsThePicturesOfKeptRecognitions()
{
    ServiceFixture service(1);
    QCOMPARE(service.prepareModel(QStringLiteral("conv")), QString());
    QVERIFY(firstGoods().save(QDir(service.cameraFolder(0)).filePath(QStringLiteral("a.jpg"))));
    QVERIFY(service.start());

    QList<qint64> ids;
    for (int i = 0; i < keptRecognitions + 25; ++i) {
        const qint64 id = recognise(service);
        QVERIFY(id > 0);
        ids << id;
    }
    const QList<qint64> kept = ids.mid(ids.size() - keptRecognitions);

    // The oldest kept recognition is still there to learn from, right away.
    const ServiceProcess::Reply learned =
        service.process().get(QStringLiteral("ai/gallery/learn?sku_id=old&rec_ids=[%1]").arg(kept.first()));
    QCOMPARE(replyObject(learned).value(QStringLiteral("code")).toInt(), 1);
    const QString image = learnedImage(service, QStringLiteral("old"));
    QVERIFY(QFileInfo::exists(QDir(service.workingDirectory()).filePath(QStringLiteral("YALOTemp/") + image)));
    // One that was let go is not.
    const ServiceProcess::Reply gone =
        service.process().get(QStringLiteral("ai/gallery/learn?sku_id=gone&rec_ids=[%1]").arg(ids.first()));
    QCOMPARE(replyObject(gone).value(QStringLiteral("code")).toInt(), 0);

    // After an ordered stop the folder holds the kept pictures, whole, and nothing else.
    QVERIFY(service.process().stop());
    QCOMPARE(service.process().process().exitCode(), 0);
    QStringList expected;
    for (qint64 id : kept)
        expected << QStringLiteral("rec_%1.jpg").arg(id);
    const QDir folder(QDir(service.workingDirectory()).filePath(QStringLiteral("YALOTemp")));
    QStringList present = folder.entryList(QDir::Files);
    present.sort();
    expected.sort();
    QCOMPARE(present, expected);
    const QByteArray cameraBytes = fileBytes(QDir(service.cameraFolder(0)).filePath(QStringLiteral("a.jpg")));
    for (const QString &name : present)
        QCOMPARE(fileBytes(folder.filePath(name)), cameraBytes);
}

// Keeping only some codes' learning answers what happened: while another
// program holds the gallery, nothing goes and the answer says so.
void TstGallery::filterAnswersWhatHappened()
{
    QVERIFY(firstGoods().save(QDir(shared->cameraFolder(0)).filePath(QStringLiteral("zz_filter.png"))));
    QVERIFY(learnFromCamera(shared->process(), QStringLiteral("filtered"), 1));
    QCOMPARE(gallerySamples(shared->workingDirectory(), QStringLiteral("filtered")), 1);

    auto filter = [this] {
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(QUrl(shared->process().baseUrl() + QStringLiteral("ai/gallery/filterskus")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = network.post(request, QByteArray(R"({"keep_skus":["other"]})"));
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(20000, &wait, &QEventLoop::quit);
        wait.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return answer;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(QDir(shared->workingDirectory()).filePath(QStringLiteral("yalo.db")));
        QVERIFY(db.open());
        QSqlQuery hold(db);
        QVERIFY(hold.exec(QStringLiteral("begin exclusive")));
        const QJsonObject refused = filter();
        QCOMPARE(refused.value(QStringLiteral("code")).toInt(-1), 0);
        QVERIFY(hold.exec(QStringLiteral("rollback")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(gallerySamples(shared->workingDirectory(), QStringLiteral("filtered")), 1);

    const QJsonObject done = filter();
    QCOMPARE(done.value(QStringLiteral("code")).toInt(-1), 1);
    QVERIFY(done.value(QStringLiteral("result")).toInt() >= 1);
    QCOMPARE(gallerySamples(shared->workingDirectory(), QStringLiteral("filtered")), 0);
}

void TstGallery::failedDeleteKeepsRecognising_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("newest sample") << QStringLiteral("count=1");
    QTest::newRow("every sample") << QStringLiteral("count=0");
    QTest::newRow("named samples") << QStringLiteral("sample_ids=[%1]");
}

// A delete the database refused (another holder of the file) forgets
// nothing: the sample stays in the file and recognition still names it.
void TstGallery::failedDeleteKeepsRecognising()
{
    QFETCH(QString, query);
    const QString code = QStringLiteral("keptafterfailure");
    QVERIFY(firstGoods().save(QDir(shared->cameraFolder(0)).filePath(QStringLiteral("zz_keep.png"))));
    const int before = gallerySamples(shared->workingDirectory(), code);
    QVERIFY(learnFromCamera(shared->process(), code, 1));
    QCOMPARE(gallerySamples(shared->workingDirectory(), code), before + 1);
    const QString sample = QString::number(gallerySampleIds(shared->workingDirectory(), code).value(before));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(QDir(shared->workingDirectory()).filePath(QStringLiteral("yalo.db")));
        QVERIFY(db.open());
        QSqlQuery hold(db);
        QVERIFY(hold.exec(QStringLiteral("begin exclusive")));
        const QJsonObject refused = replyObject(shared->process().get(
            QStringLiteral("ai/gallery/deletesku?sku_id=%1&").arg(code) + query.arg(sample)));
        QCOMPARE(refused.value(QStringLiteral("code")).toInt(-1), 0);
        QVERIFY(hold.exec(QStringLiteral("rollback")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(gallerySamples(shared->workingDirectory(), code), before + 1);
    const QJsonObject recognised = replyObject(shared->process().get(QStringLiteral("ai/recognition?top=50")));
    QCOMPARE(recognised.value(QStringLiteral("code")).toInt(), 1);
    QVERIFY2(recognised.value(QStringLiteral("sku_ids")).toArray().contains(code),
             QJsonDocument(recognised).toJson().constData());
}

// A commit the gallery file refused (another program still reading it past
// the busy time) is rolled back, not left open: once the file is free the
// service learns again, and what it learns is in the file. The first use of
// a gallery without an identity stores one, and is refused too.
void TstGallery::refusedCommitLeavesTheGalleryWritable()
{
    ServiceFixture fixture(1);
    QCOMPARE(fixture.prepareModel(QStringLiteral("conv")), QString());
    QVERIFY(firstGoods().save(QDir(fixture.cameraFolder(0)).filePath(QStringLiteral("goods.png"))));
    const QString file = QDir(fixture.workingDirectory()).filePath(QStringLiteral("yalo.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery make(db);
        QVERIFY(make.exec(QStringLiteral("create table sample (id integer primary key autoincrement, sku text not null, "
                                         "name text, feature blob not null, image text, created text, rec_id integer)")));
        QVERIFY(make.exec(QStringLiteral("create table recognition_ids (next integer not null)")));
        QVERIFY(make.exec(QStringLiteral("create table gallery_identity (id text not null)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(db.transaction());
        QSqlQuery hold(db);
        QVERIFY(hold.exec(QStringLiteral("select count(*) from sample")) && hold.next());
        hold.finish();   // the read transaction and its lock stay
        QVERIFY(fixture.start());
        QVERIFY(!learnFromCamera(fixture.process(), QStringLiteral("whileheld"), 1));
        QVERIFY(db.rollback());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(gallerySamples(fixture.workingDirectory(), QStringLiteral("whileheld")), 0);
    QVERIFY(learnFromCamera(fixture.process(), QStringLiteral("afterwards"), 1));
    QCOMPARE(gallerySamples(fixture.workingDirectory(), QStringLiteral("afterwards")), 1);
}

QTEST_GUILESS_MAIN(TstGallery)
#include "tst_gallery.moc"
