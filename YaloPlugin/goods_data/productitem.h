#pragma once

#include <QWidget>

#include "goodslabeldata.h"

namespace Ui {
class ProductItem;
}

class QLabel;

// A tile of the price groups page: the add tile, or one product of a group
// with a badge showing the group's name, selected by a left click.
class ProductItem : public QWidget
{
    Q_OBJECT
public:
    explicit ProductItem(QWidget *parent);
    ProductItem(const GoodsLabelData &data, const QString &groupName, QWidget *parent);
    ~ProductItem() override;

    void showProduct();
    void setChecked(bool checked);   // no signal
    bool isChecked() const { return checked; }
    GoodsLabelData data() const;

signals:
    void signal_add();
    void signal_clicked(bool checked, QString sku);

private slots:
    void on_pushButton_add_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void applyLook();
    void placeBadge();
    void fitName();

    Ui::ProductItem *ui;
    GoodsLabelData product;
    QString groupName;
    QLabel *badge = nullptr;
    int pressedButton = 0;   // 1 left, 2 right
    bool checked = false;
};
