#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "fetchingdata.h"

namespace Ui {
class FetchLabel;
}

class DbInfoNet;

// The tile of one data-source preset on the data-source page and on the
// setup guide's data-source step: the preset's name on one checkable button,
// checked when the preset is the selected data source. A touch opens the
// connection dialog on the preset's record, which the page's tile and the
// guide's tile of one preset share, and passes the dialog's signals on. The
// page makes and updates tiles; a tile never reads or writes the settings
// itself.
class FetchLabel : public QWidget
{
    Q_OBJECT
public:
    FetchLabel(FetchingData data, QWidget *parent);
    // A second tile of the same preset, on the same record.
    FetchLabel(std::shared_ptr<FetchingData> shared, QWidget *parent);
    ~FetchLabel() override;

    std::shared_ptr<FetchingData> record() const { return data; }
    // The connection dialog opened by the last touch while it is open.
    DbInfoNet *openDialog() const { return dialog.data(); }
    // The preset's defaults, as a restore asked for by this tile's dialog
    // brought them: that dialog, when still open, shows them.
    void restoreDefaults(const FetchingData &defaults);

signals:
    void doneSig();
    void resetTemplete(QString bh);
    void closeSig();
    void clickedSig();

public slots:
    void on_pushButton_name_clicked();
    QString getDataBh();
    // New values of the preset; an open dialog keeps what is being typed.
    void setData(FetchingData &data);
    void setSelected(bool isSelected);
    void doneSlot();
    void resetTempleteSlot(QString bh);
    void closeSlot();

private:
    Ui::FetchLabel *ui;
    std::shared_ptr<FetchingData> data;   // the dialog edits this very record
    QPointer<DbInfoNet> dialog;           // the open connection dialog; null when none
    QPointer<DbInfoNet> restoring;        // the dialog that asked for its defaults
    QWidget *owner;                       // parent of every connection dialog
};
