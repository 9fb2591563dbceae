/*
 * Defines the sale-type texts written to records, the scale-type display names in Chinese and
 * English, and the process-wide default unit, which starts at kilograms.
 */
#include "scaleconstants.h"

const QString kPricingWeighed = QStringLiteral("称重");
const QString kPricingCounted = QStringLiteral("计件");

const QStringList kScaleTypeNamesZh = {
    QStringLiteral("顶尖LS/LH/LP系列"),
    QStringLiteral("大华新版TM系列"),
    QStringLiteral("寺冈SM110"),
    QStringLiteral("托利多BCOM_T2"),
    QStringLiteral("容大"),
};

const QStringList kScaleTypeNamesEn = {
    QStringLiteral("DJ LS/LH/LP"),
    QStringLiteral("DH new TM"),
    QStringLiteral("SG SM110"),
    QStringLiteral("TLD BCOM_T2"),
    QStringLiteral("RD"),
};

Unit defaultUnit = Unit::Kilogram;
