/*
 * Turns mouse drags on the widget into signals. A press records the point, and each move while
 * pressed emits the press point minus the cursor position. Release emits the last offset and ends
 * the drag.
 */
#include "movewidget.h"

#include <QMouseEvent>

MoveWidget::MoveWidget(QWidget *parent)
    : QWidget(parent)
{
}

bool MoveWidget::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint pos = static_cast<QMouseEvent *>(e)->localPos().toPoint();
        pressX = pos.x();
        pressY = pos.y();
        pressed = true;
        return true;
    }
    case QEvent::MouseMove:
        // Moves made with no press go on to QWidget::event.
        if (!pressed)
            break;
        {
            const QPoint pos = static_cast<QMouseEvent *>(e)->localPos().toPoint();
            // A press at (10,10) with the cursor now at (40,25) gives (-30,-15).
            lastDelta = QPoint(pressX - pos.x(), pressY - pos.y());
            emit moveEventSig(lastDelta);
        }
        return true;
    case QEvent::MouseButtonRelease:
        emit finishMoveSig(lastDelta);
        pressed = false;
        return true;
    default:
        break;
    }
    return QWidget::event(e);
}
