#pragma once

#include <QStringList>
#include <QWidget>

namespace Ui {
class AddParagraph;
}

// The paragraph editor: adds a record of eight texts to table `paragraph`,
// or changes or deletes one. Frameless, application-modal; shows itself and
// deletes itself when closed.
class AddParagraph : public QWidget
{
    Q_OBJECT
public:
    explicit AddParagraph(QWidget *parent = nullptr);
    ~AddParagraph() override;

    // Edit mode for record `id`; only with exactly eight texts.
    void setEditData(int id, const QStringList &parts);

signals:
    void closeSig();    // left without a change
    void reloadSig();   // the table was written

private slots:
    void on_pushButton_save_clicked();
    void on_pushButton_close_clicked();
    void on_pushButton_delete_clicked();
    void on_pushButton_exit_clicked();

private:
    void saveConfirmed();
    void deleteConfirmed();
    QStringList parts() const;

    Ui::AddParagraph *ui;
    bool isEdit = false;
    int id = 0;
};
