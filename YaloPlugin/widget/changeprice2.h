#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "priceinfo.h"

namespace Ui {
class ChangePrice2;
}

// The keypad dialog of the scale front end that changes the current pick
// before its label is printed: a temporary or permanent unit price, the
// total, a discount or a piece count. A frameless child of the scale window
// that deletes itself when closed; it reports by enterSig or closeSig.
class ChangePrice2 : public QWidget
{
    Q_OBJECT
public:
    // Change types.
    enum Type { TemporaryPrice = 0, PermanentPrice = 1, TotalPrice = 2, Discount = 3, PieceCount = 4 };

    ChangePrice2(int type, PriceInfo info, QWidget *parent);
    ~ChangePrice2() override;

    // The pick has a zero price and the clerk chose to change it; the flag
    // goes back with enterSig.
    void setIsZero();
    // Called by a receiver of enterSig that cannot take the entry yet (the
    // weight is still moving): the dialog stays open with it for another
    // 确定 instead of closing.
    void holdEntry();
    // What keeps the pick from going out now (the weight still moving),
    // asked at 确定 before a permanent price is stored: with a reason the
    // dialog tells it and keeps the entry for another 确定, and the product
    // keeps its price.
    void setPermanentPriceCheck(std::function<QString()> check);

signals:
    void enterSig(PriceInfo info, bool isPiece, bool isZero);
    void closeSig();

private slots:
    void on_pushButton_close_clicked();
    void on_pushButton_enter_clicked();
    void on_pushButton_exit_clicked();
    void keyboard_pushButton_clicked();
    void on_pushButton_not_need_point_clicked(bool checked);

private:
    // The entry as the line edit shows it in the current mode.
    QString shownText(const QString &typed) const;
    void showEntry();
    void toast(const QString &text);
    bool storePermanentPrice(double price);

    Ui::ChangePrice2 *ui;
    int type;
    PriceInfo info;
    QString entry;          // the keys typed so far, never longer than the line edit shows
    bool isZero = false;
    bool entryHeld = false;   // set by holdEntry while enterSig is delivered
    std::function<QString()> permanentPriceCheck;
};
