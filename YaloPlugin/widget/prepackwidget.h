#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "goodslabeldata.h"
#include "pricegroup.h"
#include "priceinfo.h"
#include "serialdata.h"

namespace Ui {
class PrePackWidget;
}

class NineKey;

// The pre-pack window of the scale front end: labels many packs of one
// product in a row, by weight or at a typed price, by hand or by itself on
// the third stable reading, with an optional fixed-weight check. A frameless
// child of the scale window that deletes itself when closed.
class PrePackWidget : public QWidget
{
    Q_OBJECT
public:
    PrePackWidget(const QString &code, QWidget *parent);
    ~PrePackWidget() override;

    // The pick is priced by the piece: labels carry count pieces.
    void setPieceCount(int count);
    // The clerk changed the unit price of the pick: labels keep this price.
    void setPrice(double price);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The window closes, however it is closed.
    void closeSig();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButton_close_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_weight_print_clicked();
    void on_pushButton_price_print_clicked();
    void deleteSonWindow();
    void on_pushButton_is_weight_clicked(bool checked);
    void on_pushButton_print_clicked();
    void on_lineEdit_weight_textChanged(const QString &arg1);
    void on_lineEdit_diff_textChanged(const QString &arg1);
    void on_pushButton_is_stable_clicked(bool checked);

private:
    // False when the product (or its price group) has no row: the window
    // then closes.
    bool loadPriceGroup();
    // The product row (and its price group) as stored now, for the next
    // label; false (told) when it is gone.
    bool rereadProduct();
    void serialDataSlot(const SerialData &data);
    void computeLimits();
    void toast(const QString &text);
    // Closes the window at once, before the scale window has seen it.
    void closeForMissingRow(const QString &text);

    Ui::PrePackWidget *ui;
    QPointer<NineKey> sonWindow;   // the keypad of an amount field; deletes itself when closed
    PriceInfo priceInfo;
    GoodsLabelData product;
    bool stableReached = false;
    bool readingStable = false;    // the reading shown was stable
    bool awaitingGoods = true;
    double standardWeight = 0;     // kilograms
    double upperLimit = 0;
    double lowerLimit = 0;
    bool printed = false;          // a label was asked for at the present weight
    int labelsPrinted = 0;         // labels that the printer took
    bool byPiece = false;
    int pieceCount = 0;
    double printWindowHigh = 0;
    double printWindowLow = 0;
    bool priceGiven = false;
    PriceGroup group;
    double capacityKg = 15;        // the scale's configured capacity: above it a pack is overweight
};
