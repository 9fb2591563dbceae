#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One product record received from a POS download; the signals spell it SCDATA.
struct ScaleData
{
    QString id;          // item code as the POS knows it
    QString name;
    QString reserved1;
    QString mnemonic;    // pinyin short code (Toledo only)
    QString plu;         // hot-key number on the scale
    QString reserved2;
    QString pricing;     // "称重", "计件" or empty
    qint32 ddl = -1;     // shelf life in days, -1 when none given
    QString specific;    // extra product code (RongTa only)
    QString unitprice;   // currency units as decimal text
    qint32 reserved3 = 1;
    qint32 reserved4 = 10;
    QString expand1;
    QString expand2;
    QString expand3;
};

typedef ScaleData SCDATA;

Q_DECLARE_METATYPE(ScaleData)
Q_DECLARE_METATYPE(QList<ScaleData>)
