#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include "pricegroup.h"

namespace Ui {
class AddPriceGroup;
}

// Creates a price group, or edits or deletes one, over the price groups page.
class AddPriceGroup : public QWidget
{
    Q_OBJECT
public:
    explicit AddPriceGroup(QWidget *parent);
    AddPriceGroup(const PriceGroup &price_group, QWidget *parent);
    ~AddPriceGroup() override;

    // Whether the input may be saved; otherwise `message` says why.
    bool checkInput(QString &message);
    void loadUnits(const QString &method);
    void loadLabelTemplates();

signals:
    void signal_cancel();
    void signal_add();
    void signal_update(PriceGroup &price_group);
    void signal_delete(QString &name);   // the name the group had when the dialog opened

private slots:
    void on_pushButton_close_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_save_clicked();
    void on_comboBox_type_currentIndexChanged(const QString &arg1);
    void on_pushButton_delete_clicked();

private:
    void build(QWidget *parent);
    void toast(const QString &text);
    // The group the form stands for now (the edited group's id).
    PriceGroup formGroup() const;
    void showType(const QString &type);
    void showUnit(const QString &unit);
    void showLabel(int labelId);
    // Shows what changed underneath and asks whether the form's values win.
    void askOverConflicts(const QStringList &fields, const PriceGroup &typed, const PriceGroup &now);

    Ui::AddPriceGroup *ui;
    QList<int> labelIds;   // parallel to the entries of comboBox_label
    PriceGroup group;      // the edited group as read when the dialog opened
    PriceGroup shown;      // what the form stood for then
    QHash<QString, QString> seenUnderneath;   // field -> stored value the clerk was asked about
    bool editing = false;
};
