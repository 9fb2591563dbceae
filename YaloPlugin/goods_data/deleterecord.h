#pragma once

#include <QString>
#include <QWidget>

#include "serviceanswer.h"

namespace Ui {
class DeleteRecord;
}

// A candidate tile's secondary action: delete the product's latest or all AI
// learning records in the recognition service (success is told only when the
// service answers so), or edit the product. Tells its
// creator once, on closing, whether the product row was changed (its code) or
// not (an empty text); after an edit, the code the product has now.
class DeleteRecord : public QWidget
{
    Q_OBJECT
public:
    DeleteRecord(const QString &bh, const QString &name, QWidget *parent = nullptr);
    ~DeleteRecord() override;

signals:
    void deleteRecordClosed(QString bh = "");

private slots:
    void on_pushButton_close_clicked();
    void on_pushButton_del_nearest_clicked();
    void on_pushButton_del_all_clicked();
    void on_pushButton_edit_clicked();

private:
    void deleteRecords(int count);
    void deleteAnswered(const ServiceAnswer &answer);
    void setWaiting(bool waiting);
    void finish(const QString &bh);
    QWidget *toastParent() const;

    Ui::DeleteRecord *ui;
    QString code;
    bool hasParent;
    bool finished = false;
};
