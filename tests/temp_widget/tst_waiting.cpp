/*
 * Widget tests for the Waiting overlay, a separate window that shows an animated GIF with a text
 * label. The animation runs from construction, even before the overlay is shown, and it is scaled
 * from its 240×240 source down to a 100×100 label. Closing the overlay deletes it together with
 * its movie.
 */
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "fontsetup.h"
#include "screenshot.h"
#include "waiting.h"

class TstWaiting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void animationScaledDownAndRunning();
    void longTextStaysOnOneLine();
    void closeDeletesOverlay();
};

void TstWaiting::animationScaledDownAndRunning()
{
    QWidget owner;
    QPointer<Waiting> overlay = new Waiting(&owner);
    QVERIFY(overlay->isWindow());   // a separate window that belongs to the owner
    auto *gif = overlay->findChild<QLabel *>(QStringLiteral("label_gif"));
    QMovie *movie = gif->movie();
    QVERIFY(movie);
    QVERIFY(movie->isValid());
    // The movie is already running here, although the overlay has never been shown.
    QCOMPARE(movie->state(), QMovie::Running);   // also when never shown
    QCOMPARE(movie->scaledSize(), QSize(100, 100));
    QVERIFY(movie->frameCount() > 1);
    QCOMPARE(QImageReader(movie->fileName()).size(), QSize(240, 240));
    QCOMPARE(gif->size(), QSize(100, 100));
    // The scaling is done by the movie, not by the label, so each frame pixmap is already 100×100.
    QVERIFY(!gif->hasScaledContents());
    QSignalSpy frames(movie, &QMovie::frameChanged);
    QVERIFY(frames.wait(2000));
    QCOMPARE(movie->currentPixmap().size(), QSize(100, 100));
}

void TstWaiting::longTextStaysOnOneLine()
{
    auto *overlay = new Waiting;
    overlay->show();
    overlay->setText(QStringLiteral("AI模型已更新，正在自动重新学习中，请稍后……\n%1%").arg(40));
    auto *label = overlay->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(!label->wordWrap());
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    overlay->setText(QStringLiteral("正在启动..."));
    QCOMPARE(label->text(), QStringLiteral("正在启动..."));
    QVERIFY(!saveScreenshot(overlay, QStringLiteral("waiting")).isEmpty());
    // This overlay has no owner; as closeDeletesOverlay shows, close deletes it.
    overlay->close();
}

void TstWaiting::closeDeletesOverlay()
{
    QPointer<Waiting> overlay = new Waiting;
    overlay->show();
    QPointer<QMovie> movie = overlay->findChild<QLabel *>(QStringLiteral("label_gif"))->movie();
    overlay->close();
    QTRY_VERIFY(overlay.isNull());
    // The movie is deleted along with the overlay, so its QPointer is cleared as well.
    QVERIFY(movie.isNull());
}

QTEST_MAIN(TstWaiting)
#include "tst_waiting.moc"
