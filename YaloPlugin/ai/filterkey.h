#pragma once

#include <QWidget>

namespace Ui {
class FilterKey;
}

class FilterItem;
class QListWidgetItem;

// Edits one keyword row of the settings table (`filter_key` or
// `nolearn_key`): one row per keyword with its on/off switch. Every change
// goes to the row at once, by whole keys. A child of its opener; deletes
// itself when closed.
class FilterKey : public QWidget
{
    Q_OBJECT
public:
    FilterKey(QWidget *parent, const QString &condition);
    ~FilterKey() override;

    void addItem(const QString &key, bool enabled);
    void addKeySlot(QString text);
    void delKeySlot(QString key);
    void chgKeySlot(QString key, QString text);
    void enableKeySlot(QString key, QString flag);

    int rowCount() const;
    FilterItem *row(int index) const;

signals:
    void closeEventSig();

private slots:
    void on_pushButton_exit_clicked();
    void on_pushButton_add_clicked();
    void on_listWidget_keys_itemClicked(QListWidgetItem *item);

private:
    // A keyword must be usable as a key of the settings text.
    bool isStorableKey(const QString &text) const;
    // The row refused a change: the list shows what it still has.
    void notStored();

    Ui::FilterKey *ui;
    const QString condition;
};
