#pragma once

#include <QWidget>

#include "serialdata.h"

namespace Ui {
class FloatingWidget;
}

// The small launcher that stays on top of the POS while the side panel is
// hidden: it shows the gross weight, can be dragged anywhere (the position
// is stored in `floating_pos`), opens the panel on a double click and asks
// the hub to hide the panel again when the platform is emptied, unless the
// clerk opened it by hand.
class FloatingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FloatingWidget(QWidget *parent = nullptr);
    ~FloatingWidget() override;

    // Set when the panel was opened by hand (double click, tray).
    void setMainShown(bool shown) { mainShown = shown; }
    bool isMainShown() const { return mainShown; }

public slots:
    void serialData1Slot(const SerialData &data);   // below the recognition weight
    void serialData2Slot(const SerialData &data);   // at or above it

protected:
    bool event(QEvent *e) override;

private:
    void dragBy(const QPoint &delta);
    void storePosition(const QPoint &delta);
    void showWeight(const std::string &weight);

    Ui::FloatingWidget *ui;
    bool mainShown = false;
};
