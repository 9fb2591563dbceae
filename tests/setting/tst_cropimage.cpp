// The camera crop-area editor on a fresh store: the picture's layout in the
// editor, the rectangle from the stored fractions (finite and inside the
// picture), handle and move limits, what a release stores, the reset, one
// picture request in flight during the preview, and a preview that moves on
// after a picture request that failed (the stand-in service stopped).

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "cropimage.h"
#include "loopbackhttpserver.h"
#include "requestkind.h"
#include "screenshot.h"
#include "servicefixture.h"
#include "sqlite.h"
#include "tempstore.h"
#include "utils.h"
#include "stoppedprocess.h"
#include "yalohttpthread.h"

#include <csignal>
#include <sys/types.h>

namespace {

QString storedRow(SqLite *db)
{
    return db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'crop_image_pos'"), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString();
}

void setRow(SqLite *db, const QString &text)
{
    db->updateSqlValue(QStringLiteral("k = 'crop_image_pos'"), QStringLiteral("v = ?"), QStringLiteral("db"), {text});
}

} // namespace

class TstCropImage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pictureLayout();
    void storedFractions_data();
    void storedFractions();
    void drag_data();
    void drag();
    void releaseStores();
    void resetStoresWholePicture();
    void oneCaptureInFlight();
    void previewMovesOnAfterFailedFrame();
    void shrinkAndGrow();
    void screenshot();

private:
    // An editor of 1001 x 404 showing a 640 x 480 picture.
    CropImage *makeEditor();

    std::unique_ptr<TempStore> store;
    std::unique_ptr<CropImage> editor;
};

void TstCropImage::init()
{
    store = std::make_unique<TempStore>();
}

void TstCropImage::cleanup()
{
    editor.reset();
    store.reset();
}

CropImage *TstCropImage::makeEditor()
{
    editor = std::make_unique<CropImage>();
    editor->resize(1001, 404);
    editor->clearImage();
    return editor.get();
}

void TstCropImage::pictureLayout()
{
    CropImage *e = makeEditor();
    auto *label = e->findChild<QLabel *>(QStringLiteral("label_img"));
    QCOMPARE(label->geometry(), QRect(258, 20, 485, 364));
    QCOMPARE(e->objectName(), QStringLiteral("CropImage"));
    // The default row: the rectangle covers the picture; nothing is stored.
    QCOMPARE(e->cropRectangle(), QRect(258, 20, 485, 364));
    QCOMPARE(storedRow(store->get()), QStringLiteral("0.0,0.0,1.0,1.0"));
}

void TstCropImage::storedFractions_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QRect>("rect");   // left, top, right, bottom as a QRect from coordinates

    QTest::newRow("quarter") << "0.25,0.25,0.5,0.5" << QRect(QPoint(379, 111), QPoint(620, 292));
    QTest::newRow("not a number") << "nan,0,1,1" << QRect(QPoint(258, 20), QPoint(742, 383));
    QTest::newRow("infinite") << "0,inf,1,1" << QRect(QPoint(258, 20), QPoint(742, 383));
    QTest::newRow("outside the picture") << "-0.5,0,2,1.5" << QRect(QPoint(258, 20), QPoint(742, 383));
    QTest::newRow("too wide from the middle") << "0.5,0.5,1,1" << QRect(QPoint(500, 202), QPoint(741, 383));
}

void TstCropImage::storedFractions()
{
    QFETCH(QString, row);
    QFETCH(QRect, rect);

    setRow(store->get(), row);
    CropImage *e = makeEditor();
    QCOMPARE(e->cropRectangle(), rect);
    e->loadCropArea();
    QCOMPARE(e->cropRectangle(), rect);
    QCOMPARE(storedRow(store->get()), row);   // reading stores nothing
}

void TstCropImage::drag_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("rect");

    // Label at (258, 20), 485 x 364; the rectangle starts as the quarter
    // fractions: 379, 111 to 620, 292.
    QTest::newRow("top-left past the far corner") << QPoint(379, 111) << QPoint(900, 400)
                                                  << QRect(QPoint(611, 283), QPoint(620, 292));
    QTest::newRow("bottom-right past the near corner") << QPoint(620, 292) << QPoint(0, 0)
                                                       << QRect(QPoint(379, 111), QPoint(389, 121));
    QTest::newRow("top-right out of the picture") << QPoint(620, 111) << QPoint(1000, 0)
                                                  << QRect(QPoint(379, 20), QPoint(743, 292));
    QTest::newRow("bottom-left out of the picture") << QPoint(379, 292) << QPoint(0, 403)
                                                    << QRect(QPoint(258, 111), QPoint(620, 384));
    QTest::newRow("move beyond the bottom right") << QPoint(500, 200) << QPoint(1000, 400)
                                                  << QRect(QPoint(501, 202), QPoint(742, 383));
    QTest::newRow("move from outside beyond the top left") << QPoint(100, 300) << QPoint(-500, -500)
                                                           << QRect(QPoint(258, 20), QPoint(499, 201));
}

void TstCropImage::drag()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, to);
    QFETCH(QRect, rect);

    setRow(store->get(), QStringLiteral("0.25,0.25,0.5,0.5"));
    CropImage *e = makeEditor();
    QTest::mousePress(e, Qt::LeftButton, Qt::NoModifier, press);
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(e, &move);
    QCOMPARE(e->cropRectangle(), rect);
    // Nothing is stored while dragging.
    QCOMPARE(storedRow(store->get()), QStringLiteral("0.25,0.25,0.5,0.5"));
    QSignalSpy changed(e, &CropImage::cropSizeChanged);
    QTest::mouseRelease(e, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(changed.count(), 1);
    const QRectF stored = readCropRect();
    const QRectF expected((rect.left() - 258) / 485.0, (rect.top() - 20) / 364.0, rect.width() / 485.0,
                          rect.height() / 364.0);
    QVERIFY2(qAbs(stored.x() - expected.x()) < 1e-5 && qAbs(stored.y() - expected.y()) < 1e-5
                 && qAbs(stored.width() - expected.width()) < 1e-5
                 && qAbs(stored.height() - expected.height()) < 1e-5,
             qPrintable(storedRow(store->get())));
}

void TstCropImage::releaseStores()
{
    setRow(store->get(), QStringLiteral("0.25,0.25,0.5,0.5"));
    CropImage *e = makeEditor();
    QSignalSpy changed(e, &CropImage::cropSizeChanged);
    // A click that moves nothing stores the unchanged fractions.
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(500, 200));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(e->cropRectangle(), QRect(QPoint(379, 111), QPoint(620, 292)));
    QCOMPARE(storedRow(store->get()), QStringLiteral("0.25,0.25,0.5,0.5"));

    // A device sync stores another area after the page read it: a touch
    // that moves nothing leaves the sync's area.
    setRow(store->get(), QStringLiteral("0.1,0.2,0.3,0.4"));
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(500, 200));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(storedRow(store->get()), QStringLiteral("0.1,0.2,0.3,0.4"));
}

void TstCropImage::resetStoresWholePicture()
{
    setRow(store->get(), QStringLiteral("0.25,0.25,0.5,0.5"));
    CropImage *e = makeEditor();
    QSignalSpy changed(e, &CropImage::cropSizeChanged);
    e->resetCropArea();
    QCOMPARE(e->cropRectangle(), QRect(258, 20, 485, 364));
    QCOMPARE(storedRow(store->get()), QStringLiteral("0,0,1,1"));
    QCOMPARE(changed.count(), 0);
}

void TstCropImage::oneCaptureInFlight()
{
    LoopbackHttpServer server;
    server.setSilent("/yalo/cam/capture");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    client.setRequestTimeout(60000);
    client.setCameraOpened(true);
    store->hub()->client = &client;
    CropImage *e = makeEditor();
    auto *timer = e->findChild<QTimer *>();
    QVERIFY(timer);
    QSignalSpy ticks(timer, &QTimer::timeout);
    e->startPreview(5);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/cam/capture"), 1, 10000);
    // A picture arrives: the next tick asks again, once.
    emit client.streamReply(QPixmap(640, 480));
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/cam/capture"), 2, 10000);
    const int atSecond = ticks.count();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= atSecond + 5, 10000);
    QCOMPARE(server.requestCount("/yalo/cam/capture"), 2);
    // An answer without a picture ends the request too: the next tick asks again, once.
    emit client.streamReply(QPixmap());
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/yalo/cam/capture"), 3, 10000);
    const int atNull = ticks.count();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= atNull + 5, 10000);
    QCOMPARE(server.requestCount("/yalo/cam/capture"), 3);
    e->stopPreview();
    QVERIFY(!e->isPreviewRunning());
    editor.reset();
    store->hub()->client = nullptr;
}

void TstCropImage::previewMovesOnAfterFailedFrame()
{
    if (!QFileInfo::exists(ServiceProcess::programPath()))
        QSKIP("YALOService is not built");
    ServiceFixture service(1);
    // A camera picture as large as a real one (a tiny one reads as no camera).
    QImage noise(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    QVERIFY(noise.save(QDir(service.cameraFolder(0)).filePath("a.png")));
    QVERIFY(service.start());
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    client.setWebSocketPort(service.webSocketPort());
    client.setRequestTimeout(1500);
    store->hub()->client = &client;
    editor = std::make_unique<CropImage>();
    editor->resize(1001, 404);
    QSignalSpy pictures(&client, &YaloHttpThread::streamReply);
    QSignalSpy failed(&client, &YaloHttpThread::requestFailed);
    editor->startPreview(50);
    // The preview runs: the client opens the camera, then pictures come.
    QTRY_VERIFY_WITH_TIMEOUT(pictures.count() >= 2, 20000);
    {
        // The service stops answering: a picture request fails (times out).
        Stopped stopped(service.process().process().processId());
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(failed.cbegin(), failed.cend(),
                                             [](const QList<QVariant> &f) { return f.first().toInt() == KindCapture; }),
                                 20000);
    }
    // The service answers again: the preview moves again with new pictures.
    pictures.clear();
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(pictures.cbegin(), pictures.cend(),
                                           [](const QList<QVariant> &p) { return !p.first().value<QPixmap>().isNull(); })
                                 >= 2,
                             20000);
    QVERIFY(editor->isPreviewRunning());
    editor.reset();
    store->hub()->client = nullptr;
}

void TstCropImage::shrinkAndGrow()
{
    CropImage *e = makeEditor();
    auto *label = e->findChild<QLabel *>(QStringLiteral("label_img"));
    e->resize(1001, 304);
    e->clearImage();
    QCOMPARE(label->size(), QSize(352, 264));
    e->resize(1001, 404);
    e->clearImage();
    // The height follows the editor; the width stays at the narrower size.
    QCOMPARE(label->geometry(), QRect((1001 - 352) / 2, 20, 352, 364));
    QCOMPARE(label->pixmap()->size(), QSize(352, 264));
}

void TstCropImage::screenshot()
{
    setRow(store->get(), QStringLiteral("0.25,0.25,0.5,0.5"));
    CropImage *e = makeEditor();
    e->show();
    QVERIFY(!saveScreenshot(e, QStringLiteral("cropimage")).isEmpty());
}

QTEST_MAIN(TstCropImage)
#include "tst_cropimage.moc"
