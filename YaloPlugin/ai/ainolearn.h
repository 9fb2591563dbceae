#pragma once

#include <QStringList>
#include <QWidget>

namespace Ui {
class AiNoLearn;
}

class WindowCover;

// The products kept out of learning and recognition: one chip per product,
// picked in the product picker; "返回" stores the codes in the settings row
// `filter_sku` ("a;b;c"). Shows itself and deletes itself when closed.
class AiNoLearn : public QWidget
{
    Q_OBJECT
public:
    explicit AiNoLearn(QWidget *parent = nullptr);
    ~AiNoLearn() override;

    QStringList codeList() const { return codes; }
    // Picks of the open product picker land here.
    void addPicked(const QString &name, const QString &sku);

public slots:
    void on_pushButton_goods_clicked();
    void on_pushButton_keyword_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_back_clicked();
    void removeLabel();

private:
    void addChip(const QString &text, const QString &code);
    void fitScrollContent();

    Ui::AiNoLearn *ui;
    QStringList codes;      // code i belongs to the chip at index i of the grid
    QStringList loadedCodes;   // the codes as the row held them when the window opened
    WindowCover *mask = nullptr;   // over the list while the picker is open
};
