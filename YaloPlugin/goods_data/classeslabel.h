#pragma once

#include <QPoint>
#include <QWidget>

#include "goodslabeldata.h"

class QFrame;
class QLabel;

// One category tile of the product page's category grid. A left click
// selects the category, a right click asks to edit it.
class ClassesLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ClassesLabel(const CLDATA &data, QWidget *parent = nullptr);

    void setData(const CLDATA &data);
    CLDATA &data();
    void setSelected(bool selected);
    // Kept for the page's grid layout; the tile itself does nothing with it.
    void setGridPosition(int row, int column);
    QPoint gridPosition() const;

signals:
    void editEventSig();
    void selectEventSig(QString &name);   // the category code

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *frame_background = nullptr;
    QLabel *label_name = nullptr;
    CLDATA record;
    int pressedButton = 0;   // 1 left, 2 right; a release does not reset it
    int gridColumn = 0;
    int gridRow = 0;
};
