#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

namespace Ui {
class DefaultPriceChange;
}

class NoLearnLabel;

// Edits the settings row `default_price_change_sku`: the products whose
// price the panel changes by default. The row is written only on back.
class DefaultPriceChange : public QWidget
{
    Q_OBJECT
public:
    explicit DefaultPriceChange(QWidget *parent = nullptr);
    ~DefaultPriceChange() override;

    QStringList codes() const;
    // One product picked in the product chooser; a listed code is ignored.
    void addChosenProduct(const QString &name, const QString &imagePath, const QString &sku);

private slots:
    void on_pushButton_goods_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_back_clicked();

private:
    NoLearnLabel *addChip(const QString &text, const QString &code);
    void fitScrollContent();

    Ui::DefaultPriceChange *ui;
    QVector<QString> chosenCodes;   // index i belongs to the chip at index i
    QStringList loadedCodes;        // the codes as the row held them when the window opened
};
