#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "goodslabeldata.h"
#include "pricegroup.h"

namespace Ui {
class SelectProduct;
}

// The window in which products without a group are picked and added to one
// price group. Rows are made twenty at a time while the list scrolls.
class SelectProduct : public QWidget
{
    Q_OBJECT
public:
    SelectProduct(const PriceGroup &price_group, QWidget *parent = nullptr);
    ~SelectProduct() override;

    void reloadProducts(const QString &where, const QVariantList &binds = {});
    void showMoreProducts(int count);
    void scrollValueChanged(int value);

    QStringList selection() const { return selected; }
    int pendingCount() const { return pending.size(); }

signals:
    void signal_add();

private slots:
    void on_pushButton_back_clicked();
    void on_pushButton_select_all_clicked();
    void on_pushButton_search_clicked();
    void on_pushButton_add_clicked();
    void on_pushButton_clear_clicked();

private:
    void itemChecked(bool checked, const QString &sku);

    Ui::SelectProduct *ui;
    PriceGroup group;
    QList<GoodsLabelData> pending;   // products without a row yet, in query order
    int rowCount = 0;
    int stepCount = 0;
    QStringList selected;            // ticked codes
};
