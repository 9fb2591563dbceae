// Product search on the side panel and the learning records of a tile.

#include "mainwidget.h"
#include "ui_mainwidget.h"

void MainWidget::softKeyEditSlot(QString &) {}
void MainWidget::openLearningRecords(QString, QString) {}
