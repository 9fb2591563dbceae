#pragma once

#include <QPointer>
#include <QWidget>

#include "fetchingdata.h"

namespace Ui {
class FetchLabel;
}

class DbInfoNet;

// The tile of one data-source preset on the data-source page and on the
// setup guide's data-source step: the preset's name on one checkable button,
// checked when the preset is the selected data source. A touch opens the
// connection dialog on the tile's own copy of the preset and passes the
// dialog's signals on. The page makes and updates tiles; a tile never reads
// or writes the settings itself.
class FetchLabel : public QWidget
{
    Q_OBJECT
public:
    FetchLabel(FetchingData data, QWidget *parent);
    ~FetchLabel() override;

signals:
    void doneSig();
    void resetTemplete(QString bh);
    void closeSig();
    void clickedSig();

public slots:
    void on_pushButton_name_clicked();
    QString getDataBh();
    void setData(FetchingData &data);
    void setSelected(bool isSelected);
    void doneSlot();
    void resetTempleteSlot(QString bh);
    void closeSlot();

private:
    Ui::FetchLabel *ui;
    FetchingData data;            // the dialog edits this very record
    QPointer<DbInfoNet> dialog;   // the open connection dialog; null when none
    QWidget *owner;               // parent of every connection dialog
};
