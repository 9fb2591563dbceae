#pragma once

#include "candidatetile.h"

namespace Ui {
class FreshNoImg;
}

// A candidate tile without a picture: the name has the room.
class FreshNoImg : public CandidateTile
{
    Q_OBJECT
public:
    FreshNoImg(int nameFontSize, int priceFontSize, int numberFontSize, QWidget *parent = nullptr);
    ~FreshNoImg() override;

    // Fills the tile; called once, right after construction. twoLineName
    // true: one full name line and the rest; false: two and the rest.
    void setData(const FLDATA &record, bool twoLineName);

    static constexpr int nameWidth = 232;   // pixels the name lines are broken for

protected:
    bool event(QEvent *e) override;

private:
    Ui::FreshNoImg *ui;
};
