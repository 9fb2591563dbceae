#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "goodslabeldata.h"

class SqLite;

// Reads and writes of the product table `pr` and the category table `lb`.
// Field values are bound as query parameters, never pasted into the SQL, so
// any name or code (a quote, a column name such as "bz") is stored as is.
// Conditions are the caller's; values from outside go into `binds`.

// The column list of product writes, in the order of productInsertValues.
extern const QString g_productColumns;   // "bh,plu,mc,zjf,tp,tm,bs,dw,bq,bzq,lsj,lbbh,bz,jzfs,cjrq,px,zt,paragraphId"

// Whether `lsj` can be stored: a number, as the column holds it.
bool isStorablePrice(const QString &lsj);   // a finite number
// Whether `price` is one a product or a price group may sell at: storable,
// and not below zero. The product editor and the group editor both ask this.
bool isSellingPrice(const QString &price);

// The values of a product in the order of `columns` (set to g_productColumns).
// `lsj` must be a number: otherwise the list is empty and nothing is written.
QVariantList productInsertValues(const GoodsLabelData &data, QString &columns);

bool insertProduct(const GoodsLabelData &data);
// Updates the product rows that `where` selects; `whereBinds` fill the
// condition's own placeholders. Leaves `groupId` untouched. False when the
// statement failed (or `lsj` is no number): nothing was written.
bool updateProduct(const GoodsLabelData &data, const QString &where, const QVariantList &whereBinds = {});
// The same for the listed columns only (names of g_productColumns; "plu"
// writes `tm` too): the others keep what the row holds now. With no column
// it writes nothing and answers whether a row matches.
bool updateProductColumns(const GoodsLabelData &data, const QStringList &columns, const QString &where,
                          const QVariantList &whereBinds = {});
// One field of a product as the text the row holds, by its column name in
// g_productColumns ("zt" "0" or "1"); two texts of one column compare equal
// when they mean the same (a price as a number).
QString productFieldText(const GoodsLabelData &data, const QString &column);
bool sameProductField(const QString &column, const QString &a, const QString &b);

QVariantList categoryInsertValues(const CLDATA &data, QString &columns);
bool insertCategory(const CLDATA &data);

void loadProducts(const QString &where, QList<GoodsLabelData> &products, const QVariantList &binds = {});
void loadCategories(const QString &where, QList<CLDATA> &categories, const QVariantList &binds = {});
QList<FLDATA> loadCandidates(const QString &where, const QVariantList &binds = {});
// The candidate record of the product `code`, found as every place finds a
// product (SqLite::productCodeCondition); false when there is none.
bool loadCandidate(const QString &code, FLDATA &record);
// What a pick of the product `code` is charged as the store holds it now,
// as a tile offers it: a product of a price group that exists is charged
// the group's price per the group's unit, the product's own otherwise;
// `unitPrice` is one piece's when the row counts several. `offer` (the
// touched tile's record) takes the stored group and unit, `ratio` the
// unit's price units per kilogram. False when the product is not sold now
// (see productSaleRefusal): nothing is changed and `refusal` tells why.
bool storedUnitPrice(const QString &code, FLDATA &offer, double &unitPrice, double &ratio, QString &refusal);
// Why the product `code` is not sold as the store holds it now: deleted, or
// delisted, since its tile or its pick was shown (an import, a sync, the
// product editor). Empty when it may be sold. The clerk's text.
QString productSaleRefusal(const QString &code);
// A ";"-separated list of codes as stored now (`stored`), changed as the
// list went from `loaded` to `now` in a window: the codes removed there are
// removed (one occurrence each), those added there are appended unless the
// list holds them already. Codes stored meanwhile by another writer stay.
QString mergeCodeList(const QString &stored, const QStringList &loaded, const QStringList &now);
// The catalogue's products named by a ";"-separated list of codes, in the
// list's order; a code without a product is left out.
QList<FLDATA> productsOfCodes(const QString &codes);

