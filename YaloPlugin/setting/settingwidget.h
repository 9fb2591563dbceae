#pragma once

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <array>

#include "goodslabeldata.h"

namespace Ui {
class SettingWidget;
}

class Http;
class NineKey;
class QButtonGroup;
class QMovie;
class StoresInformation;
class Waiting;
class GoodsLabel;
class ClassesLabel;
class GoodsNew;
class ClassesNew;
class QAbstractButton;
struct SerialData;

// Translation files by the index of the language choice: 0 Chinese, 1 English.
// The `system_set` key `language` holds the file name itself.
extern const QStringList g_languageFiles;

// The settings window: one top-level window for the whole run that carries
// every settings page. Created hidden by the hub; showSetting shows it on the
// system page, back hides it again. The pages write one setting per change.
// GUI thread only.
class SettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SettingWidget(QWidget *parent = nullptr);
    ~SettingWidget() override;

    void showSetting();
    void prepareWindow();
    void closeSubWindows();
    void retranslate();
    void applyWindowIcon();
    void connectReplies();
    void disconnectReplies();
    // Shows the busy overlay over the dimmed window (once).
    void showWaiting(const QString &text);

    bool isPageReady() const { return pageReady; }

    // ---- setup guide ----
    void guide_refresh();
    // ---- product page ----
    void initGoodsSetting();
    void createGoodsLabel(int unused = 1);
    void appendGoodsTiles(int count);
    void addGoodsTile(QWidget *tile);
    void loadCategoryLabels();
    void createClassesLabel(const CLDATA &data);
    void nextCategoryCell(int &row, int &column, int &perRow);
    void fitCategoryRow();
    // ---- end of product page ----
    // ---- data-source page ----
    void initFetchingSetting();
    void loadFetchingSetting();
    bool saveFetchingSetting(bool apply);   // false when a key was not stored
    void createFetchLabels();
    // ---- end of data-source page ----
    Waiting *waitingBox() const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

public slots:
    void on_pushButton_exit_clicked();
    void on_pushButton_back_clicked();
    // system page
    void on_lineEdit_nokey_store_info_textChanged(const QString &text);
    void on_lineEdit_nokey_contact_textChanged(const QString &text);
    void on_lineEdit_nokey_phone_textChanged(const QString &text);
    void on_comboBox_language_currentIndexChanged(int index);
    void on_lineEdit_weighting_textChanged(const QString &text);
    void on_lineEdit_piecework_textChanged(const QString &text);
    void on_comboBox_type_currentIndexChanged(int value);
    void on_comboBox_line_feed_currentIndexChanged(int value);
    void on_pushButton_focus_clicked();
    void on_pushButton_user_ep_clicked();
    void on_pushButton_log_clicked();
    void on_comboBox_check_currentIndexChanged(int index);
    void on_pushButton_float_open_clicked();
    void on_pushButton_move_open_clicked();
    void on_pushButton_fullscreen_clicked(bool checked);
    void on_pushButton_hide_taskbar_clicked();
    void on_pushButton_show_total_clicked();
    void on_pushButton_setting_password_clicked();
    // plug-in mode, trigger and output
    void on_comboBox_trigger_mode_currentIndexChanged(int index);
    void mode_toolButton_clicked(int index);
    void on_comboBox_output_delay_currentIndexChanged(const QString &text);
    void on_pushButton_output_kg_clicked(bool checked);

    void initSettingSlot();
    void switchPage(int index);
    void hideWaiting();
    void storeInfoSlot(const QString &name, const QString &contact, const QString &tel);
    void scaleConnectSlot(bool succ);
    void openCameraFailedSlot();
    void cameraIsBusySlot();
    void syncDataCountSlot(int count);

    // ---- setup guide ----
    void step_pushButton_init();
    void step_pushButton_clicked();
    void guide_tool_button_clicked(int flag);
    void on_pushButton_guide_next_clicked();
    void on_pushButton_guide_previous_clicked();
    void on_pushButton_guide_finish_clicked();
    void on_pushButton_guide_clear_clicked();
    void guide_calculate_output_amount();
    void on_comboBox_guide_digit_currentIndexChanged(int index);
    void on_comboBox_guide_output_type_currentIndexChanged(int index);
    void on_comboBox_guide_suffix_currentIndexChanged(int index);
    void on_comboBox_guide_camera_currentIndexChanged(int index);
    void on_radioButton_guide_fix_clicked();
    void on_radioButton_guide_kg_clicked();
    void on_radioButton_guide_g_clicked();
    void on_pushButton_guide_focus_clicked();
    void on_pushButton_guide_camera_search_clicked();
    void on_pushButton_guide_reset_clicked();
    void guide_crop_size_changed();
    void on_pushButton_guide_sql_clicked(bool checked);
    void on_comboBox_guide_scale_type_currentIndexChanged(int index);
    void on_comboBox_guide_serial_port_currentIndexChanged(int index);
    void on_comboBox_guide_baud_rate_currentIndexChanged(int index);
    void on_comboBox_trigger_mode_guide_currentIndexChanged(int index);
    void on_pushButton_scale_connect_test_clicked();
    void on_pushButton_auto_scale_connect_clicked();
    void guideScaleFound(int type, int baud, const QString &port);
    void guideScaleNotFound();
    void guideWeightSlot(const SerialData &data);   // the live weight of the guide and weighing pages

    // ---- product page ----
    void on_lineEdit_find_textChanged(const QString &arg1);
    void on_pushButton_all_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_default_price_clicked();
    void on_pushButton_one_to_many_clicked();
    void on_pushButton_precise_search_clicked();
    void on_pushButton_discount_clicked();
    void on_pushButton_price_change_clicked();
    void on_pushButton_show_photo_clicked();
    void on_pushButton_custom_photo_clicked();
    void on_pushButton_price_0_clicked();
    void on_pushButton_price_0_tip_clicked();
    void goodsScrolledSlot(int value);
    void newGoodsLambda();
    void editGoodsSlot();
    void addGoodsSlot(GoodsLabelData &data);
    void updateGoodsSlot(QString code, GoodsLabelData &data);
    void deleteGoodsSlot(GoodsLabel *tile);
    void clearGoodsLambda();
    void goodsListResizeLambda();
    // category list
    void on_pushButton_add1_clicked();
    void editCategorySlot();
    void selectCategoryLambda(QString &code);
    void addCategorySlot(CLDATA &data);
    void updateCategorySlot(QString &code, CLDATA &data);
    void deleteClassesLabel(ClassesLabel *label);
    // ---- end of product page ----

    // ---- data-source page ----
    void on_pushButton_pos_auto_clicked();
    void on_pushButton_pos_hand_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_test_clicked();
    void on_pushButton_sync_clicked();
    void on_pushButton_upd_temp_clicked();
    void on_pushButton_temp_sycn_clicked();
    void on_comboBox_fetching_mode_currentIndexChanged(int index);
    void reminderMsgSlot(QString msg);
    void getTokenSlot(QString reply);
    void getFreqSlot(QString &reply);
    void resetFetchTempleteSlot(QString bh);
    void on_pushButton_guide_update_temp_clicked();   // setup guide, step 5
    void on_pushButton_guide_sync_clicked();          // setup guide, step 5
    // ---- end of data-source page ----

private:
    void initSystemSetting();
    bool handleStorePanelPress(QObject *watched);
    void placeForLanguage(int languageIndex);
    void applyModeFrames(int mode);
    void applyTriggerControls(int trigger);
    void allowOutputTypes(int trigger);
    void writeSystem(const QString &key, const QString &value);
    void writeSwitch(const QString &key, bool on);
    void setFullScreen(bool on);

    Ui::SettingWidget *ui;
    QPointer<NineKey> nineKey;                       // the open numeric keypad
    QPointer<StoresInformation> storesInformation;   // the open store information dialog
    QButtonGroup *navigationGroup = nullptr;
    QButtonGroup *barcodeButtonGroup = nullptr;      // pushButton_a … pushButton_g, ids 0 … 6
    QButtonGroup *modeButtonGroup = nullptr;         // checked id: the chosen plug-in mode
    std::array<QString, 3> storeInfo;                // store name, contact, phone
    QList<Http *> httpList;                          // owned
    bool pageReady = false;                          // false while the pages are filled
    QPointer<Waiting> waiting;                       // the shown busy overlay
    bool scaleTestRunning = false;
    QWidget *mask = nullptr;                         // dims the window under the overlay
    QMovie *guideMovie = nullptr;                    // owned
    QMutex waitMutex;
    int openedPluginMode = 0;                        // mode the main windows were built for
    int confirmedPluginMode = 0;                     // mode stored by the last confirmed change
    int languageIndex = 0;                           // index into g_languageFiles
    qint64 lastAgreementClick = 0;                   // ms since epoch, for the double click

    // ---- setup guide ----
    void setGuideStepFont(QAbstractButton *button, bool current);
    void markGuideStepDone(int step);                // stores the step (1..5) and turns it green
    void allowGuideOutputTypes(int trigger);
    QList<QAbstractButton *> guideStepButtons;       // pushButton_step_1 … _5
    int guideDoneStep = -1;                          // last completed step without gaps, 0..4
    QButtonGroup *guideRoundingGroup = nullptr;      // radioButton_guide_ra … rd, ids 0 … 3
    bool guideSyncing = false;                       // set while guide_refresh copies the twins
    bool guideSearching = false;                     // an automatic scale search is under way

    // ---- product page ----
    void goodsToast(const QString &text, bool wordWrap = true);
    void pauseFetching(bool paused);
    QString goods_where_;                            // condition of the product list, with placeholders
    QVariantList goods_binds_;                       // the values of goods_where_'s placeholders
    int goods_total_num_ = 0;
    GoodsLabel *add_goods_label_ = nullptr;          // owned by the grid
    QList<GoodsLabelData> pending_goods_;            // loaded, not yet shown as tiles
    int goods_rows_ = 0;
    int goods_batch_ = 0;
    QPointer<GoodsNew> goodsEditor;                  // the open product editor
    QPointer<ClassesNew> categoryEditor;             // the open category editor
    QList<ClassesLabel *> classes_labels_;
    // ---- end of product page ----

    // ---- data-source page ----
    void confirmImport();
    void startImport();
    void cloudFailed();
    bool fetchingLoading = false;                    // set while loadFetchingSetting fills the widgets
    bool silentTempleteUpdate = false;               // a restore of defaults downloads the presets
    // ---- end of data-source page ----
};
