#pragma once

#include <QWidget>

#include "goodslabeldata.h"

namespace Ui {
class GoodsLabel;
}

// A tile of the product page's grid: page 0 the "new product" tile, page 1
// one product's picture, name, price and code. Owns a copy of its record,
// which the product editor reads and writes back after an edit.
class GoodsLabel : public QWidget
{
    Q_OBJECT
public:
    explicit GoodsLabel(QWidget *parent = nullptr, int page = 1);
    ~GoodsLabel() override;

    GoodsLabelData *data();
    void setData(const GoodsLabelData &data);

signals:
    void clicked();

protected:
    bool event(QEvent *e) override;

private:
    Ui::GoodsLabel *ui;
    GoodsLabelData *goodsData;
};
