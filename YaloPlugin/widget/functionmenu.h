#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace Ui {
class FunctionMenu;
}

class QPushButton;

// The pop-up grid of the seven functions that are not main buttons of the
// side panel. Each button means what its text names: binding a button by its
// text connects it to the signal of that function.
class FunctionMenu : public QWidget
{
    Q_OBJECT
public:
    explicit FunctionMenu(QWidget *parent = nullptr);
    ~FunctionMenu() override;

    // The checked state of every menu button with that text; no signal.
    void setLockChecked(bool checked);
    void setDiscountChecked(bool checked);
    void setPriceChecked(bool checked);
    // Bind the price-change (discount) button again so that it follows the
    // stored `system_set` `ischange` (`isdiscount`).
    void setPriceVisible(bool visible);
    void setDiscountVisible(bool visible);

signals:
    void discountClicked(bool checked);
    void hideClicked();
    void lockClicked(bool checked);
    void pointClicked();
    void winLockSignal(bool locked);
    void hideSig();
    void discountDisabled();
    void settingClicked();
    void fastLearningClicked();
    void customButtonClicked();
    void priceClicked(bool checked);
    void priceDisabled();
    void zeroClicked();
    void peelClicked();
    void fetchHandClicked();

public slots:
    // The seven function texts the chooser left for the menu, in index order.
    void custom_button_slot(QList<QString> textList);

private slots:
    void on_pushButton_custom_button_clicked();
    void pushButton_peel_clicked();
    void pushButton_price_disabled();
    void pushButton_price_clicked(bool checked);
    void pushButton_zero_clicked();
    void pushButton_discount_disabled();
    void pushButtton_discount_clicked(bool checked);
    void pushButton_setting_clicked();
    void pushButton_lock_clicked(bool checked);
    void pushButton_hide_clicked();
    void pushButton_fast_learning_clicked();
    void pushButton_point_clicked();
    void pushButton_fetch_hand_clicked();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void bindButton(QPushButton *button);
    // Lowers a slot's font until its text fits the slot.
    void fitText(QPushButton *button);
    // Binds a switch that a `system_set` key turns on (price change, discount).
    void bindSwitch(QPushButton *button, const QString &key, void (FunctionMenu::*onClicked)(bool),
                    void (FunctionMenu::*onDisabled)());
    void setCheckedByText(const QString &text, bool checked);
    void rebindByText(const QString &text);

    Ui::FunctionMenu *ui;
    int lastButton = 0;                 // 1 left, 2 right: last press on the keep-on-top button
    QList<QPushButton *> menuButtons;   // the seven function slots
    QStringList allTexts;               // the ten function texts in index order
};
