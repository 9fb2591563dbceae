#pragma once

#include <QWidget>

#include "goodslabeldata.h"

namespace Ui {
class ClickGoods;
}

class QFontMetrics;

// The card of the picked product: picture, name, price per unit and code.
class ClickGoods : public QWidget
{
    Q_OBJECT
public:
    ClickGoods(int nameFontSize, int priceFontSize, int codeFontSize, QWidget *parent = nullptr);
    ~ClickGoods() override;

    // showPicture: the product's picture and one full name line; otherwise the
    // default picture and two.
    void setGoods(const FLDATA &data, bool showPicture);

    // The name broken into lines at blanks and elided to the card's width.
    static QString wrapName(const QString &name, const QFontMetrics &metrics, bool showPicture);
    static constexpr int nameWidth = 188;   // pixels

private:
    Ui::ClickGoods *ui;
    FLDATA goods;
    int nameFontSize;
    int priceFontSize;
    int codeFontSize;
};
