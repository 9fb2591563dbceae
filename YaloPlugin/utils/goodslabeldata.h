#pragma once

#include <QMetaType>
#include <QString>

#include "pricegroup.h"

// One row of the product table `pr`, passed by value between the editor,
// the tiles, the price groups, label printing and the scale transfer.
class GoodsLabelData
{
public:
    GoodsLabelData() = default;
    GoodsLabelData(const GoodsLabelData &) = default;
    GoodsLabelData &operator=(const GoodsLabelData &) = default;
    virtual ~GoodsLabelData() = default;

    QString bh;            // product code, key of `pr`
    QString mc;            // name
    QString lbbh;          // category code
    QString zjf;           // mnemonic: pinyin initials of the name
    QString plu;           // also stored in `tm`
    QString bz;            // remark
    QString jzfs;          // "计件" or "称重"
    int bzq = -1;          // shelf life, days
    QString bq;            // specific label text
    QString lsj;           // retail unit price, a decimal number text
    int bs = 1;            // the number of units the price is for
    int px = 10;           // sort order
    QString dw;            // unit, stored name
    QString tp;            // picture path
    QString cjrq;          // creation date text
    bool isBaned = false;  // delisted (`zt` "0")
    int paragraphId = -1;  // -1: NULL
    int groupId = -1;      // -1: NULL; only the price group screens write it
};

using GLDATA = GoodsLabelData;

// One row of the category table `lb`.
struct CLDATA
{
    QString bh;
    QString mc;
    int px = 0;
    QString bz;
};

// A recognition candidate as a tile shows it and a pick hands it on.
struct FLDATA
{
    QString image;       // file path or the built-in default picture
    QString name;
    QString priceText;   // `lsj` as stored
    QString unit;        // stored unit name
    QString code;
    QString amountText = QStringLiteral("0.0");
    QString plu;
    double price = 0;
    int count = 0;
    bool isPiece = false;
    bool isBaned = false;
    int groupId = -1;
    PriceGroup group;
};

Q_DECLARE_METATYPE(GoodsLabelData)
Q_DECLARE_METATYPE(CLDATA)
Q_DECLARE_METATYPE(FLDATA)
