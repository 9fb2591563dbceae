#pragma once

#include <QWidget>

#include "goodslabeldata.h"

namespace Ui {
class SelectProductItem;
}

// One row of the product picker: picture, name, code, price and a tick.
class SelectProductItem : public QWidget
{
    Q_OBJECT
public:
    SelectProductItem(const GoodsLabelData &data, QWidget *parent);
    ~SelectProductItem() override;

    void setChecked(bool checked);   // a change emits signal_checked
    bool isChecked() const;
    GoodsLabelData data() const;

signals:
    void signal_checked(bool checked, QString sku);

private slots:
    void on_checkBox_stateChanged(int arg1);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::SelectProductItem *ui;
    GoodsLabelData product;
};
