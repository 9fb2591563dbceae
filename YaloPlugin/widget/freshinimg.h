#pragma once

#include "candidatetile.h"

namespace Ui {
class FreshInImg;
}

class QGraphicsPixmapItem;
class QGraphicsScene;

// A candidate tile with the product's picture above its name.
class FreshInImg : public CandidateTile
{
    Q_OBJECT
public:
    FreshInImg(int nameFontSize, int priceFontSize, int numberFontSize, QWidget *parent = nullptr);
    ~FreshInImg() override;

    // Fills the tile: right after construction, and again whenever the tile
    // is reused for another product. The name is broken for the width the
    // tile had at its first fill.
    void setData(const FLDATA &record);

protected:
    bool event(QEvent *e) override;

private:
    // Shows the centre of the picture, enlarged by a third of the view's
    // height, in the picture view. The scaled pictures are cached by file,
    // its modification time and the view's size.
    void showPicture();

    Ui::FreshInImg *ui;
    QGraphicsScene *scene = nullptr;       // owned; replaced when the picture changes
    QGraphicsPixmapItem *item = nullptr;   // the picture, owned by the scene
    QString shownKey;                      // the cache key of the picture shown
    int nameWidth = -1;                // set at the first fill
};
