#include "fetchlabel.h"
#include "ui_fetchlabel.h"

#include "dbinfonet.h"

FetchLabel::FetchLabel(FetchingData data, QWidget *parent)
    : FetchLabel(std::make_shared<FetchingData>(std::move(data)), parent)
{
}

FetchLabel::FetchLabel(std::shared_ptr<FetchingData> shared, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FetchLabel)
    , data(std::move(shared))
    , owner(parent)
{
    ui->setupUi(this);
    ui->pushButton_name->setText(data->mc);
}

FetchLabel::~FetchLabel()
{
    delete ui;
}

void FetchLabel::on_pushButton_name_clicked()
{
    // A touch opens the dialog; only setSelected changes the selection.
    ui->pushButton_name->setChecked(!ui->pushButton_name->isChecked());
    dialog = new DbInfoNet(data.get(), owner);
    connect(dialog, &DbInfoNet::doneSig, this, &FetchLabel::doneSlot);
    connect(dialog, &DbInfoNet::resetTemplete, this, &FetchLabel::resetTempleteSlot);
    connect(dialog, &DbInfoNet::closeSig, this, &FetchLabel::closeSlot);
    emit clickedSig();
}

QString FetchLabel::getDataBh()
{
    return data->rid;
}

void FetchLabel::setData(FetchingData &record)
{
    *data = record;
    ui->pushButton_name->setText(data->mc);
}

void FetchLabel::restoreDefaults(const FetchingData &defaults)
{
    *data = defaults;
    ui->pushButton_name->setText(data->mc);
    if (restoring && restoring == dialog)
        dialog->resetData(*data);
    restoring = nullptr;
}

void FetchLabel::setSelected(bool isSelected)
{
    ui->pushButton_name->setChecked(isSelected);
}

void FetchLabel::doneSlot()
{
    emit doneSig();
}

void FetchLabel::resetTempleteSlot(QString bh)
{
    restoring = qobject_cast<DbInfoNet *>(sender());
    emit resetTemplete(bh);
}

void FetchLabel::closeSlot()
{
    dialog = nullptr;
    emit closeSig();
}
