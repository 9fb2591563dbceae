// The picture source chooser and its place in the product editor.

#include <QtTest>
#include <QApplication>
#include <QPushButton>

#include "catalogueservice.h"
#include "goodsnew.h"
#include "loopbackhttpserver.h"
#include "showpictures.h"
#include "takepictures.h"
#include "tempstore.h"
#include "yalohttpthread.h"

class TstShowPictures : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void buttonsReportOnceAndClose_data();
    void buttonsReportOnceAndClose();
    void editorOpensChooserThenCamera();
};

void TstShowPictures::cleanup()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        top->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstShowPictures::buttonsReportOnceAndClose_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("takes");
    QTest::addColumn<int>("locals");
    QTest::newRow("take a photo") << "pushButton_take" << 1 << 0;
    QTest::newRow("local file") << "pushButton_local" << 0 << 1;
    QTest::newRow("close") << "pushButton_close" << 0 << 0;
}

void TstShowPictures::buttonsReportOnceAndClose()
{
    QFETCH(QString, button);
    QFETCH(int, takes);
    QFETCH(int, locals);
    QWidget parent;
    parent.resize(300, 200);
    auto *chooser = new ShowPictures(&parent);
    QCOMPARE(chooser->pos(), QPoint((300 - chooser->width()) / 2, (200 - chooser->height()) / 2));
    QSignalSpy take(chooser, &ShowPictures::takePicturesSig);
    QSignalSpy local(chooser, &ShowPictures::localUpdateSig);
    QPointer<ShowPictures> alive(chooser);
    chooser->findChild<QPushButton *>(button)->click();
    QCOMPARE(take.count(), takes);
    QCOMPARE(local.count(), locals);
    QTRY_VERIFY(alive.isNull());
}

void TstShowPictures::editorOpensChooserThenCamera()
{
    TempStore store;
    LoopbackHttpServer server;
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), server.port());
    attachCatalogueToService(&client);   // gives the editor the chooser and the camera
    QWidget host;
    host.resize(800, 600);
    auto *editor = new GoodsNew(&host, nullptr);
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_editimg"))->click();
    auto *chooser = editor->findChild<ShowPictures *>();
    QVERIFY(chooser);
    chooser->findChild<QPushButton *>(QStringLiteral("pushButton_take"))->click();
    QVERIFY(host.findChild<TakePictures *>() || editor->findChild<TakePictures *>());
}

QTEST_MAIN(TstShowPictures)
#include "tst_showpictures.moc"
