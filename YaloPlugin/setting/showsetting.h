#pragma once

#include <QStringList>
#include <QWidget>

namespace Ui {
class ShowSetting;
}

// The display settings dialog: tile columns, tile font sizes and the order of
// search results, kept in the settings row `show_setting`. Frameless,
// application-modal and deleted when closed; it shows itself.
class ShowSetting : public QWidget
{
    Q_OBJECT
public:
    explicit ShowSetting(QWidget *parent = nullptr);
    ~ShowSetting() override;

signals:
    void enterEventSig();   // the values were saved and the dialog closed

public slots:
    void on_pushButton_cancel_clicked();
    void on_pushButton_enter_clicked();
    void on_pushButton_clicked();

private:
    Ui::ShowSetting *ui;
    QStringList shown;   // col, name, price, nu and sort as the dialog opened with them
};
