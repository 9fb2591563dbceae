#include "freshnoimg.h"
#include "ui_freshnoimg.h"

FreshNoImg::FreshNoImg(int nameFontSize, int priceFontSize, int numberFontSize, QWidget *parent)
    : CandidateTile(QStringLiteral("FreshNoImg"), nameFontSize, priceFontSize, numberFontSize, parent),
      ui(new Ui::FreshNoImg)
{
    ui->setupUi(this);
    finishSetup({ui->widget_background, ui->verticalLayout_2, ui->gridLayout, ui->label_amount, ui->label_name,
                 ui->label_id, ui->label_price});
}

FreshNoImg::~FreshNoImg()
{
    delete ui;
}

void FreshNoImg::setData(const FLDATA &record, bool twoLineName)
{
    fill(record, nameWidth, twoLineName ? 1 : 2);
}

bool FreshNoImg::event(QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        adjustLayout();
        placeOverlays();
    }
    return CandidateTile::event(e);
}
