#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "goodslabeldata.h"

// Completes product rows that come from outside before they reach `pr`: an
// empty mnemonic gets the name's pinyin initials, an empty picture the
// picture whose base name is the name (less the active filter keywords), an
// empty unit the unit of the weighing settings' rule.
//
// `rows` are SQL value texts ("\"x\",3,…", text values in double quotes),
// positions from `columns` or, with useIndexMap, from `indexMap` (keys "mc",
// "zjf", "tp", "jzfs", "dw"; -1 for a missing column). No "mc": empty result.
QStringList buildProductRows(const QString &columns, const QStringList &rows, bool useIndexMap,
                             const QHash<QString, int> &indexMap);

// Writes products received from a scale transfer and lists those `pr` did
// not hold yet. A product already there keeps its price group and the
// columns the transfer does not carry.
void saveProductList(const QList<GoodsLabelData> &products, QStringList &newCodes, QStringList &newNames);

QString storedUnitName(const QString &shown);
QString displayUnitName(const QString &unit);
