#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "goodslabeldata.h"

class QScrollBar;

// What the price groups' two product lists share (the group's product picker
// and the one-to-many page): tiles made twenty at a time while the list
// scrolls, and the codes ticked, kept across pages.
class ProductTilePages : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Makes the tiles of up to `count` waiting products (all when negative).
    void showMoreProducts(int count);
    // Makes the pages that a scroll to `value` calls for.
    void scrollValueChanged(int value);

    QStringList selection() const { return selected; }
    int pendingCount() const { return pending.size(); }

protected:
    // Makes one product's tile in the list, ticked when its code is selected.
    virtual void addProductTile(const GoodsLabelData &product, bool ticked) = 0;
    // The list's vertical scroll bar.
    virtual QScrollBar *productScrollBar() const = 0;
    // A tile was ticked or unticked.
    void productTicked(bool checked, const QString &sku);

    QList<GoodsLabelData> pending;   // products without a tile yet, in query order
    int rowCount = 0;
    int stepCount = 0;
    QStringList selected;            // ticked codes, in the order ticked
};
