#pragma once

#include <QWidget>

namespace Ui {
class ChangePrice;
}

// The pop-up in which the clerk types a new price or a discount for the
// pick. It checks the value and hands it on; the creator applies it.
class ChangePrice : public QWidget
{
    Q_OBJECT
public:
    // flags: bit 0 (1) price changes allowed, bit 4 (16) a discount allowed.
    ChangePrice(int flags, QWidget *parent = nullptr);
    ~ChangePrice() override;

    void initStyle();
    int mode() const { return currentMode; }

    // The message for a typed value in a mode, or an empty text when it is accepted.
    static QString checkValue(const QString &text, int mode);

signals:
    void enterEventSig(QString &str, int flag);   // flag: 0 permanent, 1 temporary, 2 discount

private slots:
    void on_pushButton_clicked();
    void on_pushButton_temp_clicked();
    void on_pushButton_perm_clicked();
    void on_pushButton_discount_clicked();

private:
    void selectMode(int mode);
    void valueEntered(QString &text);
    bool permanentForbidden() const;

    Ui::ChangePrice *ui;
    int currentMode = 1;
};
