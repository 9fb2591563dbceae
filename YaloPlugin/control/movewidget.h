#pragma once

#include <QPoint>
#include <QWidget>

// An invisible drag handle for frameless windows: each move reports the
// distance from the press point, which a window moved by minus that delta
// turns into the movement since the previous report.
class MoveWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MoveWidget(QWidget *parent = nullptr);

signals:
    void moveEventSig(QPoint point);
    void finishMoveSig(QPoint point);

protected:
    bool event(QEvent *e) override;

private:
    bool pressed = false;
    int pressX = 0;          // press position in the handle's coordinates
    int pressY = 0;
    QPoint lastDelta{0, 0};  // of the last move, also from an earlier drag
};
