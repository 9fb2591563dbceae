#pragma once

#include <QMetaType>
#include <QString>

// One row of `priceGroup`: many products sharing one price, unit, pricing
// method and label. A value-initialised record is "no group".
struct PriceGroup
{
    int id = 0;
    QString name;
    double price = 0;
    QString unit;
    QString type;        // "计件" or "称重" as shown when saved
    int label_id = 0;    // -1: the default template
    QString label_name;
    QString code;
};

Q_DECLARE_METATYPE(PriceGroup)
