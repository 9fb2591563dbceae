// The product page of the settings window: the searchable, lazily filled
// grid of product tiles with its add tile, the product and category editors,
// the category list above the grid and the product switches.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>

#include "catalogue.h"
#include "classeslabel.h"
#include "classesnew.h"
#include "defaultpricechange.h"
#include "fetching.h"
#include "filterkey.h"
#include "goodslabel.h"
#include "goodsnew.h"
#include "hubinterface.h"
#include "onetomanywidget.h"
#include "reminderlabel.h"
#include "showsetting.h"
#include "sqlite.h"
#include "storesinformation.h"
#include "synclistener.h"
#include "utils.h"
#include "windowcover.h"
#include "yalomessagebox.h"

namespace {

// Runs the product page of the settings window. Switch values are read from the system_set row.
// The grid of GoodsLabel tiles holds an add tile first, then products from the pr table in batches
// of ten as the page fills or is scrolled. The current filter lives in goods_where_ and
// goods_binds_, and every change of it goes through createGoodsLabel, which reloads
// pending_goods_. Product and category editors write to the store and stay open through
// storeFailed when the store refuses. Category tiles sit in gridLayout_62 after the "all" button,
// with the add button after the last tile.
const QString systemSet = QStringLiteral("k = 'system_set'");

} // namespace

void SettingWidget::goodsToast(const QString &text, bool wordWrap)
{
    new ReminderLabel(text, this, wordWrap, 1500, 0);
}

void SettingWidget::pauseFetching(bool paused)
{
    HubInterface *hub = HubInterface::instance();
    // With no hub or no import object, nothing is paused.
    if (Fetching *fetching = hub ? hub->posImport() : nullptr)
        fetching->setPaused(paused);
}

void SettingWidget::initGoodsSetting()
{
    if (HubInterface *hub = HubInterface::instance())
        ui->page_goods->setStyleSheet(hub->styleSheet(QStringLiteral("SettingGoods")));

    static const QStringList keys{"isimage", "ischange", "isdiscount", "isphoto",
                                  "isProductSearchAly", "isZeroPriceChange", "isZeroPriceTip"};
    QStringList values;
    if (SqLite *db = hubStore())
        values = db->selectKeyValues(keys, QStringLiteral("v"), systemSet, QStringLiteral("db"));
    // Keys missing from the store are padded as empty, so they take the defaults below.
    while (values.size() < keys.size())
        values << QString();
    const QList<QAbstractButton *> switches{ui->pushButton_show_photo, ui->pushButton_price_change,
                                            ui->pushButton_discount,   ui->pushButton_custom_photo,
                                            ui->pushButton_precise_search, ui->pushButton_price_0,
                                            ui->pushButton_price_0_tip};
    // Keys, switches and defaults line up by index. An empty value turns on only the photo switch
    // and the zero-price-change switch. Example: an empty isimage value turns the photo switch on,
    // while a value of "0" turns it off.
    const QList<bool> emptyMeansOn{true, false, false, false, false, true, false};
    for (int i = 0; i < switches.size(); ++i)
        switches.at(i)->setChecked(values.at(i).isEmpty() ? emptyMeansOn.at(i) : values.at(i).toInt() != 0);

    ui->widget_tablew->resize(ui->frame_list->width(), ui->widget_tablew->height());
    ui->widget_tablew->setColumnCount(4);
    // Below 1280 wide, the one-to-many button moves to row 1, column 0 of its layout.
    if (width() < 1280)
        ui->gridLayout_68->addWidget(ui->pushButton_one_to_many, 1, 0);
    connect(ui->scrollArea_goods->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SettingWidget::goodsScrolledSlot, Qt::UniqueConnection);
}

void SettingWidget::createGoodsLabel(int)
{
    goodsRefreshPending = false;   // this build lists them
    // The list's own windows go; the shop details dialog stays, with what
    // is typed there and not saved yet (the rebuild after a sync lists the
    // products again under it).
    const QPointer<StoresInformation> shopDetails = storesInformation;
    storesInformation = nullptr;
    // closeSubWindows sees a null shop dialog pointer, so the dialog survives it; the pointer is
    // then put back.
    closeSubWindows();
    storesInformation = shopDetails;
    ui->scrollArea_goods->verticalScrollBar()->setValue(0);
    ui->widget_tablew->clear();

    // The add tile is built with 0 and product tiles with 1, and the add tile is always at index 0
    // of the grid.
    add_goods_label_ = new GoodsLabel(ui->widget_tablew, 0);
    connect(add_goods_label_, &GoodsLabel::clicked, this, &SettingWidget::newGoodsLambda, Qt::DirectConnection);
    addGoodsTile(add_goods_label_);

    pending_goods_.clear();
    // Every matching product is loaded now; tiles are made from this list lazily.
    loadProducts(goods_where_, pending_goods_, goods_binds_);
    goods_total_num_ = pending_goods_.size();
    ui->widget_page->setTotalCount(goods_total_num_);
    goods_batch_ = 1;
    const int columns = qMax(1, ui->widget_tablew->columnCount());
    // The row count includes the add tile, since (n + columns) / columns equals ceil((n + 1) /
    // columns). Example: 7 products in 4 columns gives 2 rows for 8 tiles; 8 products gives 3
    // rows.
    goods_rows_ = (goods_total_num_ + columns) / columns;
    qDebug() << "goods_total_num_: " << goods_total_num_;

    fillGoodsView();

    // This is a first height estimate from the add tile. The timer remeasures after layout with 10
    // px added per row.
    if (QWidget *first = ui->widget_tablew->widgetAt(0))
        ui->scrollAreaWidgetContents->setFixedHeight(goods_rows_ * first->height() + 10);
    QTimer::singleShot(10, this, &SettingWidget::goodsListResizeLambda);
}

void SettingWidget::fillGoodsView()
{
    // A page that was never shown has no laid-out size yet: the first
    // batch comes whatever the sizes say, the rest as they ask.
    if (ui->widget_tablew->count() <= 1)
        appendGoodsTiles(10);
    // Batches are appended until the grid is taller than the visible area or nothing is pending,
    // so the loop always ends.
    while (!pending_goods_.isEmpty() && ui->widget_tablew->height() < ui->widget_bg->height())
        appendGoodsTiles(10);
}

void SettingWidget::goodsListResizeLambda()
{
    if (QWidget *first = ui->widget_tablew->widgetAt(0))
        ui->scrollAreaWidgetContents->setFixedHeight(goods_rows_ * (first->height() + 10));
}

void SettingWidget::appendGoodsTiles(int count)
{
    int made = 0;
    // A negative count takes every pending product. takeFirst keeps the store's order.
    while (!pending_goods_.isEmpty() && (count < 0 || made < count)) {
        auto *tile = new GoodsLabel(ui->widget_tablew, 1);
        tile->setData(pending_goods_.takeFirst());
        connect(tile, &GoodsLabel::clicked, this, &SettingWidget::editGoodsSlot);
        ui->widget_tablew->addWidget(tile, 0.9);
        ++made;
    }
}

void SettingWidget::addGoodsTile(QWidget *tile)
{
    ui->widget_tablew->addWidget(tile, 0.9);
    // When everything fits, the grid sits at the top-left. Otherwise the scroll bar is shown and
    // the grid narrows by the bar's width.
    if (ui->widget_bg->height() >= ui->widget_tablew->height()) {
        ui->widget_tablew->move(0, 0);
        return;
    }
    QScrollBar *bar = ui->scrollArea_goods->verticalScrollBar();
    bar->show();
    const int w = ui->frame_list->width() - bar->width();
    if (ui->widget_tablew->width() != w)
        ui->widget_tablew->resize(w, ui->widget_tablew->height());
}

void SettingWidget::goodsScrolledSlot(int value)
{
    // The row count is zero only before the first build, and this check avoids dividing by it.
    if (goods_rows_ == 0)
        return;
    // Stops when nothing is pending; a step of 0 (a scroll range smaller
    // than the row count) loads the rest at once instead of looping.
    while (!pending_goods_.isEmpty()) {
        // The step is recomputed each time because the scroll range grows as tiles are added.
        // Example: a maximum of 1200 over 12 rows gives a step of 100. From batch 1, a value of
        // 450 loads batches 2, 3 and 4 (thresholds 200, 300 and 400), then stops at 500.
        const int step = ui->scrollArea_goods->verticalScrollBar()->maximum() / goods_rows_;
        if (step <= 0) {
            appendGoodsTiles(-1);
            return;
        }
        if (value < step * (goods_batch_ + 1))
            return;
        ++goods_batch_;
        appendGoodsTiles(10);
    }
}

// ---- search ----

void SettingWidget::on_lineEdit_find_textChanged(const QString &)
{
    // Every keystroke rebuilds the grid.
    on_pushButton_all_clicked();
}

void SettingWidget::on_pushButton_all_clicked()
{
    const QString text = ui->lineEdit_find->text();
    if (text.isEmpty()) {
        goods_where_.clear();
        goods_binds_.clear();
    } else {
        // The same contains-pattern is bound once for each of the four columns.
        goods_where_ = QStringLiteral("bh like ? escape '\\' or plu like ? escape '\\' or mc like ? escape '\\' "
                                      "or zjf like ? escape '\\'");
        const QString pattern = SqLite::likeContains(text);
        goods_binds_ = {pattern, pattern, pattern, pattern};
    }
    createGoodsLabel(1);
    // Searching always lists under "all", so every category tile is deselected.
    for (ClassesLabel *label : qAsConst(classes_labels_))
        label->setSelected(false);
    ui->pushButton_all->setChecked(true);
}

void SettingWidget::productsArrivedSlot()
{
    // The pending flag is cleared by createGoodsLabel, so an arrival is remembered until a rebuild
    // or a hidden page consumes it.
    goodsRefreshPending = true;
    refreshArrivedProducts();
}

void SettingWidget::refreshArrivedProducts()
{
    // An open editor keeps what was typed (and its tile): the grid follows
    // once it is closed.
    if (!goodsRefreshPending || hasOpenEditor())
        return;
    if (!isVisible()) {
        goodsRefreshPending = false;   // the next showing lists every product
        return;
    }
    on_pushButton_all_clicked();
}

// ---- add, edit, delete, clear ----

void SettingWidget::newGoodsLambda()
{
    // Any open editor is closed first, and the import is paused while this one is open.
    closeSubWindows();
    pauseFetching(true);
    goodsEditor = new GoodsNew(this, nullptr);
    connect(goodsEditor, &GoodsNew::closeEventSig, this, &SettingWidget::closeSubWindows);
    connect(goodsEditor, &GoodsNew::enterEventSig, this, &SettingWidget::addGoodsSlot);
}

void SettingWidget::addGoodsSlot(GoodsLabelData &data)
{
    if (!insertProduct(data)) {
        // The editor stays open with what was typed.
        if (goodsEditor)
            goodsEditor->storeFailed();
        goodsToast(tr("保存失败"));
        return;
    }
    if (goodsEditor)
        goodsEditor->storeTook();
    // The filter is cleared so the new product shows in the full list.
    goods_where_.clear();
    goods_binds_.clear();
    createGoodsLabel(1);
    goodsToast(tr("成功"));
    pre_learn_new_goods(data.mc, data.bh);
}

void SettingWidget::editGoodsSlot()
{
    auto *tile = qobject_cast<GoodsLabel *>(sender());
    closeSubWindows();
    if (!tile)
        return;
    pauseFetching(true);
    goodsEditor = new GoodsNew(this, tile);
    connect(goodsEditor, &GoodsNew::closeEventSig, this, &SettingWidget::closeSubWindows);
    connect(goodsEditor, &GoodsNew::deleteEventSig, this, &SettingWidget::deleteGoodsSlot);
    connect(goodsEditor, &GoodsNew::updateEventSig, this, &SettingWidget::updateGoodsSlot);
}

void SettingWidget::updateGoodsSlot(QString code, GoodsLabelData &data)
{
    // Only what the clerk changed: the rest of the row stays as it is now.
    const bool stored = goodsEditor ? updateProductColumns(data, goodsEditor->changedColumns(), QStringLiteral("bh = ?"),
                                                           {code})
                                    : updateProduct(data, QStringLiteral("bh = ?"), {code});
    if (!stored) {
        // The editor stays open with what was typed; the tile keeps what is stored.
        if (goodsEditor)
            goodsEditor->storeFailed();
        goodsToast(tr("保存失败"));
        return;
    }
    if (goodsEditor)
        goodsEditor->storeTook();
    goodsToast(tr("成功"));
    // Pre-learns the product under the code it has now; a code given up is
    // gone from the catalogue, so the service forgets it.
    pre_learn_new_goods(data.mc, data.bh);
    // The absent-code filter is refreshed only when the code changed.
    if (data.bh != code) {
        if (HubInterface *h = HubInterface::instance())
            h->filterAbsentProductCode();
    }
}

void SettingWidget::deleteGoodsSlot(GoodsLabel *tile)
{
    if (!tile || !tile->data())
        return;
    const QString code = tile->data()->bh;
    SqLite *db = hubStore();
    // Only the tile's own product: its code compared as the text it is.
    const bool ok = db && db->execSqlValues({{QStringLiteral("delete from pr where bh = ?"), {code}}},
                                                SqLite::FirstChangesRow);
    // The grid is rebuilt whether or not the delete took, and the toast tells which.
    ui->widget_page->reloadPage();
    ui->widget_tablew->clear();
    createGoodsLabel(1);
    goodsToast(ok ? tr("成功") : tr("删除失败"));
}

void SettingWidget::on_pushButton_clear_clicked()
{
    auto *box = new YaloMessageBox(tr("确定清空商品数据吗?是否继续?"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &SettingWidget::clearGoodsLambda);
}

void SettingWidget::clearGoodsLambda()
{
    SqLite *db = hubStore();
    const bool ok = db && db->execSqlValues({{QStringLiteral("delete from pr"), {}}});
    // The grid is rebuilt with the current filter, even if the delete was refused.
    createGoodsLabel(1);
    if (!ok)
        goodsToast(tr("删除失败"));
}

// ---- tool buttons ----

void SettingWidget::on_pushButton_filter_clicked()
{
    // The filter window edits the filter_key row and is shown under the window cover.
    auto *filter = new FilterKey(this, QStringLiteral("k = 'filter_key'"));
    mask->coverFor(filter);
}

void SettingWidget::on_pushButton_show_clicked()
{
    auto *display = new ShowSetting(nullptr);
    connect(display, &ShowSetting::enterEventSig, this, &SettingWidget::showSettingDoneSlot);
}

void SettingWidget::showSettingDoneSlot()
{
    goodsToast(tr("成功"));
}

void SettingWidget::on_pushButton_default_price_clicked()
{
    new DefaultPriceChange(nullptr);
}

void SettingWidget::on_pushButton_one_to_many_clicked()
{
    // Each click builds a new window with its own connection to the sync listener.
    auto *groups = new OneToManyWidget(nullptr);
    if (!groups->isVisible())
        groups->show();
    // Groups arrive with a device's products; the page lists them again.
    HubInterface *hub = HubInterface::instance();
    if (SyncListener *listener = hub ? hub->deviceSync() : nullptr)
        connect(listener, &SyncListener::syncData, groups, &OneToManyWidget::catalogueArrived);
}

// ---- switches ----

void SettingWidget::on_pushButton_precise_search_clicked()
{
    // The third argument is true only for the two switches that initGoodsSetting turns on when
    // their value is empty.
    writeSwitch(QStringLiteral("isProductSearchAly"), ui->pushButton_precise_search, false);
}

void SettingWidget::on_pushButton_discount_clicked()
{
    writeSwitch(QStringLiteral("isdiscount"), ui->pushButton_discount, false);
}

void SettingWidget::on_pushButton_price_change_clicked()
{
    writeSwitch(QStringLiteral("ischange"), ui->pushButton_price_change, false);
}

void SettingWidget::on_pushButton_show_photo_clicked()
{
    writeSwitch(QStringLiteral("isimage"), ui->pushButton_show_photo, true);
}

void SettingWidget::on_pushButton_custom_photo_clicked()
{
    writeSwitch(QStringLiteral("isphoto"), ui->pushButton_custom_photo, false);
}

void SettingWidget::on_pushButton_price_0_clicked()
{
    // Turning zero-price change off also turns its tip off.
    if (!ui->pushButton_price_0->isChecked())
        ui->pushButton_price_0_tip->setChecked(false);
    // The pair is stored together or shown as stored.
    if (!writeSwitch(QStringLiteral("isZeroPriceTip"), ui->pushButton_price_0_tip, false)) {
        const QString stored = readSetting(QStringLiteral("system_set"), QStringLiteral("isZeroPriceChange"));
        ui->pushButton_price_0->setChecked(stored.isEmpty() || stored.toInt() != 0);
        return;
    }
    // This switch is written only after the tip value has been stored.
    writeSwitch(QStringLiteral("isZeroPriceChange"), ui->pushButton_price_0, true);
}

void SettingWidget::on_pushButton_price_0_tip_clicked()
{
    // The tip can be set only while zero-price change is on; otherwise it is unchecked again and
    // the toast explains why.
    if (ui->pushButton_price_0->isChecked()) {
        writeSwitch(QStringLiteral("isZeroPriceTip"), ui->pushButton_price_0_tip, false);
        return;
    }
    ui->pushButton_price_0_tip->setChecked(false);
    goodsToast(tr("请开启0元商品改价"));
}

// ---- category list ----

void SettingWidget::loadCategoryLabels()
{
    // Runs once, since a non-empty tile list means the categories are already shown. The empty
    // where clause loads every category.
    if (!classes_labels_.isEmpty())
        return;
    QList<CLDATA> categories;
    loadCategories(QString(), categories);
    for (const CLDATA &data : qAsConst(categories))
        createClassesLabel(data);
}

void SettingWidget::nextCategoryCell(int &row, int &column, int &perRow)
{
    // A cell is the "all" button's width plus the spacing, with negative spacing counted as 0.
    const int cell = ui->pushButton_all->width() + qMax(0, ui->gridLayout_62->horizontalSpacing());
    // A list narrower than one tile still holds one cell per row.
    perRow = qMax(1, cell > 0 ? ui->widget_goods_directory->width() / cell : 1);
    // The new tile is already in the list, so its index counts from 1 and cell 0 stays the "all"
    // button's. Example: cells 110 wide in a 560 list give 5 per row; the fourth category goes to
    // row 0, column 4, and the fifth to row 1, column 0.
    const int index = classes_labels_.size();
    row = index / perRow;
    column = index % perRow;
}

void SettingWidget::createClassesLabel(const CLDATA &data)
{
    auto *label = new ClassesLabel(data, ui->frame_1management);
    classes_labels_.append(label);
    int r = 0, c = 0, p = 1;
    nextCategoryCell(r, c, p);
    ui->gridLayout_62->addWidget(label, r, c);
    label->setGridPosition(r, c);
    label->setFixedSize(ui->pushButton_all->size());
    // The add button follows the new tile, in the next row's first cell when the tile ends a row.
    // On row 0 a stretching spacer after it keeps the tiles packed left.
    if (c + 1 == p) {
        ui->gridLayout_62->addWidget(ui->pushButton_add1, r + 1, 0);
    } else {
        ui->gridLayout_62->addWidget(ui->pushButton_add1, r, c + 1);
        if (r == 0) {
            ui->gridLayout_62->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, c + 2);
            ui->gridLayout_62->setColumnStretch(c, 0);
            ui->gridLayout_62->setColumnStretch(c + 2, 1);
        }
    }
    connect(label, &ClassesLabel::editEventSig, this, &SettingWidget::editCategorySlot);
    connect(label, &ClassesLabel::selectEventSig, this, &SettingWidget::selectCategoryLambda, Qt::DirectConnection);
}

void SettingWidget::on_pushButton_add1_clicked()
{
    closeSubWindows();
    categoryEditor = new ClassesNew(this, nullptr);
    connect(categoryEditor, &ClassesNew::closeEventSig, this, &SettingWidget::closeSubWindows);
    connect(categoryEditor, &ClassesNew::enterEventSig, this, &SettingWidget::addCategorySlot);
}

void SettingWidget::addCategorySlot(CLDATA &data)
{
    if (!insertCategory(data)) {
        // The editor stays open with what was typed.
        if (categoryEditor)
            categoryEditor->storeFailed();
        goodsToast(tr("保存失败"));
        return;
    }
    if (categoryEditor)
        categoryEditor->storeTook();
    createClassesLabel(data);
    goodsToast(tr("成功"));
}

void SettingWidget::editCategorySlot()
{
    auto *label = qobject_cast<ClassesLabel *>(sender());
    closeSubWindows();
    if (!label)
        return;
    categoryEditor = new ClassesNew(this, label);
    connect(categoryEditor, &ClassesNew::closeEventSig, this, &SettingWidget::closeSubWindows);
    connect(categoryEditor, &ClassesNew::deleteEventSig, this, &SettingWidget::deleteClassesLabel);
    connect(categoryEditor, &ClassesNew::updateEventSig, this, &SettingWidget::updateCategorySlot);
}

void SettingWidget::updateCategorySlot(QString &code, CLDATA &data)
{
    SqLite *db = hubStore();
    // A new code takes the category's products along, in the same transaction.
    QList<QPair<QString, QVariantList>> statements{
        {QStringLiteral("update lb set bh = ?, mc = ?, px = ?, bz = ? where bh = ?"),
         {data.bh, data.mc, QString::number(data.px), data.bz, code}}};
    if (data.bh != code)
        statements.append({QStringLiteral("update pr set lbbh = ? where lbbh = ?"), {data.bh, code}});
    const bool ok = db && db->execSqlValues(statements, SqLite::FirstChangesRow);
    // Refused, the editor stays open as typed and the tile as stored.
    if (categoryEditor)
        ok ? categoryEditor->storeTook() : categoryEditor->storeFailed();
    goodsToast(ok ? tr("成功") : tr("保存失败"));
}

void SettingWidget::selectCategoryLambda(QString &code)
{
    // Every category tile is deselected and "all" is unchecked.
    goods_where_ = QStringLiteral("lbbh = ?");
    goods_binds_ = {code};
    createGoodsLabel(1);
    for (ClassesLabel *label : qAsConst(classes_labels_))
        label->setSelected(false);
    ui->pushButton_all->setChecked(false);
}

void SettingWidget::deleteClassesLabel(ClassesLabel *label)
{
    SqLite *db = hubStore();
    if (!label || !db)
        return;
    const QString code = label->data().bh;
    // A count that could not be read (-1) is no "none".
    const int related =
        db->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("lbbh = ?"), {code});
    if (related > 0) {
        qDebug() << "has Related goods";
        goodsToast(tr("已关联商品，无法删除"), false);
        return;
    }
    // A negative count is treated as a read failure, and nothing is deleted.
    if (related < 0) {
        goodsToast(tr("删除失败"));
        return;
    }
    const int i = classes_labels_.indexOf(label);
    if (i < 0)
        return;
    // Only while it still has no product: one may have arrived since the count.
    if (!db->execSqlValues({{QStringLiteral("delete from lb where bh = ? and not exists "
                                            "(select 1 from pr where lbbh = ?)"),
                             {code, code}}},
                           SqLite::FirstChangesRow)) {
        const bool hasProducts = db->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"),
                                                   QStringLiteral("lbbh = ?"), {code})
                                 > 0;
        if (hasProducts)
            goodsToast(tr("已关联商品，无法删除"), false);
        else
            goodsToast(tr("删除失败"));
        return;
    }
    // gridPosition holds the row in y and the column in x. The add button takes the last tile's
    // cell, then each later tile moves into the cell before it. The loop walks backwards so each
    // cell is read before its tile moves. Example: deleting B from A, B, C, D sends the add button
    // to D's cell, D to C's, and C to B's.
    const QPoint last = classes_labels_.last()->gridPosition();
    ui->gridLayout_62->addWidget(ui->pushButton_add1, last.y(), last.x());
    for (int k = classes_labels_.size() - 2; k >= i; --k) {
        const QPoint cell = classes_labels_.at(k)->gridPosition();
        ClassesLabel *moved = classes_labels_.at(k + 1);
        ui->gridLayout_62->addWidget(moved, cell.y(), cell.x());
        moved->setGridPosition(cell.y(), cell.x());
    }
    classes_labels_.removeAt(i);
    label->close();
    fitCategoryRow();
    on_pushButton_all_clicked();
    goodsToast(tr("成功"));
}

void SettingWidget::fitCategoryRow()
{
    if (classes_labels_.isEmpty())
        return;
    QWidget *all = ui->pushButton_all;
    QWidget *add = ui->pushButton_add1;
    // The gap is measured between the "all" button and the first tile.
    const int gap = classes_labels_.first()->x() - all->x() - all->width();
    const int overflow = add->x() + add->width() + gap - ui->frame_1management->width();
    // Nothing is resized while the add button is wider than 69 and nothing spills past the frame.
    if (add->width() > 69 && overflow <= 0)
        return;
    // The "all" button, every tile and the add button share the overflow. Example: 5 tiles and an
    // overflow of 70 give n = 7, so each narrows by 10. A negative overflow widens them.
    const int n = classes_labels_.size() + 2;
    const int w = all->width() - overflow / n;
    all->resize(w, all->height());
    const int step = w + gap;
    for (int k = 0; k < classes_labels_.size(); ++k)
        classes_labels_.at(k)->setGeometry(all->x() + (k + 1) * step, all->y(), w, all->height());
    add->setGeometry(all->x() + (classes_labels_.size() + 1) * step, all->y(), w, all->height());
}
