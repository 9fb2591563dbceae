#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "goodslabeldata.h"

// Completes product rows that come from outside before they reach `pr`: an
// empty mnemonic gets the name's pinyin initials, an empty picture the
// picture the clerk kept for the product (productpicture.h, by name or code)
// or else the picture whose base name is the name (less the active filter
// keywords), an empty unit the unit of the weighing settings' rule.
//
// `rows` are the values of each product, to be bound (never spliced into a
// statement), in the order of `columns` or, with useIndexMap, at the positions
// of `indexMap` (keys "mc", "zjf", "tp", "jzfs", "dw" and optionally "bh"; -1
// for a missing column). A field counts as empty when its text is. No "mc":
// empty result.
QList<QVariantList> buildProductRows(const QString &columns, const QList<QVariantList> &rows, bool useIndexMap,
                                     const QHash<QString, int> &indexMap);

// The bound-value form: each row holds one value per name of `columns`. A
// mnemonic, picture or unit that is null or empty is filled in place as
// above; a picture stays empty when none is found.
void completeProductRows(const QStringList &columns, QList<QVariantList> &rows);

// Writes products received from a scale transfer and lists those `pr` did
// not hold yet. A product already there keeps the columns the transfer does
// not carry (picture, barcode, multiple, category, remark, sort order,
// creation date, listed state, label paragraph, price group) and those the
// record leaves empty; a new product is inserted whole. A product whose price
// is no number (isStorablePrice) is left out: neither written nor new.
// Returns whether `pr` took all the others (all or none are written).
bool saveProductList(const QList<GoodsLabelData> &products, QStringList &newCodes, QStringList &newNames);

// Removes from `products` those whose price is no number, as saveProductList
// leaves them out; returns how many it removed.
int dropUnpricedProducts(QList<GoodsLabelData> &products);

QString storedUnitName(const QString &shown);
QString displayUnitName(const QString &unit);
