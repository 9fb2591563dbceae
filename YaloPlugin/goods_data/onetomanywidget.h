#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "goodslabeldata.h"
#include "pricegroup.h"

namespace Ui {
class OneToManyWidget;
}

class CusFlowLayout;
class QButtonGroup;

// The price groups page "一价多品": one button per group, the chosen group's
// products as tiles (twenty at a time while the list scrolls) and the group
// and selection commands.
class OneToManyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OneToManyWidget(QWidget *parent = nullptr);
    ~OneToManyWidget() override;

    void loadGroups();
    void groupButtonClicked(int id);
    void reloadProducts(const QString &where, const QVariantList &binds = {});
    void showMoreProducts(int count);
    void scrollValueChanged(int value);

    void groupAdded();
    void groupUpdated(PriceGroup &price_group);
    void groupDeleted(QString &name);

    QStringList selection() const { return selected; }
    int pendingCount() const { return pending.size(); }
    int rows() const { return rowCount; }
    QList<PriceGroup> groups() const { return groupList; }

public slots:
    void pushButton_add_group_clicked();

private slots:
    void on_pushButton_back_clicked();
    void on_pushButton_back_2_clicked();
    void on_pushButton_edit_group_clicked();
    void on_pushButton_remove_group_clicked();
    void on_pushButton_clear_group_clicked();
    void on_pushButton_add_batch_clicked();
    void on_pushButton_select_all_clicked();
    void on_pushButton_search_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_remove_selected_clicked();

private:
    int chosenId() const;              // 0 for all groups
    PriceGroup chosenGroup() const;
    int firstProductTile() const;      // 1 when the add tile leads the grid
    void tileClicked(bool checked, const QString &sku);
    void confirm(const QString &content, const std::function<void()> &onOk);
    void toast(const QString &text);

    Ui::OneToManyWidget *ui;
    QWidget *mask = nullptr;
    CusFlowLayout *groupRow = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QList<PriceGroup> groupList;
    QHash<int, QString> groupNames;   // group id -> name
    QList<GoodsLabelData> pending;    // products without a tile yet, in query order
    int rowCount = 0;
    int stepCount = 0;
    QStringList selected;             // selected codes, in the order selected
};
