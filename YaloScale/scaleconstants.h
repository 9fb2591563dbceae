#pragma once

#include <QString>
#include <QStringList>

#include "yaloscale_global.h"

// Weighing unit the Aclas prices are converted to.
enum class Unit : qint32 {
    Kilogram = 0,
    Jin = 1        // 500 g
};

// Sale-type texts written to ScaleData::pricing.
YALOSCALE_EXPORT extern const QString kPricingWeighed;
YALOSCALE_EXPORT extern const QString kPricingCounted;

// Supported scale types for the host's selection box, in the same order.
YALOSCALE_EXPORT extern const QStringList kScaleTypeNamesZh;
YALOSCALE_EXPORT extern const QStringList kScaleTypeNamesEn;

// Process-wide; set through YaloScale::setDefaultUnit from the emulator's thread.
YALOSCALE_EXPORT extern Unit defaultUnit;
