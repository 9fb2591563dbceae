#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include "winscalebutton.h"

namespace {

// Sends a mouse event with an explicit global position (the grip reads it).
void sendMouse(QWidget *widget, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TstWinScaleButton : public QObject
{
    Q_OBJECT

private slots:
    void dragReports_data();
    void dragReports();
    void doubleClickResets();
    void pressesApartDoNotReset();
};

void TstWinScaleButton::dragReports_data()
{
    QTest::addColumn<QList<QPoint>>("moves");   // global positions after a press at (100, 100)
    QTest::addColumn<QList<QPoint>>("reports");
    QTest::newRow("slow drag right reports every 10 px")
        << QList<QPoint>{{101, 100}, {105, 100}, {109, 100}, {110, 100}, {115, 100}, {120, 100}}
        << QList<QPoint>{{10, 0}, {10, 0}};
    QTest::newRow("jump from 9 to 11 waits for 15")
        << QList<QPoint>{{109, 100}, {111, 100}, {114, 100}, {115, 100}} << QList<QPoint>{{15, 0}};
    QTest::newRow("5 px never reports") << QList<QPoint>{{105, 100}, {100, 105}} << QList<QPoint>();
    QTest::newRow("either axis may be due")
        << QList<QPoint>{{103, 120}} << QList<QPoint>{{3, 20}};
    QTest::newRow("dragging back reports negative") << QList<QPoint>{{90, 100}} << QList<QPoint>{{-10, 0}};
}

void TstWinScaleButton::dragReports()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(QList<QPoint>, reports);
    WinScaleButton grip;
    grip.resize(30, 30);
    QSignalSpy sizes(&grip, &WinScaleButton::windowSizeChanged);
    QSignalSpy finished(&grip, &WinScaleButton::windowSizeChangedFinish);
    sendMouse(&grip, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint &p : moves)
        sendMouse(&grip, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    sendMouse(&grip, QEvent::MouseButtonRelease, moves.last(), Qt::LeftButton, Qt::NoButton);
    QList<QPoint> seen;
    for (const QList<QVariant> &args : qAsConst(sizes))
        seen << QPoint(args.at(0).toInt(), args.at(1).toInt());
    QCOMPARE(seen, reports);
    QCOMPARE(finished.count(), 1);
    // Moves after the release report nothing.
    sendMouse(&grip, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
    QCOMPARE(sizes.count(), reports.size());
}

void TstWinScaleButton::doubleClickResets()
{
    WinScaleButton grip;
    grip.resize(30, 30);
    QSignalSpy resets(&grip, &WinScaleButton::doubleClickedToReset);
    QSignalSpy sizes(&grip, &WinScaleButton::windowSizeChanged);
    sendMouse(&grip, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&grip, QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, Qt::NoButton);
    sendMouse(&grip, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(resets.count(), 1);
    // The second press started no drag.
    sendMouse(&grip, QEvent::MouseMove, QPoint(130, 100), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(sizes.count(), 0);
    QVERIFY(!grip.isDown());
}

void TstWinScaleButton::pressesApartDoNotReset()
{
    WinScaleButton grip;
    grip.resize(30, 30);
    QSignalSpy resets(&grip, &WinScaleButton::doubleClickedToReset);
    sendMouse(&grip, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&grip, QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, Qt::NoButton);
    auto *clickTimer = grip.findChild<QTimer *>();
    QVERIFY(clickTimer);
    QCOMPARE(clickTimer->interval(), QApplication::doubleClickInterval());
    QTRY_VERIFY(!clickTimer->isActive());
    sendMouse(&grip, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(resets.count(), 0);
}

QTEST_MAIN(TstWinScaleButton)
#include "tst_winscalebutton.moc"
