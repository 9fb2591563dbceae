#pragma once

#include <QWidget>

namespace Ui {
class FilterEdit;
}

// The small modal window that adds, renames or deletes one keyword. It only
// reports the decision through a signal and closes; the list applies it.
class FilterEdit : public QWidget
{
    Q_OBJECT
public:
    explicit FilterEdit(QWidget *parent = nullptr);
    ~FilterEdit() override;

    // 0 delete confirmation, 1 edit, 2 add; other indexes change nothing.
    void setCurrentPage(int index);
    int currentPage() const;
    void setKey(const QString &key);

signals:
    void addEventSig(QString text);
    void delEventSig(QString key);
    void chgEventSig(QString key, QString text);

private slots:
    void on_pushButton_enter_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_del_clicked();
    void on_pushButton_exit_clicked();
    void on_pushButton_add_clicked();
    void on_pushButton_back_clicked();
    void on_pushButton_exits_clicked();

private:
    Ui::FilterEdit *ui;
    QString key;
};
