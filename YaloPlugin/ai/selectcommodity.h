#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include "goodslabeldata.h"

namespace Ui {
class SelectCommodity;
}

// The product picker: the catalogue as a grid of tiles, narrowed by a search
// box, 21 tiles more each time the list is scrolled to its end. Reports the
// touched product; reads the catalogue only. Shows itself, application-modal,
// and deletes itself when closed.
class SelectCommodity : public QWidget
{
    Q_OBJECT
public:
    explicit SelectCommodity(const QStringList &selected, QWidget *parent = nullptr);
    ~SelectCommodity() override;

    void setCloseOnSelect(bool close);
    void initStyle();
    // Every product whose code, PLU, name or initials holds `text` as typed
    // (no wildcards); an empty text finds every product.
    void search(const QString &text);
    void loadMore(int count);
    int tileCount() const;
    int pendingCount() const { return pending.size(); }

signals:
    void select(QString name, QString img_path, QString sku_id);
    void closeSig();

public slots:
    void on_pushButton_clicked();
    void on_lineEdit_textEdited(const QString &text);
    void scrollValueChanged(int value);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void fitScrollContent();
    void picked(const QString &name, const QString &imagePath, const QString &sku);

    Ui::SelectCommodity *ui;
    QList<FLDATA> pending;          // found by the last search, no tile yet
    QStringList preselected;
    bool closeOnSelect = true;
    bool greenLook = false;
};
