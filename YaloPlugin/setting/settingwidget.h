#pragma once

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

#include "camerainfo.h"

namespace Ui {
class SettingWidget;
}

class Http;
class NineKey;
class QButtonGroup;
class QMovie;
class StoresInformation;
class SyncList;
class Waiting;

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
    void on_comboBox_video_currentIndexChanged(const QString &name);
    void getCameraSlot(QList<CameraInfo> cameras);
    void on_pushButton_prelearn_clicked();
    void slot_pre_learn(QStringList &skuList, QStringList &nameList);
    void pre_learn_new_goods(QString productName, QString sku);
    void preLearnDone(int code, QString &result);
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
    // A request of the page that got no reply or failed: its overlay ends.
    void aiRequestFailedSlot(int kind);

public:
    void connectAiReplies();
    void disconnectAiReplies();
    void setMaxWeight(int grams) { maxWeight = grams; }
    bool isBatchLearning() const { return batchLearning; }
    int isModelUpdating() const { return modelUpdating; }
    // ---- end AI page ----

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

    // ---- AI page ----
    void writeAi(const QString &key, const QString &value);
    int storedPreLearnRule() const;
    void endModelUpdate();
    int maxWeight = 15000;                           // scale capacity in grams, bound of rec_weight
    QList<CameraInfo> cameraList;                    // the service's last camera list
    QPointer<SyncList> syncList;                     // device list opened from the page
    int modelUpdating = 0;                           // 1 while a model update's progress is polled
    bool batchLearning = false;                      // true while batch learning's progress is polled
    // ---- end AI page ----
};
