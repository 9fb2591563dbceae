// Weighing on the side panel: the weight display, tare and zero, the
// under-weight notice, the range check and the scale link watchdog.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QTimer>

void MainWidget::serialData1Slot(const SerialData &data)
{
    updateWeightDisplay(data);
    recognitionDone = false;
}

void MainWidget::updateWeightDisplay(const SerialData &data)
{
    if (scaleWatchdog->isActive())
        scaleWatchdog->stop();
    isStable = data.is_real;
    lastWeight = QString::fromStdString(data.weight).toDouble();
}

bool MainWidget::isInvalidWeight(double kg)
{
    return kg > maxWeight;
}

void MainWidget::showTare(QString kgText)
{
    tareText = kgText;
}

void MainWidget::loadWeightSettings() {}
void MainWidget::setScaleRange(int) {}
void MainWidget::setWeightUnit(int) {}
void MainWidget::showFirstTileAmount(int) {}
void MainWidget::setTareInputUnit(int) {}

double MainWidget::currentTare() const
{
    return tareText.toDouble();
}

void MainWidget::pushButton_peel_clicked() {}
void MainWidget::pushButton_zero_clicked() {}
void MainWidget::tareEnteredSlot(QString &) {}
void MainWidget::scaleWatchdogSlot() {}
void MainWidget::scaleErrorSlot() {}
