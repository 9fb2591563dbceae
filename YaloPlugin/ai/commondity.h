#pragma once

#include <QWidget>

#include "goodslabeldata.h"

class QLabel;
class QVBoxLayout;

// One product tile of the product picker: name, code and price line. A
// release of any mouse button reports the product and selects the tile.
class Commondity : public QWidget
{
    Q_OBJECT
public:
    explicit Commondity(const FLDATA &data, QWidget *parent = nullptr);

    void setSelected(bool selected);
    // The green look of the side panel.
    void initStyle();
    bool isSelected() const;

signals:
    void clicked(QString name, QString img_path, QString sku_id);

protected:
    bool event(QEvent *e) override;

private:
    QVBoxLayout *verticalLayout;
    QWidget *widget;
    QLabel *label_name;
    QLabel *label_id;
    QLabel *label_amount;
    QString imagePath;
    QString productCode;
    QString selectedStyle;
};
