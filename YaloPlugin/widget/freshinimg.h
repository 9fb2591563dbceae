#pragma once

#include "candidatetile.h"

namespace Ui {
class FreshInImg;
}

class QGraphicsScene;

// A candidate tile with the product's picture above its name.
class FreshInImg : public CandidateTile
{
    Q_OBJECT
public:
    FreshInImg(int nameFontSize, int priceFontSize, int numberFontSize, QWidget *parent = nullptr);
    ~FreshInImg() override;

    // Fills the tile; called once, right after construction.
    void setData(const FLDATA &record);

protected:
    bool event(QEvent *e) override;

private:
    // Shows the centre of the picture, enlarged by a third of the view's
    // height, in the picture view.
    void showPicture();

    Ui::FreshInImg *ui;
    QGraphicsScene *scene = nullptr;   // owned; replaced at every refresh
};
