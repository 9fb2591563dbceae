// The service host's tray icon: its one command, Exit, asks first and asks
// the host for the shut-down only when confirmed.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

#include "servicetray.h"

class TstServiceTray : public QObject
{
    Q_OBJECT

private slots:
    void menuHoldsExit();
    void exitAsks_data();
    void exitAsks();
};

void TstServiceTray::menuHoldsExit()
{
    ServiceTray tray;
    QStringList texts;
    for (QAction *action : tray.menu()->actions())
        texts << action->text();
    QCOMPARE(texts, QStringList{"Exit"});
    QCOMPARE(tray.trayObject()->contextMenu(), tray.menu());
    QVERIFY(tray.trayObject()->isVisible());
    QVERIFY(!tray.question());
}

void TstServiceTray::exitAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("exits");
    QTest::newRow("cancel runs on") << int(QMessageBox::Cancel) << 0;
    QTest::newRow("ok shuts down") << int(QMessageBox::Ok) << 1;
}

void TstServiceTray::exitAsks()
{
    QFETCH(int, answer);
    QFETCH(int, exits);
    ServiceTray tray;
    QSignalSpy exitRequested(&tray, &ServiceTray::exitRequested);
    tray.menu()->actions().first()->trigger();
    QMessageBox *box = tray.question();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("Are you sure you want to exit"));
    QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
    QCOMPARE(box->icon(), QMessageBox::Question);
    // A second Exit while the question is open asks nothing more.
    tray.menu()->actions().first()->trigger();
    QCOMPARE(tray.question(), box);
    QCOMPARE(exitRequested.count(), 0);

    QTest::mouseClick(box->button(QMessageBox::StandardButton(answer)), Qt::LeftButton);
    QTRY_VERIFY(!tray.question());
    QCOMPARE(exitRequested.count(), exits);
    QVERIFY(tray.trayObject()->isVisible());
}

QTEST_MAIN(TstServiceTray)
#include "tst_servicetray.moc"
