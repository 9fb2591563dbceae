#pragma once

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <array>
#include <functional>

#include <QVariant>

#include "camerainfo.h"
#include "goodslabeldata.h"
#include "serialdata.h"
#include "typedfields.h"

namespace Ui {
class SettingWidget;
}

class Http;
class QComboBox;
class LabelEdit;
class LabelPrint;
class LabelTemplateGrid;
class LabelTemplete;
class SharedTemplateDownload;
class NineKey;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QMovie;
class QTimer;
class StoresInformation;
class SyncList;
class Waiting;
class WindowCover;
class YaloHttpThread;
class FetchLabel;
class Fetching;
class GoodsLabel;
class ClassesLabel;
class GoodsNew;
class ClassesNew;
class QAbstractButton;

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
    // The weighing page and the guide show the live weight of the reader the
    // hub runs now (a new one after each applyScaleReader).
    void connectLiveWeight();
    // The operations that put the busy overlay up: each takes it down for
    // itself only, so one ending never uncovers another that still runs.
    enum class Busy { Language, DataSource, LabelDownload, PortCheck, ScaleSearch, PreLearn, BatchLearning,
                      ModelUpdate };
    // Shows the busy overlay over the dimmed window for `owner`; an owner
    // already holding it keeps its text. The box shows the latest holder's text.
    void showWaiting(const QString &text, Busy owner);
    // Ends `owner`'s hold; the box goes with the last holder.
    void hideWaiting(Busy owner);
    void setWaitingText(Busy owner, const QString &text);
    bool isWaitingFor(Busy owner) const;
    // For operations of one kind that may run side by side (pre-learns): each
    // takes its own hold and gives back one when its own answer came, so the
    // box stays until the last of them has ended.
    void holdWaiting(const QString &text, Busy owner);
    void releaseWaiting(Busy owner);
    // A scale transfer was stored: the header shows its time once the main
    // window has written it.
    void scaleTransferStored();

    bool isPageReady() const { return pageReady; }
    // A product or category editor is open with what may have been typed.
    bool hasOpenEditor() const;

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
    // A refill keeps the hand-made connection typed and not yet saved.
    void loadFetchingSetting(TypedFields::Fill how = TypedFields::KeepTyped);
    bool saveFetchingSetting(bool apply);   // false when a key was not stored
    void createFetchLabels();
    // ---- end of data-source page ----
    Waiting *waitingBox() const;

signals:
    // The open product and category editors were closed.
    void editorsClosed();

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
    void storeInfoSlot(const QString &name, const QString &contact, const QString &tel);
    void scaleConnectSlot(bool succ);
    void openCameraFailedSlot();
    void cameraIsBusySlot();
    void syncDataCountSlot(int count);
    void scaleTransferNotStoredSlot(int count);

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
    void on_comboBox_guide_camera_activated(int index);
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

    // ---- product page ----
    void on_lineEdit_find_textChanged(const QString &arg1);
    void on_pushButton_all_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_filter_clicked();
    void on_pushButton_show_clicked();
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
    void showSettingDoneSlot();
    void goodsListResizeLambda();
    // Products arrived (device sync, scale transfer, POS import): the grid
    // is rebuilt now, or once the open editor is closed.
    void productsArrivedSlot();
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
    // A notice of the import engine; it ends the page's busy box only when
    // it ends the operation the box waits for.
    void reminderMsgSlot(const QString &msg, quint64 operation);
    void getTokenSlot(QString reply);
    void getFreqSlot(QString &reply);
    void resetFetchTempleteSlot(QString bh);
    void on_pushButton_guide_update_temp_clicked();   // setup guide, step 5
    void on_pushButton_guide_sync_clicked();          // setup guide, step 5
    // ---- end of data-source page ----
    // ---- label page: printer, template lists, active templates, shared download ----
    void initLabelSetting();
    void on_comboBox_printer_currentIndexChanged(const QString &text);
    void on_comboBox_printer_type_currentIndexChanged(int index);
    void on_comboBox_printer_command_currentIndexChanged(int index);
    void on_comboBox_printer_speed_currentIndexChanged(int index);
    void on_comboBox_printer_density_currentIndexChanged(int index);
    void on_pushButton_printer_test_clicked();
    void reloadLabelTemplete();
    void searchPublicTemplete();
    void searchPrivateTemplete();
    void publicTempleteScrolled(int value);
    void privateTempleteScrolled(int value);
    void on_pushButton_public_label_temp_clicked();
    void on_pushButton_private_label_temp_clicked();
    void on_pushButton_clear_lable_clicked();
    void clearLabelTempletes();
    void on_pushButton_paragraph_clicked();
    void openTempleteEditor();
    void newTempleteSaved(LabelPrint &label);
    void selectLabelTemplete();
    void removeApplySlot(int type);
    void removeTempleteSlot(bool isApply, int type);
    void applyTempleteSlot(LabelTemplete *label);
    void on_pushButton_update_label_temp_clicked();
    void updatePublicTemplete();
    // ---- barcode format editor, update offer, backup restore, autostart, logo ----
    void on_comboBox_barcode_format_currentIndexChanged(const QString &arg1);
    void pushButton_barcode_format_clicked(int index);
    void getCustomBarcodeFormat();
    void analysisBarcodeFormatUI(QString barcodeFormat);
    void initBarcodeLengthComboBox(QComboBox &lengthComboBox);
    void on_comboBox_F_currentIndexChanged(int index);
    void on_pushButton_update_clicked();
    void upgradeInfoSlot(QString &ver, QString &url, QString &mode);
    void on_pushButton_backup_reset_clicked();
    void on_pushButton_startup_clicked(bool checked);
    void on_pushButton_custom_logo_clicked();
    void on_pushButton_custom_save_clicked();
    void on_pushButton_custom_reset_clicked();
    // ---- end of barcode format editor … logo ----

    // Writes one key of the settings row selected by `row`; false when not
    // stored: a choice of the person's is then told ("保存失败"), and
    // `stored` (when given) gets what the row holds for the key, for the
    // page to show and the program to run on.
    bool writeChoice(const QString &row, const QString &key, const QString &value, QString *stored = nullptr);
    // Writes keys that only make sense together in one write: all are stored
    // or none, and a refusal is told as writeChoice tells it. `rows` are
    // whole rows of `db` (key, value) that go with them in the same write.
    bool writeChoices(const QString &row, const QList<QPair<QString, QString>> &pairs,
                      const QList<QPair<QString, QString>> &rows = {});
    // ---- weighing page ----
    void on_comboBox_digit_currentIndexChanged(int index);
    void on_comboBox_decimal_type_currentIndexChanged(const QString &text);
    void on_comboBox_tts_type_currentIndexChanged(int index);
    void on_comboBox_steady_type_currentIndexChanged(int index);
    void on_comboBox_stype_currentIndexChanged(const QString &text);
    void on_comboBox_port_currentIndexChanged(const QString &text);
    void on_comboBox_brate_currentIndexChanged(const QString &text);
    void on_lineEdit_scale_textChanged(const QString &text);
    void on_lineEdit_preset_tare_textChanged(const QString &text);
    void on_comboBox_max_weight_currentIndexChanged(int index);
    void on_comboBox_scale_type_currentIndexChanged(int index);
    void on_comboBox_scale_trans_type_currentIndexChanged(int index);
    void on_comboBox_scale_trans_type_type_currentIndexChanged(int index);
    void on_pushButton_ctest_clicked();
    void on_pushButton_create_port_clicked();
    void installVirtualPort(QString portName);
    void uninstallVirtualPort();
    void on_pushButton_update_scale_clicked();
    void serialData1Slot(const SerialData &data);
    void serialData2Slot(const SerialData &data);
    void scaleTransAdaptSlot(QList<QString> &list);
    // Refills the protocol choice once the service has sent both protocol lists.
    void refreshScaleTransTypes();

public:
    void initWeightSetting();
    int maxWeight() const { return maxWeightGrams; }
    // Tests shorten the virtual port check's tick and the connection test's
    // wait; both are 1000 ms and 15000 ms otherwise.
    void setPortCheckInterval(int ms) { portCheckInterval = ms; }
    void setScaleTestTimeout(int ms) { scaleTestTimeout = ms; }
    // The setup guide's automatic scale search gives up after this; 300000 ms otherwise.
    void setScaleSearchTimeout(int ms) { scaleSearchTimeout = ms; }
    // ---- end of weighing page ----

public slots:
    // ---- AI page ----
    void initAiSetting();
    void on_lineEdit_nokey_ip_textChanged(const QString &text);
    void on_lineEdit_port_textChanged(const QString &text);
    void on_lineEdit_aweigh_textChanged(const QString &text);
    void on_lineEdit_nokey_batch_textChanged(const QString &text);
    void on_comboBox_model_currentIndexChanged(int index);
    void on_comboBox_sleep_currentIndexChanged(const QString &text);
    void on_comboBox_learn_currentIndexChanged(int index);
    void on_comboBox_prelearn_currentIndexChanged(int index);
    void on_comboBox_LAN_sync_currentIndexChanged(int index);
    void on_comboBox_zero_rec_currentIndexChanged(int index);
    // A person's choice of a camera: stored and opened (a refill of the list chooses nothing).
    void on_comboBox_video_activated(int index);
    void getCameraSlot(QList<CameraInfo> cameras);
    void on_pushButton_prelearn_clicked();
    void slot_pre_learn(QStringList &skuList, QStringList &nameList);
    void pre_learn_new_goods(QString productName, QString sku);
    void on_pushButton_folder_clicked();
    void on_pushButton_start_batch_clicked();
    void btProgressSlot(int progress, QString estimate);
    void on_pushButton_modelu_clicked();
    void on_pushButton_model_local_update_clicked();
    void checkNewModelUpdateSlot(int result);
    void modelUpdateSlot(int result);
    void modelUpdateProgressSlot(int progress, QString estimate);
    void on_pushButton_output_ai_data_clicked();
    void exportAiDataSlot(bool success);
    void on_pushButton_input_ai_data_clicked();
    void restoreAiDataSlot(bool success, int result);
    QString ai_sync_result(qint64 result);
    void on_pushButton_clean_clicked();
    void on_pushButton_reset_clicked();
    void on_pushButton_fast_clicked();
    void on_pushButton_nlearn_clicked();
    void on_pushButton_upload_ai_data_clicked();
    void on_pushButton_download_ai_data_clicked();
    void on_pushButton_sync_data_clicked();

public:
    void connectAiReplies();
    void disconnectAiReplies();
    void setMaxWeight(int grams) { maxWeightGrams = grams; }
    bool isBatchLearning() const { return batchLearning; }
    int isModelUpdating() const { return modelUpdating; }
    // ---- end AI page ----

private:
    // The label page fitted to the window's size.
    void fitLabelPage();
    // Starts the crop-area animation on label, scaled to its width.
    void startGuideMovie(QLabel *label);
    void initSystemSetting();
    bool handleStorePanelPress(QObject *watched);
    void placeForLanguage(int languageIndex);
    void applyModeFrames(int mode);
    void applyTriggerControls(int trigger);
    void allowOutputTypes(int trigger);
    // Write one key of the system group through writeChoice.
    bool writeSystem(const QString &key, const QString &value, QString *stored = nullptr);
    // Writes the switch's state; a refused one shows the stored state again
    // (emptyMeansOn: what an empty stored value shows, as the page's fill).
    bool writeSwitch(const QString &key, QAbstractButton *button, bool emptyMeansOn);
    // Stores the shop's name, contact and phone and shows them; after a
    // refusal (told once) the page shows, and storeInfo holds, the stored ones.
    bool writeShopDetails(const std::array<QString, 3> &details);
    // Stores one of them (index into storeInfo) as typed into `field`; a
    // refused one is shown and held as stored.
    void writeShopDetail(int index, QLineEdit *field, const QString &text);
    // A field whose text the store refused shows `kept` (and so does the
    // keypad typing into it); returns `kept`.
    QString showKeptText(QLineEdit *field, const QString &kept);
    void setFullScreen(bool on);
    // ---- label page ----
    void connectLabelPage();
    void loadLabelTempletes(const QString &where, QList<LabelPrint> &list, const QVariantList &binds = {});
    void showLabelTempletes(bool isPublic);
    void searchLabelTempletes(bool isPublic);
    void reloadPrivateTempletes();
    void labelDownloadFinished(int result, int total, const QString &message);
    // Write one printer setting; false (told, the lists showing the stored
    // settings again) when not stored.
    bool writePrintSetting(const QString &key, const QString &value);
    bool writePrintSettings(const QList<QPair<QString, QString>> &pairs);
    void showStoredPrintSettings();

    // ---- barcode format editor, update offer, backup restore, autostart, logo ----
    QComboBox *barcodeSlotList(const char *name, int slot) const;
    void connectBarcodeEditor();
    void uncheckBarcodeButton();
    void loadBarcodeFormat();
    // The editor and the quick buttons show the stored format again.
    void showStoredBarcodeFormat();
    // Asks the service for the program's (or the model's) upgrade; the
    // answer to this question alone comes to upgradeInfoSlot, and no answer
    // is told as such.
    void askUpgradeInfo(bool model);
    void initStartupButton();
    void loadCustomLogo();
    // Save of the logo frame; true when the logo (or its name) was stored.
    bool saveCustomLogo();
    int barcodeButtonIndex = -1;                      // quick button checked last; -1 none
    QString customBarcodeFormat = QStringLiteral("0: FFC");
    bool barcodeFormatUpdating = false;               // set while a pattern is shown in the editor
    QString customLogoPath;                           // chosen, loaded or built-in logo
    bool defaultLogo = true;                          // the built-in logo is in use
    bool logoPicked = false;                          // a logo picked and not yet saved: a refill keeps it
    // ---- end of barcode format editor … logo ----

    // ---- weighing page ----
    // Write one key of the weighing group; false when not stored (a choice
    // of the person's is then told).
    bool writeWeight(const QString &key, const QString &value);
    // The scale connection lists show the stored maker, port and rate again.
    void showStoredConnection();
    void showUnitClickedLambda(int id);
    void tareUnitClickedLambda(int id);
    void virtualPortConfirmedLambda();
    void virtualPortCreatedCheck();
    void virtualPortRemovedCheck();
    void virtualPortMirrored(bool opened);
    void startPortCheck(void (SettingWidget::*check)(), const QString &text);
    void endPortCheck();
    void updateScaleConfirmedLambda();
    void transferLibraryDownloaded(bool ok);
    void serialLibraryDownloaded(bool ok);
    void replaceDll();
    void showWeightText(const SerialData &data);
    QButtonGroup *roundedButtonGroup = nullptr;       // rounding, ids 0..3
    QButtonGroup *unitButtonGroup = nullptr;          // transfer unit: kilogram 0, jin 1
    QButtonGroup *showUnitButtonGroup = nullptr;      // weight display unit, ids of the unit table
    QButtonGroup *tareUnitButtonGroup = nullptr;      // tare input unit, same ids
    int maxWeightGrams = 15000;                       // capacity of the chosen `max_weight`
    QString virtualPortName;                          // the POS end of the virtual pair
    int portCheckTicks = 0;
    QTimer *portCheckTimer = nullptr;                 // the running check; deleted when it ends
    int portCheckInterval = 1000;                     // ms per tick
    QList<QMetaObject::Connection> mirrorWait;        // the reader's answer to a new pair, while awaited
    QTimer *mirrorTimer = nullptr;                    // ends a wait for the reader that gets no answer
    bool transferLibraryReady = false;                // YaloScale downloaded and checked
    bool serialLibraryReady = false;                  // scaleserial downloaded and checked
    QTimer *scaleTestTimer = nullptr;                 // ends a test that gets no answer
    int scaleTestTimeout = 15000;                     // ms
    int scaleTestSerial = 0;                          // the latest connection test; a result counts for it only
    // Asks for the adaptations of a protocol; only the latest question's answer
    // fills the list. A person's choice (`chosen`) that gets no answer is told
    // and the page shows what the service runs.
    void askScaleAdapt(int protocol, bool chosen);
    // Switches the service's scale transfer; one it does not take is told and
    // the page shows and stores what the service runs.
    void switchScaleTransfer(int protocol, int adapt, const QStringList &adapts);
    void showRunningScaleTransfer();
    // Before a person's first choice with no switch answered yet.
    void assumeShownScaleTransfer();
    QStringList shownScaleAdapts() const;              // the adaptations the page lists
    // The answer of a request that sets what the scale transfer runs: the
    // newest one taken (above runningRequest) runs, and `taken` notes it; one
    // not taken is told, and when it was the latest sent, showRunning shows
    // and stores what runs.
    void whenScaleTransferAnswered(YaloHttpThread *client, quint64 request, const quint64 &latestSent,
                                   quint64 &runningRequest, const std::function<void()> &taken,
                                   void (SettingWidget::*showRunning)());
    quint64 transRunningRequest = 0;                  // the switch whose answer set what runs
    quint64 transRunningOpenRequest = 0;              // the opening whose answer set the unit
    quint64 transAdaptAsked = 0;                      // the latest question for adaptations
    quint64 transSwitchSent = 0;                      // the latest switch sent; only its answer counts
    int transRunningProtocol = -1;                    // what the service last took; -1: not known
    int transRunningAdapt = 0;
    QStringList transRunningAdapts;                   // the adaptations listed with it
    // Opens the scale transfer with the unit of `type` and `unitId`; a unit the
    // service does not take is told and the page shows and stores the one it runs.
    void openScaleTransfer(int type, int unitId);
    void showRunningScaleUnit();
    quint64 transOpenSent = 0;                        // the latest opening sent; only its answer counts
    int transRunningScaleType = -1;                   // unit type and unit the transfer runs with; -1: not known
    int transRunningScaleUnit = 0;
    // ---- end of weighing page ----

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
    QList<QPair<Busy, QString>> waitingHolders;      // who holds it, with its text, oldest first
    bool scaleTestRunning = false;
    WindowCover *mask = nullptr;                     // dims the window under the overlay and dialogs
    QMovie *guideMovie = nullptr;                    // owned
    QMutex waitMutex;
    int openedPluginMode = 0;                        // mode the main windows were built for
    int confirmedPluginMode = 0;                     // mode stored by the last confirmed change
    int languageIndex = 0;                           // index into g_languageFiles
    qint64 lastAgreementClick = 0;                   // ms since epoch, for the double click

    // ---- setup guide ----
    void setGuideStepFont(QAbstractButton *button, bool current);
    // Stores the step (1..5) and turns it green; false, told, when the
    // store refused it.
    bool markGuideStepDone(int step);
    void allowGuideOutputTypes(int trigger);
    // The guide's mirrored controls show their twins' state again.
    void showGuideTwins();
    void showGuideRounding();
    QList<QAbstractButton *> guideStepButtons;       // pushButton_step_1 … _5
    int guideDoneStep = -1;                          // last completed step without gaps, 0..4
    QButtonGroup *guideRoundingGroup = nullptr;      // radioButton_guide_ra … rd, ids 0 … 3
    bool guideSyncing = false;                       // set while guide_refresh copies the twins
    // Ends the automatic scale search when search is the running one.
    bool endGuideSearch(QObject *search);
    QObject *guideSearch = nullptr;                  // the running automatic scale search: its time-out
    int scaleSearchTimeout = 300000;                 // ms; the full search of nine ports takes minutes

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
    bool goodsRefreshPending = false;                // products arrived while an editor was open
    // Rebuilds the grid for products that arrived, unless an editor is open.
    void refreshArrivedProducts();
    // Loads tiles until the visible part of the grid is covered.
    void fillGoodsView();
    QList<ClassesLabel *> classes_labels_;
    // ---- end of product page ----

    // ---- data-source page ----
    void confirmImport();
    void startImport();
    // Starts the import of the data source in force under the page's busy box.
    void beginImport(Fetching *fetching);
    // Downloads the preset list; for `restoring`, the tile whose dialog asked
    // for its defaults, the list is taken as it comes and the dialog shown them.
    void downloadPresets(QPointer<FetchLabel> restoring);
    void presetTokenArrived(const QString &reply, QPointer<FetchLabel> restoring);
    void presetsArrived(const QString &reply, QPointer<FetchLabel> restoring);
    void cloudFailed();
    // The eleven `db_set` values as the page shows them, in the order of its keys.
    QStringList typedFetchingSetting() const;
    // Stores the eleven values in one write (and, for the hand-made
    // connection put in force, the emptied `select_temp` with them); false
    // when refused.
    bool storeFetchingSetting(const QStringList &values, bool customInForce);
    // Applies what the store holds now: its fetch mode and data source.
    void applyFetchingSetting();
    // The result of a connection test: the hand-made settings tested by
    // 测试 or by 同步 are stored once their test has passed; 同步 then imports.
    void fetchingTestEnded(bool passed, quint64 test);
    // Tests the hand-made `setting` (typed, in the order of the db_set keys)
    // without storing it; fetchingTestEnded stores it once it passed and,
    // with `thenImport`, imports the data source in force.
    void testHandMadeSetting(Fetching *fetching, const QStringList &setting, bool thenImport);
    bool fetchingLoading = false;                    // set while loadFetchingSetting fills the widgets
    TypedFields fetchingFields;                      // the hand-made connection as last filled from the store
    TypedFields systemFields;                        // the system page's custom title as last filled from the store
    quint64 fetchingOperation = 0;                   // the test or import the page's busy box waits for
    quint64 handMadeTest = 0;                        // the 测试 of the hand-made settings under way; 0 when none
    QStringList testedFetchingSetting;               // what that test tests, stored once it passes
    bool importAfterTest = false;                    // that test is 同步's: the import follows once it passed
    // ---- end of data-source page ----
    // ---- label page ----
    LabelTemplateGrid *publicLabelGrid = nullptr;    // shared templates (public = 1)
    LabelTemplateGrid *privateLabelGrid = nullptr;   // own templates, after the add card
    bool listLoading = false;                        // a list area is being rebuilt
    QPointer<LabelEdit> newTempleteEditor;           // the editor last opened by the add card
    SharedTemplateDownload *labelDownload = nullptr; // child of the window
    QString deviceId;                                // this device towards the vendor cloud

    // ---- AI page ----
    // False when the store refused the value; a choice of the person's is
    // then told ("保存失败").
    bool writeAi(const QString &key, const QString &value);
    // A list whose choice the store refused shows the stored one again.
    void showStoredAi(QComboBox *box, const QString &key, const QString &fallback, bool byText = false);
    // The stored value of an AI setting; fallback when none is stored.
    QString storedAi(const QString &key, const QString &fallback) const;
    int storedPreLearnRule() const;
    // Sends a pre-learning and shows its own answer.
    void sendPreLearn(const QStringList &skuList, const QStringList &nameList, int rule);
    // Asks for batch learning's progress while its run `run` goes on; its
    // answer goes on. A question or timer of an earlier run asks nothing.
    void askBatchProgress(quint64 run);
    // Batch learning is over: the overlay goes and the text is shown.
    void endBatchLearning(const QString &text);
    // The model check is over without an update: the window and the preview come back.
    void endModelCheck();
    void askModelUpdateProgress(quint64 run);
    void endModelUpdate();
    QList<CameraInfo> cameraList;                    // the service's last camera list
    quint64 latestCameraChoice = 0;                  // the open request of the person's latest camera choice
    bool latestCameraChoiceAnswered = false;         // ... and whether its answer came
    QPointer<SyncList> syncList;                     // device list opened from the page
    int modelUpdating = 0;                           // 1 while a model update's progress is polled
    bool batchLearning = false;                      // true while batch learning's progress is polled
    quint64 batchRequest = 0;                        // the batch request whose answer is awaited; 0: none
    quint64 batchRun = 0;                            // the batch learning run polled now; counts every start
    quint64 modelUpdateRun = 0;                      // the model update polled now; counts every start
    int lanSyncInService = -1;                       // what the service last said it does; -1: not known
    quint64 lanSyncRequest = 0;                      // the latest switch sent; only its answer counts
    bool aiDataMoving = false;                       // an export or import of learned data runs
    void setAiDataMoving(bool moving);
    // The camera choice was refused: the list shows the stored camera again
    // and that camera is opened again.
    void keepStoredCamera(const QString &stored);
    QString storedCamera() const;                    // `rec_video` as stored now
    // ---- end AI page ----
};
