// The camera dialog: the crop rectangle kept as fractions, its handles and
// limits, the frame cycle with the service client, and how it ends.

#include <QtTest>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "refusedwrites.h"
#include "tempstore.h"
#include "takepictures.h"
#include "utils.h"
#include "yalohttpthread.h"

namespace {

void mouse(QWidget *widget, QEvent::Type type, const QPoint &point)
{
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget *widget, const QPoint &from, const QPoint &to)
{
    mouse(widget, QEvent::MouseButtonPress, from);
    mouse(widget, QEvent::MouseMove, to);
    mouse(widget, QEvent::MouseButtonRelease, to);
}

// A noisy picture compresses badly: its PNG is well above 8000 bytes.
QByteArray png(const QSize &size, const QColor &colour, bool noisy = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QRandomGenerator random(7);
    for (int y = 0; noisy && y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TstTakePictures : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedFractionsPlaceTheRectangle();
    void dragLimits_data();
    void dragLimits();
    void releaseStoresFractions();
    void refusedAreaIsTold();
    void framesFlowOneAtATime();
    void enterHandsOverTheCrop();
    void cancelAndEarlyEnterSendNothing();
    void cameraTroubleCloses();

private:
    TakePictures *open();

    TempStore *store = nullptr;
    LoopbackHttpServer *server = nullptr;
    YaloHttpThread *client = nullptr;
    QWidget *parent = nullptr;
};

void TstTakePictures::init()
{
    store = new TempStore;
    server = new LoopbackHttpServer;
    client = new YaloHttpThread;
    client->setServiceAddress(QStringLiteral("127.0.0.1"), server->port());
    parent = new QWidget;
    parent->resize(400, 300);
    parent->show();
}

void TstTakePictures::cleanup()
{
    delete parent;
    for (QWidget *top : QApplication::topLevelWidgets())
        top->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete client;
    delete server;
    delete store;
}

TakePictures *TstTakePictures::open()
{
    return new TakePictures(parent);
}

void TstTakePictures::storedFractionsPlaceTheRectangle()
{
    TakePictures *dialog = open();
    QCOMPARE(dialog->geometry(), QRect(0, 0, 400, 300));
    // The default row "0.0,0.0,0.5,0.5": the top-left quarter of the picture.
    QCOMPARE(dialog->cropRect(), QRect(QPoint(0, 0), QPoint(199, 149)));
    auto *bar = dialog->findChild<QWidget *>(QStringLiteral("widget_bt"));
    QCOMPARE(bar->geometry().bottomRight(), QPoint(399, 299));
}

void TstTakePictures::dragLimits_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    // The rectangle starts at (0,0)-(199,149).
    QTest::newRow("top-left past bottom-right stops 9 short")
        << QPoint(0, 0) << QPoint(390, 290) << QRect(QPoint(190, 140), QPoint(199, 149));
    QTest::newRow("bottom-right past top-left stops 10 beyond")
        << QPoint(199, 149) << QPoint(-50, -50) << QRect(QPoint(0, 0), QPoint(10, 10));
    QTest::newRow("top-right follows the pointer")
        << QPoint(199, 0) << QPoint(250, 20) << QRect(QPoint(0, 20), QPoint(250, 149));
    QTest::newRow("moved against the border keeps its size")
        << QPoint(100, 75) << QPoint(600, 600) << QRect(QPoint(200, 150), QPoint(399, 299));
    QTest::newRow("a press outside the rectangle moves it too")
        << QPoint(300, 250) << QPoint(320, 260) << QRect(QPoint(20, 10), QPoint(219, 159));
}

void TstTakePictures::dragLimits()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    TakePictures *dialog = open();
    drag(dialog, from, to);
    QCOMPARE(dialog->cropRect(), expected);
}

void TstTakePictures::releaseStoresFractions()
{
    saveCropRect(0.25, 0.5, 0.25, 0.25, QStringLiteral("crop_image_goods"));
    TakePictures *dialog = open();
    QCOMPARE(dialog->cropRect(), QRect(QPoint(100, 150), QPoint(199, 224)));
    // A release without movement writes the same fractions again.
    saveCropRect(0, 0, 1, 1, QStringLiteral("crop_image_goods"));
    drag(dialog, QPoint(150, 180), QPoint(150, 180));
    QCOMPARE(readCropRect(QStringLiteral("crop_image_goods")), QRectF(0.25, 0.5, 0.25, 0.25));
    drag(dialog, QPoint(150, 180), QPoint(50, 30));
    QCOMPARE(readCropRect(QStringLiteral("crop_image_goods")), QRectF(0, 0, 0.25, 0.25));
}

void TstTakePictures::refusedAreaIsTold()
{
    saveCropRect(0.25, 0.5, 0.25, 0.25, QStringLiteral("crop_image_goods"));
    TakePictures *dialog = open();
    QVERIFY(refuseWrites(store->get(), QStringLiteral("db"), QStringLiteral("crop_image_goods")));
    drag(dialog, QPoint(150, 180), QPoint(50, 30));
    QCOMPARE(lastToast(dialog), QString("保存失败"));
    QCOMPARE(readCropRect(QStringLiteral("crop_image_goods")), QRectF(0.25, 0.5, 0.25, 0.25));
    // The picture of this opening is still cut as shown.
    QCOMPARE(dialog->cropRect(), QRect(QPoint(0, 0), QPoint(99, 74)));
}

void TstTakePictures::framesFlowOneAtATime()
{
    server->setReply("/yalo/cam/capture", 200, png(QSize(80, 60), Qt::green, true), "image/png");
    client->setCameraOpened(true);
    QSignalSpy frames(client, &YaloHttpThread::streamReply);
    TakePictures *dialog = open();
    QVERIFY(frames.wait(5000));
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("label_img"));
    QVERIFY(label->pixmap() && !label->pixmap()->isNull());
    QCOMPARE(label->pixmap()->size(), QSize(400, 300));
    // The timer asks again after each shown frame.
    QTRY_VERIFY_WITH_TIMEOUT(server->requestCount("/yalo/cam/capture") >= 3, 5000);

    // A reply that is no picture stops the cycle.
    server->setReply("/yalo/cam/capture", 200, QByteArray(9000, 'x'), "image/png");
    const int before = frames.count();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > before, 5000);
    const int requests = server->requestCount("/yalo/cam/capture");
    QTest::qWait(400);
    QVERIFY(server->requestCount("/yalo/cam/capture") <= requests + 1);
}

void TstTakePictures::enterHandsOverTheCrop()
{
    // A plain picture is a small body: the frame is shown, then the camera counts as closed.
    server->setReply("/yalo/cam/capture", 200, png(QSize(400, 300), Qt::blue), "image/png");
    client->setCameraOpened(true);
    QSignalSpy frames(client, &YaloHttpThread::streamReply);
    TakePictures *dialog = open();
    QVERIFY(frames.wait(5000));
    QSignalSpy entered(dialog, &TakePictures::enterSig);
    QPointer<TakePictures> alive(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();
    QCOMPARE(entered.count(), 1);
    const QPixmap picture = entered.first().first().value<QPixmap>();
    QCOMPARE(picture.size(), QSize(200, 150));
    QCOMPARE(picture.toImage().pixelColor(10, 10), QColor(Qt::blue));
    QTRY_VERIFY(alive.isNull());
}

void TstTakePictures::cancelAndEarlyEnterSendNothing()
{
    TakePictures *dialog = open();
    QSignalSpy entered(dialog, &TakePictures::enterSig);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->click();   // no frame yet
    QCOMPARE(entered.count(), 0);

    TakePictures *second = open();
    QSignalSpy secondEntered(second, &TakePictures::enterSig);
    QPointer<TakePictures> alive(second);
    second->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
    QCOMPARE(secondEntered.count(), 0);
    QTRY_VERIFY(alive.isNull());
}

void TstTakePictures::cameraTroubleCloses()
{
    // No camera listed: the client reports that none opens.
    server->setReply("/yalo/cam/list", 200, R"({"code":1,"cameralist":[]})");
    QPointer<TakePictures> failing(open());
    QTRY_VERIFY_WITH_TIMEOUT(failing.isNull(), 5000);
    QVERIFY(openMessageBox());
    QVERIFY(answerMessageBox(true));

    // Listed cameras of which none opens (busy, or a picture folder still
    // empty): closed, and the clerk is told.
    server->setReply("/yalo/cam/list", 200, R"({"code":1,"cameralist":[{"id":0},{"id":1}]})");
    server->setReply("/yalo/cam/open", 200, R"({"code":0})");
    QPointer<TakePictures> busy(open());
    QTRY_VERIFY_WITH_TIMEOUT(busy.isNull(), 5000);
    QVERIFY(openMessageBox());
    QVERIFY(answerMessageBox(true));
}

QTEST_MAIN(TstTakePictures)
#include "tst_takepictures.moc"
