/*
 * Lists the products outside every group as two-column tiles and adds the ticked ones to the
 * window's price group. Each load or search clears the ticks and tiles, sizes the scroll area for
 * all rows at once and makes tiles twenty at a time; scrolling makes the rest. Ticks reach
 * `selected` through each tile's signal_checked, and select all also counts products still waiting
 * without a tile.
 */
#include "selectproduct.h"
#include "ui_selectproduct.h"

#include <QScrollBar>
#include <QScroller>
#include <QTimer>

#include "fullpage.h"
#include "pricegroups.h"
#include "productlist.h"
#include "reminderlabel.h"
#include "selectproductitem.h"
#include "yalomessagebox.h"

namespace {
// Condition passed to loadGroupProducts, alone or after a search's condition, so only products
// outside every group are listed.
const QString withoutGroup = QStringLiteral("groupId is NULL");
}

SelectProduct::SelectProduct(const PriceGroup &price_group, QWidget *parent)
    : ProductTilePages(parent), ui(new Ui::SelectProduct), group(price_group)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    showAsFullPage(this);
    ui->label_title->setText(tr("新增商品（%1）").arg(group.name));
    ui->widget_product_list->setColumnCount(2);
    ui->widget_product_list->setHorizontalSpacing(0);
    ui->widget_product_list->setVerticalSpacing(0);
    reloadProducts(withoutGroup);
    QScroller::grabGesture(ui->scroll_product->viewport(), QScroller::LeftMouseButtonGesture);
    connect(ui->scroll_product->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SelectProduct::scrollValueChanged);
}

SelectProduct::~SelectProduct()
{
    delete ui;
}

void SelectProduct::reloadProducts(const QString &where, const QVariantList &binds)
{
    selected.clear();
    pending.clear();
    ui->widget_product_list->clear();
    ui->scroll_product->verticalScrollBar()->setValue(0);
    ui->scroll_product_widget->setFixedHeight(0);

    pending = loadGroupProducts(where, binds);
    if (pending.isEmpty()) {
        rowCount = 0;
        return;
    }
    const int columns = ui->widget_product_list->columnCount();
    stepCount = 1;
    // Rows rounded up: 45 products in 2 columns give (2 + 45 - 1) / 2 = 23 rows.
    rowCount = (columns + pending.size() - 1) / columns;
    showMoreProducts(20);
    // Keeps making pages until the tiles are taller than the viewport, so the list can scroll and
    // scrolling can ask for more.
    while (ui->widget_product_list->height() < ui->scroll_product->height() && !pending.isEmpty())
        showMoreProducts(20);

    if (QWidget *first = ui->widget_product_list->widgetAt(0)) {
        // The inner widget takes the height of all rows now, not only of those with tiles, so the
        // scroll bar spans the whole list; the first tile's height is read again 10 ms later.
        ui->scroll_product_widget->setFixedHeight(first->height() * rowCount);
        QTimer::singleShot(10, this, [this] {
            if (QWidget *tile = ui->widget_product_list->widgetAt(0))
                ui->scroll_product_widget->setFixedHeight(tile->height() * rowCount);
        });
    }
}

void SelectProduct::addProductTile(const GoodsLabelData &product, bool ticked)
{
    auto *item = new SelectProductItem(product, ui->widget_product_list);
    ui->widget_product_list->addWidget(item, 0.15);
    if (ticked)
        item->setChecked(true);
    connect(item, &SelectProductItem::signal_checked, this, &SelectProduct::productTicked);
}

QScrollBar *SelectProduct::productScrollBar() const
{
    return ui->scroll_product->verticalScrollBar();
}

void SelectProduct::on_pushButton_back_clicked()
{
    close();
}

void SelectProduct::on_pushButton_search_clicked()
{
    QVariantList binds;
    const QString match = productSearchCondition(ui->lineEdit_search->text(), binds);
    // The search's condition and its bound values come from productSearchCondition; an empty
    // condition lists all products without a group.
    reloadProducts(match.isEmpty() ? withoutGroup : match + QStringLiteral(" and ") + withoutGroup, binds);
}

void SelectProduct::on_pushButton_select_all_clicked()
{
    selected.clear();
    for (int i = 0; i < ui->widget_product_list->count(); ++i) {
        auto *item = qobject_cast<SelectProductItem *>(ui->widget_product_list->widgetAt(i));
        if (!item)
            continue;
        // Ticking emits signal_checked, which adds the code once.
        if (item->isChecked())
            selected.append(item->data().bh);
        else
            item->setChecked(true);
    }
    // Products without a tile count as chosen too; their tiles come out ticked, since
    // showMoreProducts checks `selected`.
    for (const GoodsLabelData &product : pending)
        selected.append(product.bh);
}

void SelectProduct::on_pushButton_clear_clicked()
{
    selected.clear();
    for (int i = 0; i < ui->widget_product_list->count(); ++i) {
        if (auto *item = qobject_cast<SelectProductItem *>(ui->widget_product_list->widgetAt(i)))
            item->setChecked(false);
    }
    // Unticking emits signal_checked, which removes codes through productTicked; clearing again
    // leaves the list empty whatever those signals did.
    selected.clear();
}

void SelectProduct::on_pushButton_add_clicked()
{
    if (selected.isEmpty()) {
        new ReminderLabel(tr("请选择商品"), this, false, 1500, 0);
        return;
    }
    auto *box = new YaloMessageBox(tr("确认添加？"), 3, 0, tr("提示"));
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        // Each product only while it still exists without a group, and only
        // into the group chosen: the page says what was not added.
        skipped = addProductsToGroup(group, selected, gone);
        // Every chosen code was skipped while the group still exists, so nothing went in and the
        // list is loaded again under the current search. Otherwise the handlers of signal_add read
        // notAdded and groupGone.
        if (skipped.size() == selected.size() && !gone) {
            new ReminderLabel(tr("添加失败"), this, false, 1500, 0);
            on_pushButton_search_clicked();
            return;
        }
        emit signal_add();
        close();
    });
}
