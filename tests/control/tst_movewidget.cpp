/*
 * Drives a MoveWidget with mouse events sent straight to it, without showing it. For each move
 * while a button is held, moveEventSig reports the press point minus the current point. On
 * release, finishMoveSig reports the last move's value. A click with no move reports that value
 * again, or (0, 0) before any move has happened. Moves with no press before them report nothing.
 */
#include <QSignalSpy>
#include <QtTest>

#include "movewidget.h"

namespace {
// Presses and releases name the right button, and moves name none, as for real mouse events. The
// buttons argument gives what is held after the event.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

class TstMoveWidget : public QObject
{
    Q_OBJECT

private slots:
    void dragReportsDistanceFromPress();
    void clickWithoutMoveRepeatsLastDelta();
    void movesWithoutPressIgnored();
};

void TstMoveWidget::dragReportsDistanceFromPress()
{
    MoveWidget handle;
    handle.resize(200, 40);
    QSignalSpy moves(&handle, &MoveWidget::moveEventSig);
    QSignalSpy finished(&handle, &MoveWidget::finishMoveSig);
    // The right button is used to show that the drag does not depend on the left one.
    sendMouse(&handle, QEvent::MouseButtonPress, QPoint(50, 20), Qt::RightButton);   // any button
    sendMouse(&handle, QEvent::MouseMove, QPoint(60, 25), Qt::RightButton);
    sendMouse(&handle, QEvent::MouseMove, QPoint(40, 10), Qt::RightButton);
    sendMouse(&handle, QEvent::MouseButtonRelease, QPoint(40, 10), Qt::NoButton);
    QCOMPARE(moves.count(), 2);
    // Press at (50, 20) and move to (60, 25) gives (50-60, 20-25) = (-10, -5). The next move to
    // (40, 10) gives (10, 10), again measured from the press point, not from the previous move.
    QCOMPARE(moves.at(0).at(0).toPoint(), QPoint(-10, -5));
    QCOMPARE(moves.at(1).at(0).toPoint(), QPoint(10, 10));
    QCOMPARE(finished.count(), 1);
    // The release reports the last move's delta, not one computed from the release point.
    QCOMPARE(finished.at(0).at(0).toPoint(), QPoint(10, 10));
}

void TstMoveWidget::clickWithoutMoveRepeatsLastDelta()
{
    MoveWidget handle;
    handle.resize(200, 40);
    QSignalSpy finished(&handle, &MoveWidget::finishMoveSig);
    sendMouse(&handle, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
    sendMouse(&handle, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    // No move has happened yet, so the first click reports (0, 0).
    QCOMPARE(finished.at(0).at(0).toPoint(), QPoint(0, 0));   // first click
    sendMouse(&handle, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
    sendMouse(&handle, QEvent::MouseMove, QPoint(8, 9), Qt::RightButton);
    sendMouse(&handle, QEvent::MouseButtonRelease, QPoint(8, 9), Qt::NoButton);
    sendMouse(&handle, QEvent::MouseButtonPress, QPoint(100, 30), Qt::RightButton);
    sendMouse(&handle, QEvent::MouseButtonRelease, QPoint(100, 30), Qt::NoButton);
    QCOMPARE(finished.count(), 3);
    // The drag from (5, 5) to (8, 9) gave (-3, -4). The third click, at (100, 30) with no move,
    // repeats (-3, -4) instead of reporting zero.
    QCOMPARE(finished.at(2).at(0).toPoint(), QPoint(-3, -4));
}

void TstMoveWidget::movesWithoutPressIgnored()
{
    MoveWidget handle;
    handle.resize(200, 40);
    QSignalSpy moves(&handle, &MoveWidget::moveEventSig);
    // No press came before this move, so no signal is emitted.
    sendMouse(&handle, QEvent::MouseMove, QPoint(60, 25), Qt::NoButton);
    QCOMPARE(moves.count(), 0);
}

QTEST_MAIN(TstMoveWidget)
#include "tst_movewidget.moc"
