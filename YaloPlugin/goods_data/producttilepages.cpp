/*
 * Tiles are made only as needed from the front of `pending`, each ticked when its code is already
 * in `selected`; a scroll asks stepsForScroll how many more pages of twenty to make, and stepCount
 * counts the pages made.
 */
#include "producttilepages.h"

#include <QScrollBar>

#include "productlist.h"

void ProductTilePages::showMoreProducts(int count)
{
    int made = 0;
    while (!pending.isEmpty() && (count < 0 || made < count)) {
        const GoodsLabelData product = pending.takeFirst();
        addProductTile(product, selected.contains(product.bh));
        ++made;
    }
}

void ProductTilePages::scrollValueChanged(int value)
{
    const int steps = stepsForScroll(value, productScrollBar()->maximum(), rowCount, stepCount, pending.size(), 20);
    for (int i = 0; i < steps; ++i) {
        ++stepCount;
        showMoreProducts(20);
    }
}

void ProductTilePages::productTicked(bool checked, const QString &sku)
{
    if (checked)
        selected.append(sku);
    else
        selected.removeOne(sku);
}
