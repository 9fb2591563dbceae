#pragma once

#include <QHash>
#include <QPointer>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "goodslabeldata.h"
#include "pricegroup.h"
#include "producttilepages.h"

namespace Ui {
class OneToManyWidget;
}

class CusFlowLayout;
class QButtonGroup;
class WindowCover;

// The price groups page "一价多品": one button per group, the chosen group's
// products as tiles (twenty at a time while the list scrolls) and the group
// and selection commands.
class OneToManyWidget : public ProductTilePages
{
    Q_OBJECT
public:
    explicit OneToManyWidget(QWidget *parent = nullptr);
    ~OneToManyWidget() override;

    void loadGroups();
    void groupButtonClicked(int id);
    void reloadProducts(const QString &where, const QVariantList &binds = {});

    void groupAdded();
    void groupUpdated(PriceGroup &price_group);
    void groupDeleted(QString &name);

    int rows() const { return rowCount; }
    QList<PriceGroup> groups() const { return groupList; }

public slots:
    void pushButton_add_group_clicked();
    // Products and groups arrived from another device: the groups may have
    // been replaced. The page lists them again once no dialog of its own is
    // open (what is typed there stays).
    void catalogueArrived();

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

protected:
    void addProductTile(const GoodsLabelData &product, bool ticked) override;
    QScrollBar *productScrollBar() const override;

private:
    int chosenId() const;              // 0 for all groups
    PriceGroup chosenGroup() const;
    int firstProductTile() const;      // 1 when the add tile leads the grid
    void confirm(const QString &content, const std::function<void()> &onOk);
    void toast(const QString &text);
    // Lists the arrived groups when asked to and nothing of the page is open.
    void refreshArrivedGroups();
    // A dialog or picker of the page: the refresh waits until it is gone.
    void holdRefresh(QWidget *dialog);

    Ui::OneToManyWidget *ui;
    WindowCover *mask = nullptr;
    CusFlowLayout *groupRow = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QList<PriceGroup> groupList;
    QHash<int, QString> groupNames;   // group id -> name
    QList<QPointer<QWidget>> openDialogs;   // the page's dialogs and picker that are open
    bool groupsRefreshPending = false;
};
