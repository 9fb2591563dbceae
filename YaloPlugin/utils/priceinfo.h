#pragma once

#include <QMetaType>
#include <QString>

#include "goodslabeldata.h"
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

    // A fresh pick of the candidate `data` (product `code`) at `unitPrice`,
    // `ratio` price units per kilogram: one piece, no discount, weighed until
    // its pricing says otherwise.
    static PriceInfo fromCandidate(const QString &code, const FLDATA &data, double unitPrice, double ratio,
                                   bool isBaned)
    {
        PriceInfo pick;
        pick.code = code;
        pick.price = unitPrice;
        pick.ratio = ratio;
        pick.isBaned = isBaned;
        pick.amountText = data.amountText;
        pick.unit = data.unit;
        pick.name = data.name;
        pick.plu = data.plu;
        pick.groupId = data.groupId;
        if (pick.groupId != -1)
            pick.group = data.group;
        return pick;
    }
};

Q_DECLARE_METATYPE(PriceInfo)
