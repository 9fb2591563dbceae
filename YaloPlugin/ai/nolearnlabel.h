#pragma once

#include <QWidget>

struct FLDATA;

namespace Ui {
class NoLearnLabel;
}

// A chip for lists of chosen products: the product's text and a delete
// button. The chip does not remove itself: its owner does on `closed`.
class NoLearnLabel : public QWidget
{
    Q_OBJECT
public:
    explicit NoLearnLabel(const QString &text, QWidget *parent = nullptr);
    ~NoLearnLabel() override;

    QString text() const;

    // The text of a catalogue product's chip: its name, its price per unit
    // (the unit in the interface language) and its code, one per line.
    static QString productText(const FLDATA &product);
    // The text of the chip of a stored `code`: its product's text from
    // `products`, or "商品库中无此商品" and the code when the catalogue has
    // no such product (the code stays on the list until someone removes it).
    static QString codeText(const QList<FLDATA> &products, const QString &code);

signals:
    void closed();

public slots:
    void on_pushButton_del_clicked();

private:
    Ui::NoLearnLabel *ui;
};
