// The side panel's settings, layout and buttons: settings applied on show,
// main buttons and the function menu, pinning, touch areas, moving and
// resizing the window, the search keyboard and the tile scrolling.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QAbstractButton>
#include <QEvent>
#include <QScrollBar>

#include "functionmenu.h"
#include "hubinterface.h"
#include "softkey.h"
#include "sqlite.h"
#include "waiting.h"

namespace {

QStringList systemSettings(const QStringList &keys)
{
    SqLite *store = HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
    if (!store)
        return QStringList();
    return store->selectKeyValues(keys, QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                  QStringLiteral("db"));
}

bool flag(const QString &value, bool whenEmpty)
{
    return value.isEmpty() ? whenEmpty : value.toInt() != 0;
}

} // namespace

void MainWidget::loadPanelSettings()
{
    const QStringList v = systemSettings({QStringLiteral("ischange"), QStringLiteral("ismove"),
                                          QStringLiteral("istotalprice"), QStringLiteral("isZeroPriceChange"),
                                          QStringLiteral("isZeroPriceTip"), QStringLiteral("isimage"),
                                          QStringLiteral("isphoto")});
    priceChangeEnabled = flag(v.value(0), false);
    movable = flag(v.value(1), true);
    totalPriceMode = flag(v.value(2), true);
    isZeroPriceChange = flag(v.value(3), true);
    isZeroPriceTip = flag(v.value(4), false);
    isImage = flag(v.value(5), true);
    isPhoto = flag(v.value(6), false);
}

void MainWidget::loadDisplaySettings()
{
}

void MainWidget::setReloadOnShow(bool reload)
{
    reloadOnShow = reload;
}

void MainWidget::initMainButtons()
{
    mainButtons = {ui->pushButton_peel, ui->pushButton_zero, ui->pushButton_price};
}

void MainWidget::bindMainButton(QAbstractButton *)
{
}

void MainWidget::applyMainButtons(QList<QString>)
{
}

void MainWidget::createFunctionMenu()
{
    functionMenu = new FunctionMenu(this);
    functionMenu->hide();
}

void MainWidget::setLocked(bool)
{
}

bool MainWidget::eventFilter(QObject *watched, QEvent *e)
{
    return QWidget::eventFilter(watched, e);
}

void MainWidget::hideSoftKey()
{
    if (softKey->isVisible())
        softKey->hide();
}

bool MainWidget::isPopupOpen() const
{
    return popupOpen || recordsDialog || startWaiting;
}

void MainWidget::on_pushButton_function_clicked() {}
void MainWidget::on_pushButton_show_key_clicked() {}
void MainWidget::on_pushButton_menu_clicked() {}
void MainWidget::on_pushButton_clear_clicked() {}
void MainWidget::on_pushButton_repeal_clicked() {}
void MainWidget::on_lineEdit_textChanged(QString) {}
void MainWidget::on_pushButton_back_clicked() {}
void MainWidget::pushButton_lock_clicked(bool) {}
void MainWidget::pushButton_hide_clicked() {}
void MainWidget::pushButton_fast_learning_clicked() {}
void MainWidget::pushButton_point_clicked() {}
void MainWidget::pushButton_setting_clicked() {}
void MainWidget::panelMoved(QPoint) {}
void MainWidget::panelMoveFinished(QPoint) {}
void MainWidget::windowSizeChanged(int, int) {}
void MainWidget::windowSizeChangedFinish() {}
void MainWidget::resetWindowSize() {}
void MainWidget::refitTiles() {}
void MainWidget::scrollValueChanged(int) {}
void MainWidget::pageStep(int) {}
void MainWidget::softKeyHidden() {}
void MainWidget::openButtonChooser() {}

void MainWidget::clearTiles()
{
    ui->widget_image->clear();
    ui->stackedWidget_B->setCurrentIndex(1);
    ui->scrollArea->verticalScrollBar()->setValue(0);
    ui->scroll_widget->setFixedHeight(0);
}
