#pragma once

#include <QMetaType>
#include <QString>

#include "pricegroup.h"

// The picked product on its way to the POS or the label printer.
struct PriceInfo
{
    QString code;              // `bh` of the product
    double price = 0;          // unit price per price unit
    double discount = 1.0;     // factor in (0, 1]
    int count = 1;             // pieces
    bool isPiece = false;      // counted, not weighed
    double ratio = 1;          // price units per kilogram
    bool isBaned = false;      // delisted
    bool isFixedTotal = false; // the clerk typed the total
    double weight = 0;         // net kilograms, set by getInputStr
    QString amountText;
    QString quantityText;      // set by getInputStr
    QString totalText;         // set by getInputStr
    QString weightText;        // the scale's text at the pick
    QString unit;
    QString fixedTotalText;    // typed total, already rounded
    QString name;
    QString plu;
    int groupId = -1;
    PriceGroup group;
};

Q_DECLARE_METATYPE(PriceInfo)
