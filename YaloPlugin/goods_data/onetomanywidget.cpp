#include "onetomanywidget.h"
#include "ui_onetomanywidget.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>
#include <QSpacerItem>
#include <QTimer>

#include "addpricegroup.h"
#include "cusflowlayout.h"
#include "fullpage.h"
#include "pricegroups.h"
#include "productitem.h"
#include "productlist.h"
#include "reminderlabel.h"
#include "selectproduct.h"
#include "windowcover.h"
#include "yalomessagebox.h"

namespace {
const QString grouped = QStringLiteral("groupId is not NULL");
}

OneToManyWidget::OneToManyWidget(QWidget *parent)
    : ProductTilePages(parent), ui(new Ui::OneToManyWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    if (!QGuiApplication::screens().isEmpty()) {
        // On screens narrower than 1280 pixels the back button moves to a second row.
        if (QGuiApplication::screens().first()->availableGeometry().width() > 1279) {
            ui->widget_tool_2->hide();
        } else {
            ui->pushButton_back->hide();
            ui->horizontalSpacer->changeSize(0, 0);
            ui->widget_tool_2->show();
        }
    }
    showAsFullPage(this);
    mask = createPageMask(this);

    groupRow = new CusFlowLayout(ui->widget_group_list, 10, 10, 10);
    ui->pushButton_edit_group->hide();
    ui->pushButton_remove_group->hide();
    ui->pushButton_add_batch->hide();
    ui->widget_product_list->setColumnCount(6);

    connect(ui->scroll_product->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &OneToManyWidget::scrollValueChanged);
    QScroller::grabGesture(ui->scroll_product->viewport(), QScroller::LeftMouseButtonGesture);

    loadGroups();
    reloadProducts(grouped);
}

OneToManyWidget::~OneToManyWidget()
{
    delete ui;
}

void OneToManyWidget::toast(const QString &text)
{
    new ReminderLabel(text, this, false, 1500, 0);
}

void OneToManyWidget::confirm(const QString &content, const std::function<void()> &onOk)
{
    auto *box = new YaloMessageBox(content, 3, 0, tr("提示"));
    mask->coverFor(box);
    holdRefresh(box);
    connect(box, &YaloMessageBox::enterSig, this, onOk);
}

void OneToManyWidget::holdRefresh(QWidget *dialog)
{
    openDialogs << dialog;
    connect(dialog, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, &OneToManyWidget::refreshArrivedGroups);
    });
}

void OneToManyWidget::catalogueArrived()
{
    groupsRefreshPending = true;
    refreshArrivedGroups();
}

void OneToManyWidget::refreshArrivedGroups()
{
    openDialogs.removeAll(QPointer<QWidget>());
    if (!groupsRefreshPending || !openDialogs.isEmpty())
        return;
    groupsRefreshPending = false;
    loadGroups();
}

void OneToManyWidget::loadGroups()
{
    groupList.clear();
    groupRow->clear();
    groupNames.clear();
    delete buttonGroup;
    buttonGroup = new QButtonGroup(this);
    connect(buttonGroup, &QButtonGroup::idClicked, this, &OneToManyWidget::groupButtonClicked);

    auto addButton = [this](const QString &text, int id) {
        auto *button = new QPushButton(text, ui->widget_group_list);
        button->setCheckable(true);
        groupRow->addWidget(button);
        buttonGroup->addButton(button, id);
        return button;
    };
    QPushButton *all = addButton(tr("全部价格组"), 0);
    groupList = loadPriceGroups();
    for (int i = 0; i < groupList.size(); ++i) {
        groupNames.insert(groupList.at(i).id, groupList.at(i).name);
        addButton(groupList.at(i).name, i + 1);
    }
    auto *add = new QPushButton(ui->widget_group_list);
    add->setObjectName(QStringLiteral("pushButton_add_group"));
    add->setIcon(QIcon(QStringLiteral(":/image/setting/add2.png")));
    add->setIconSize(QSize(50, 50));
    groupRow->addWidget(add);
    connect(add, &QPushButton::clicked, this, &OneToManyWidget::pushButton_add_group_clicked);
    all->click();
}

int OneToManyWidget::chosenId() const
{
    return buttonGroup ? qMax(0, buttonGroup->checkedId()) : 0;
}

PriceGroup OneToManyWidget::chosenGroup() const
{
    return groupList.value(chosenId() - 1);
}

int OneToManyWidget::firstProductTile() const
{
    return chosenId() != 0 ? 1 : 0;
}

void OneToManyWidget::groupButtonClicked(int id)
{
    ui->pushButton_edit_group->setVisible(id != 0);
    ui->pushButton_remove_group->setVisible(id != 0);
    ui->pushButton_add_batch->setVisible(id != 0);
    if (!ui->lineEdit_search->text().isEmpty()) {
        on_pushButton_search_clicked();
        return;
    }
    if (id != 0)
        reloadProducts(QStringLiteral("groupId = ?"), {groupList.value(id - 1).id});
    else
        reloadProducts(grouped);
}

void OneToManyWidget::reloadProducts(const QString &where, const QVariantList &binds)
{
    selected.clear();
    pending.clear();
    ui->widget_product_list->clear();
    ui->scroll_product->verticalScrollBar()->setValue(0);
    ui->scroll_product_widget->setFixedHeight(0);

    pending = loadGroupProducts(where, binds);
    const int n = pending.size();
    const int columns = ui->widget_product_list->columnCount();
    if (chosenId() != 0) {
        rowCount = (n + columns) / columns;   // room for the add tile
        auto *add = new ProductItem(ui->widget_product_list);
        ui->widget_product_list->addWidget(add, 0.9);
        connect(add, &ProductItem::signal_add, this, &OneToManyWidget::on_pushButton_add_batch_clicked);
    } else {
        rowCount = (n + columns - 1) / columns;
    }
    stepCount = 1;
    showMoreProducts(20);

    if (QWidget *first = ui->widget_product_list->widgetAt(0)) {
        ui->scroll_product_widget->setFixedHeight((first->height() + 10) * rowCount);
        // Once more when the tiles have their final size.
        QTimer::singleShot(10, this, [this] {
            if (QWidget *tile = ui->widget_product_list->widgetAt(0))
                ui->scroll_product_widget->setFixedHeight((tile->height() + 10) * rowCount);
        });
    }
}

void OneToManyWidget::addProductTile(const GoodsLabelData &product, bool ticked)
{
    if (!groupNames.contains(product.groupId))
        groupNames.insert(product.groupId, QString());
    auto *tile = new ProductItem(product, groupNames.value(product.groupId), ui->widget_product_list);
    ui->widget_product_list->addWidget(tile, 0.9);
    tile->showProduct();
    if (ticked)
        tile->setChecked(true);
    connect(tile, &ProductItem::signal_clicked, this, &OneToManyWidget::productTicked);
}

QScrollBar *OneToManyWidget::productScrollBar() const
{
    return ui->scroll_product->verticalScrollBar();
}

void OneToManyWidget::on_pushButton_search_clicked()
{
    const int id = chosenId();
    QVariantList binds;
    const QString match = productSearchCondition(ui->lineEdit_search->text(), binds);
    QString where = match.isEmpty() ? QString() : match + QStringLiteral(" and ");
    if (id != 0) {
        where += QStringLiteral("groupId = ?");
        binds << groupList.value(id - 1).id;
    } else {
        where += grouped;
    }
    reloadProducts(where, binds);
}

void OneToManyWidget::pushButton_add_group_clicked()
{
    auto *dialog = new AddPriceGroup(this);
    mask->coverFor(dialog);
    holdRefresh(dialog);
    connect(dialog, &AddPriceGroup::signal_add, this, &OneToManyWidget::groupAdded);
}

void OneToManyWidget::on_pushButton_edit_group_clicked()
{
    auto *dialog = new AddPriceGroup(chosenGroup(), this);
    mask->coverFor(dialog);
    holdRefresh(dialog);
    connect(dialog, &AddPriceGroup::signal_update, this, &OneToManyWidget::groupUpdated);
    connect(dialog, &AddPriceGroup::signal_delete, this, &OneToManyWidget::groupDeleted);
}

void OneToManyWidget::groupAdded()
{
    toast(tr("成功添加价格组"));
    loadGroups();
}

void OneToManyWidget::groupUpdated(PriceGroup &price_group)
{
    toast(tr("成功更新价格组：“%1”").arg(price_group.name));
    loadGroups();
}

void OneToManyWidget::groupDeleted(QString &name)
{
    toast(tr("成功删除价格组：“%1”").arg(name));
    loadGroups();
}

void OneToManyWidget::on_pushButton_remove_group_clicked()
{
    const PriceGroup group = chosenGroup();
    confirm(tr("确认删除价格组“%1”？").arg(group.name), [this, group] {
        // Only the group shown: not another that a sync gave its id.
        if (!deletePriceGroup(group)) {
            PriceGroup now;
            if (currentPriceGroup(group, now)) {
                toast(tr("删除失败"));
            } else {
                toast(tr("价格组已被同步更改，未删除"));
                loadGroups();
            }
            return;
        }
        QString name = group.name;
        groupDeleted(name);
    });
}

void OneToManyWidget::on_pushButton_clear_group_clicked()
{
    confirm(tr("确认清空价格组？"), [this] {
        const bool cleared = clearPriceGroups();
        if (!cleared)
            toast(tr("清空失败"));
        loadGroups();
        reloadProducts(grouped);
    });
}

void OneToManyWidget::on_pushButton_add_batch_clicked()
{
    const PriceGroup group = chosenGroup();
    auto *picker = new SelectProduct(group, nullptr);
    holdRefresh(picker);
    connect(picker, &SelectProduct::signal_add, this, [this, group, picker] {
        if (picker->groupGone()) {
            toast(tr("价格组已被同步更改，未添加商品"));
            groupsRefreshPending = true;   // once the picker is gone
            return;
        }
        reloadProducts(QStringLiteral("groupId = ?"), {group.id});
        const int skipped = picker->notAdded().size();
        toast(skipped == 0 ? tr("商品添加成功") : tr("%1个商品未添加：已删除或已属于其他价格组").arg(skipped));
    });
}

void OneToManyWidget::on_pushButton_remove_selected_clicked()
{
    confirm(tr("确认移除选中商品？"), [this] {
        // Only from the group shown, while it is that group.
        const PriceGroup group = chosenGroup();
        const bool removed = removeProductsFromGroup(group, selected);
        PriceGroup now;
        if (!removed && group.id != 0 && !currentPriceGroup(group, now)) {
            toast(tr("价格组已被同步更改，未移除商品"));
            loadGroups();
            return;
        }
        on_pushButton_search_clicked();
        if (!removed)
            toast(tr("移除失败"));
    });
}

void OneToManyWidget::on_pushButton_select_all_clicked()
{
    selected.clear();
    for (int i = firstProductTile(); i < ui->widget_product_list->count(); ++i) {
        if (auto *tile = qobject_cast<ProductItem *>(ui->widget_product_list->widgetAt(i))) {
            selected.append(tile->data().bh);
            tile->setChecked(true);
        }
    }
    for (const GoodsLabelData &product : pending)
        selected.append(product.bh);
}

void OneToManyWidget::on_pushButton_clear_clicked()
{
    selected.clear();
    for (int i = firstProductTile(); i < ui->widget_product_list->count(); ++i) {
        if (auto *tile = qobject_cast<ProductItem *>(ui->widget_product_list->widgetAt(i)))
            tile->setChecked(false);
    }
}

void OneToManyWidget::on_pushButton_back_clicked()
{
    close();
}

void OneToManyWidget::on_pushButton_back_2_clicked()
{
    close();
}
