#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include "goodslabeldata.h"
#include "pricegroup.h"
#include "producttilepages.h"

namespace Ui {
class SelectProduct;
}

// The window in which products without a group are picked and added to one
// price group. Rows are made twenty at a time while the list scrolls.
class SelectProduct : public ProductTilePages
{
    Q_OBJECT
public:
    SelectProduct(const PriceGroup &price_group, QWidget *parent = nullptr);
    ~SelectProduct() override;

    void reloadProducts(const QString &where, const QVariantList &binds = {});
    // While signal_add is handled: the chosen codes that were not added
    // (gone, or put into a group meanwhile), and whether none was because
    // the group is no longer the one opened.
    QStringList notAdded() const { return skipped; }
    bool groupGone() const { return gone; }

signals:
    void signal_add();

private slots:
    void on_pushButton_back_clicked();
    void on_pushButton_select_all_clicked();
    void on_pushButton_search_clicked();
    void on_pushButton_add_clicked();
    void on_pushButton_clear_clicked();

protected:
    void addProductTile(const GoodsLabelData &product, bool ticked) override;
    QScrollBar *productScrollBar() const override;

private:
    Ui::SelectProduct *ui;
    PriceGroup group;
    QStringList skipped;
    bool gone = false;
};
