// The side panel's notices and prompts: product count, received products,
// relearning progress, upgrade offer, pre-learning, import notices, pause,
// delisted products and the way into the settings window.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include "hubinterface.h"
#include "yalomessagebox.h"

void MainWidget::fetchSyncDataSlot() {}
void MainWidget::getAreaSlot(int, int, int, int, int, int) {}
void MainWidget::btProgressSlot(int) {}
void MainWidget::syncDataCountSlot(int) {}
void MainWidget::reminderMsgSlot(const QString &) {}
void MainWidget::on_pushButton_pause_clicked(bool) {}
void MainWidget::pushButton_fetch_hand_clicked() {}
void MainWidget::openSetting()
{
    if (HubInterface::instance())
        HubInterface::instance()->newSettingWidget();
}
void MainWidget::upgradeInfoSlot(QString &, QString &, QString &) {}
void MainWidget::preLearnDone(int, QString &) {}
void MainWidget::updateSacleTimeSlot(QStringList &, QStringList &) {}
void MainWidget::passwordEntered(QString &) {}
void MainWidget::openSettingWindow(bool) {}

void MainWidget::delistedNoticeSlot()
{
    popupOpen = true;
    auto *box = new YaloMessageBox(tr("此商品已下架，如需销售，请在商品管理上架商品。"), 1, 0, tr("提示"));
    box->initStyle();
    connect(box, &YaloMessageBox::enterSig, this, [this] { popupOpen = false; });
    connect(box, &YaloMessageBox::cancelSig, this, [this] { popupOpen = false; });
}

void MainWidget::showNoCandidates()
{
    ui->widget_image->clear();
    ui->stackedWidget_B->setCurrentIndex(1);
    ui->label_warn->setFitText(tr("未识别出来~ \n 请点击重新识别，或使用搜索进行学习~"));
}
