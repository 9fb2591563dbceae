#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "labelprint.h"

class SqLite;

// The front end's process-wide hub. For now it only hands out the per-form
// style sheets of the built-in table; the long-lived objects join it later.
class ManagerWidget : public QObject
{
    Q_OBJECT
public:
    static ManagerWidget *instance();

    void initStyleSheet();
    QString getStyleSheet(QString name);

    // The local store; owned by the hub for the whole run.
    SqLite *getSqLite() const { return sqLite; }
    void setSqLite(SqLite *store) { sqLite = store; }

    // The barcode pattern of the text handed to the POS, from the current
    // setting or converted from the keys older versions stored.
    void initBarcodeFormat();
    QString legacyBarcodeFormat();

    // The label templates the clerk applied (type 0 single items, type 2
    // priced items), read at start; the hand-off object prints with them.
    void loadApplyLabel();
    QList<LabelPrint> readAppliedLabels();
    LabelPrint appliedLabelType0() const { return labelTemplateType0; }
    LabelPrint appliedLabelType2() const { return labelTemplateType2; }

    // Unit names: stored (Chinese) word <-> text shown in the current language.
    void initUnitMap();
    QString unitToDisplay(const QString &unit) const;
    QString unitToSource(const QString &shown) const;

private:
    ManagerWidget();

    SqLite *sqLite = nullptr;
    LabelPrint labelTemplateType0;
    LabelPrint labelTemplateType2;
    QHash<QString, QString> unitDisplayMap;   // stored word -> shown text
    QHash<QString, QString> unitSourceMap;    // shown text -> stored word

    // Settings window sheets, from the "SettingWidget" object of the table.
    QString settingCommonSheet;
    QString settingSystemSheet;
    QString settingWeightSheet;
    QString settingGoodsSheet;
    QString settingFetchingSheet;
    QString settingAiSheet;
    QString settingGuideSheet;
    // Sheets of the other forms, by their top-level key.
    QString messageBoxSheet;
    QString goodsNewSheet;
    QString freshInImgSheet;
    QString freshNoImgSheet;
    QString nineKeySheet;
    QString deleteRecordSheet;
    QString showPicturesSheet;
    QString settingMenuSheet;
    QString mainWidgetSheet;
    QString softKeySheet;
    QString fastLearnSheet;
    QString commonditySheet;
    QString selectCommonditySheet;
    QString priceChangeSheet;
};
