/*
 * Shows a full-screen list of product codes, stored as a ";"-separated text in `v` of the `db` row
 * selected by rowCondition. The constructor shows the stored codes as chips and keeps them in
 * loadedCodes. Chips come from a product picker and go by their own close button, or all at once
 * by Clear. chosenCodes stays in the same order as the chips in widget_goods, so a chip's index
 * finds its code. Back writes only when the list changed, merging the change into the row as it is
 * then, and stays open when that write fails.
 */
#include "defaultpricechange.h"
#include "ui_defaultpricechange.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "catalogue.h"
#include "fullscreen.h"
#include "hubinterface.h"
#include "nolearnlabel.h"
#include "selectcommodity.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "yalomessagebox.h"
#include "utils.h"

namespace {
// A fixed literal, shared by the load in the constructor and the save in Back.
const QString rowCondition = QStringLiteral("k = 'default_price_change_sku'");
}

DefaultPriceChange::DefaultPriceChange(QWidget *parent)
    : QWidget(parent), ui(new Ui::DefaultPriceChange)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    if (!QGuiApplication::screens().isEmpty())
        setGeometry(QGuiApplication::screens().first()->availableGeometry());

    ui->scrollArea->resize(ui->groupBox->size());
    ui->scroll_widget->setMinimumHeight(ui->widget_goods->height());
    ui->widget_goods->resize(ui->scrollArea->width() - 40, ui->groupBox->height() - ui->widget_bt->height());
    // The chip area has four columns and is 40 pixels narrower than the scroll area.
    ui->widget_goods->setColumnCount(4);

    // With no store the text is empty and no chip is shown.
    SqLite *store = hubStore();
    const QString stored = store ? store->selectSqlValue(QStringLiteral("v"), rowCondition, QStringLiteral("db"))
                                       .value(0)
                                       .value(0)
                                       .toString()
                                 : QString();
    // A code whose product is not in the catalogue now (before the first
    // import, after a partial one) stays on the list until someone removes it.
    const QList<FLDATA> products = productsOfCodes(stored);
    // SkipEmptyParts drops empty pieces, so "a;;b" gives two chips; a code stored twice gives two
    // chips.
    for (const QString &code : stored.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        addChip(NoLearnLabel::codeText(products, code), code);
    // The snapshot Back compares against and merges from.
    loadedCodes = codes();

    show();
    // An empty setting or any non-zero number shows full screen; only a value that toInt reads as
    // 0, including non-numeric text, leaves the window as is.
    const QString fullScreen = readSetting(QStringLiteral("system_set"), QStringLiteral("setting_fullscreen"));
    if (fullScreen.isEmpty() || fullScreen.toInt() != 0)
        FullScreen::show(this);
    fitScrollContent();
}

DefaultPriceChange::~DefaultPriceChange()
{
    delete ui;
}

QStringList DefaultPriceChange::codes() const
{
    // Copies the codes in chip order.
    return QStringList(chosenCodes.begin(), chosenCodes.end());
}

NoLearnLabel *DefaultPriceChange::addChip(const QString &text, const QString &code)
{
    auto *chip = new NoLearnLabel(text, ui->scroll_widget);
    connect(chip, &NoLearnLabel::closed, this, [this, chip] {
        // The chip's index matches its code's place in chosenCodes because addChip appends both
        // together; an index out of range removes no code.
        const int index = ui->widget_goods->removeWidget(chip);
        if (index >= 0 && index < chosenCodes.size())
            chosenCodes.remove(index);
        ui->scroll_widget->setMinimumSize(ui->widget_goods->size());
    });
    ui->widget_goods->addWidget(chip, 0.95);
    chosenCodes.append(code);
    return chip;
}

void DefaultPriceChange::fitScrollContent()
{
    if (ui->widget_goods->height() > ui->scrollArea->height())
        ui->scroll_widget->setMinimumHeight(ui->widget_goods->height());
    else
        ui->scroll_widget->setMinimumSize(0, 0);
}

void DefaultPriceChange::addChosenProduct(const QString &name, const QString &, const QString &sku)
{
    // A code already chosen is ignored; the picture argument is not used.
    if (chosenCodes.contains(sku))
        return;
    addChip(name + QLatin1Char('\n') + sku, sku);
    if (ui->widget_goods->height() > ui->scrollArea->height())
        ui->scroll_widget->setMinimumSize(ui->widget_goods->size());
    else
        ui->scroll_widget->setMinimumSize(0, 0);
}

void DefaultPriceChange::on_pushButton_goods_clicked()
{
    // The picker stays open after a pick, so several products can be added. The direct connection
    // adds each chip during the emit, and the connection ends with the picker.
    auto *picker = new SelectCommodity(QStringList());
    picker->setCloseOnSelect(false);
    connect(picker, &SelectCommodity::select, picker,
            [this](const QString &name, const QString &image, const QString &sku) { addChosenProduct(name, image, sku); },
            Qt::DirectConnection);
}

void DefaultPriceChange::on_pushButton_clear_clicked()
{
    auto *box = new YaloMessageBox(tr("确定清空所有数据吗?"), 3, 0, tr("提示"));
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        // Clearing only empties the screen; nothing is stored until Back.
        ui->widget_goods->clear();
        chosenCodes.clear();
        ui->scroll_widget->setMinimumSize(0, 0);
    });
}

void DefaultPriceChange::on_pushButton_back_clicked()
{
    // Unchanged, the row is left alone; changed, only the change (codes
    // added and removed here) goes onto the row as it is now: what a sync
    // stored meanwhile stays. The codes are bound, so any code is stored as
    // it is.
    const QStringList now = codes();
    SqLite *store = hubStore();
    // Compared in order, so a code removed and picked again moves to the end and counts as a
    // change. Merge example: stored "A;B;C" (C stored by a sync), loaded [A,B] and now [B,D] give
    // "B;C;D".
    if (now != loadedCodes
        && !(store && store->editRowValue(rowCondition, [&](QString &stored) {
                 stored = mergeCodeList(stored, loadedCodes, now);
             }))) {
        // The window stays open with the chosen codes, so Back can be pressed again.
        new ReminderLabel(tr("保存失败"), this, false, 1500, 0);
        return;
    }
    close();
}
