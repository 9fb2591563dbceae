#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <functional>
#include <QString>
#include <QWidget>

#include "hubinterface.h"
#include "labelprint.h"
#include "mainwidget.h"
#include "scalewidget.h"
#include "sendinput.h"
#include "serialthread.h"
#include "yalohttpthread.h"

class FastLearning;
class FloatingWidget;
class QProcess;
class QTextToSpeech;
class QTranslator;
class SqLite;
class SettingWidget;
class Speaker;
class ServiceReadiness;
class TrayIcon;
class YaloLabelPrinter;

// The front end's process-wide hub: creates every long-lived object in a
// fixed order at start-up, hands them out, keeps the window-state flags the
// screens share, and tears everything down at shut-down. GUI thread only.
// Code below the hub reaches it through HubInterface only.
//
// Every long-lived object comes from its creation point in hubparts.h and is
// called through its own header.
class ManagerWidget : public QObject, public HubInterface
{
    Q_OBJECT
public:
    // Created on first use, when it becomes HubInterface::instance().
    static ManagerWidget *instance();

    void init();
    void uninit();

    // ---- HubInterface ----
    SqLite *store() const override { return sqLite; }
    QString styleSheet(const QString &name) const override;
    // unitToDisplay, unitToSource, isChinese, appliedLabelType0/2,
    // showMainWidget, newSettingWidget, openPositionWidget and startSendInput
    // are declared with the hub's groups below.
    int pluginMode() const override { return mode; }
    Speaker *speaker() override { return getSpeaker(); }
    YaloLabelPrinter *labelPrinter() const override { return printer; }
    YaloHttpThread *serviceClient() const override { return httpThread; }
    SerialThread *scaleReader() const override { return serialThread; }
    Fetching *posImport() const override;   // POS import
    YaloSendInput *sendInput() const override { return posLink; }
    SyncListener *deviceSync() const override;
    QWidget *mainWidget() const override { return panel; }
    QWidget *floatingWidget() const override;
    QWidget *scaleWidget() const override { return scaleFront; }
    QWidget *settingWidget() const override;
    QWidget *dialogParent() const override;

    // ---- accessors ----
    SqLite *getSqLite() const { return sqLite; }
    void setSqLite(SqLite *store) { sqLite = store; }
    MainWidget *getMainWidget() const { return panel; }
    FloatingWidget *getFloatingWidget() const;
    ScaleWidget *getScaleWidget() const { return scaleFront; }
    SerialThread *getSerialThread() const { return serialThread; }
    QObject *getSyncListener() const { return syncListener; }
    QObject *getFetching() const override { return fetching; }
    QTextToSpeech *getTextToSpeech() const { return textToSpeech; }
    SettingWidget *getSettingWidget() const;
    YaloLabelPrinter *getLabelPrinter() const { return printer; }
    YaloSendInput *getSendInput() const { return posLink; }
    YaloHttpThread *getHttpThread() const { return httpThread; }
    TrayIcon *getTrayIcon() const { return trayIcon; }
    QString getDbVersion() const override { return dbVersion; }
    static QString getVersion() { return QStringLiteral("3.5.0"); }
    int getPluginMode() const { return mode; }
    bool isTtsReady() const { return ttsReady; }
    bool isQuitting() const { return quitting; }

    bool isRecognitionArmed() const override { return recognitionArmed; }
    void setRecognitionArmed(bool armed) override { recognitionArmed = armed; }
    bool isLocked() const override { return locked; }
    void setLocked(bool value) override { locked = value; }
    bool isOtherWindowOpen() const override { return otherWindowOpen; }
    void setOtherWindowOpen(bool open) override { otherWindowOpen = open; }
    bool isSettingOpen() const override { return settingOpen; }
    void setFloatEnabled(bool enabled) override { floatEnabled = enabled; }

    // ---- scale reader, keyboard-input program, left-over libraries ----
    void applyScaleReader() override;
    // Makes the reader from the stored settings (reading only under the
    // weight trigger), and stops and deletes it; applyScaleReader runs both.
    void startSerialThread();
    void stopSerialThread();
    void startSendInput() override;
    void applyOutputDelay();
    void removeOldDll();
    // Asks the recognition service to exit (ends it when it has not within a
    // few seconds) and calls `then` once it has ended, before its restart;
    // at once when it is not running. Nothing is called once context is gone.
    void stopServiceThen(QObject *context, const std::function<void()> &then);
    void newTrayIcon() override;
    void checkImageDir();

    // ---- style sheets, language, units, settings migration ----
    void initStyleSheet();
    QString getStyleSheet(QString name);
    void loadLanguage() override;
    bool isChinese() const override { return chinese; }
    void checkVersion();
    void initUnitMap();
    QString unitToDisplay(const QString &unit) const override;
    QString unitToSource(const QString &shown) const override;

    // ---- barcode pattern and applied label templates read at start ----
    void initBarcodeFormat();
    QString legacyBarcodeFormat();
    void loadApplyLabel();
    QList<LabelPrint> readAppliedLabels();
    LabelPrint appliedLabelType0() const override { return labelTemplateType0; }
    LabelPrint appliedLabelType2() const override { return labelTemplateType2; }

    // ---- main windows ----
    // The panel, or the scale front end in mode 1.
    void showMainWidget() override;
    void hideMainWidget(bool force) override;
    void showScaleWidget() override;
    void changePluginMode(int oldMode, int newMode) override;
    void setPluginMode(int newMode) override { mode = newMode; }
    QString version() const override { return getVersion(); }
    void reboot();
    void newSettingWidget() override;
    void settingWidgetClosed() override;
    void reloadMainWidgetOnShow() override;
    void newFastLearning(bool styled) override;
    void closeFastLearning() override;
    void openPositionWidget() override;

    // ---- daily backup and restore (managerwidgetbackup.cpp) ----
    void backupToday();
    // At start: the day's backup once no service uses its database. A
    // service left running by an earlier front end (asked to exit by init)
    // is waited for, a while; ours starts only after the backup.
    void backupWhenOldServiceEnded();
    bool diskSurplusCheck(float percent);
    void setRestoreBackup(bool restore, QString archiveName) override;
    // Last step of uninit: restores the requested archive, if any; true when
    // the archive's files are in place. A restore that did not happen leaves
    // its reason in restoreFailedFile() for the next start.
    bool restoreBackup();
    // At start: tells the clerk once, in a message box, that the restore
    // asked for before the restart did not happen and why; true when told.
    bool tellRestoreFailure();
    static QString restoreFailedFile() { return QStringLiteral("restore.failed"); }
    static QString restoreFailureText(const QString &archiveName, int failure);

    // ---- voice announcements (managerwidgetvoice.cpp) ----
    // The speaker over the text-to-speech engine; tests set their own (not
    // owned; nullptr goes back to the engine's).
    Speaker *getSpeaker();
    void setSpeaker(Speaker *speaker);

    // ---- recognition service process and readiness (managerwidgetservice.cpp) ----
    void startService(bool restart);
    void filterAbsentProductCode() override;
    // The service client; set by start-up (tests set their own).
    void setHttpThread(YaloHttpThread *client) { httpThread = client; }
    ServiceReadiness *getServiceReadiness();

public slots:
    void stateChangedSlot(QProcess::ProcessState state);
    void initReplySlot(int code);
    void scaleTransOpenSlot(bool ok);
    void scaleTransTypeSlot();
    void productIconOnlineSlot(QStringList &iconPathList, QString &productName, QString &productNameFiltered,
                               QString &id);

signals:
    void rebootSet();
    void initResult(bool success);
    void signal_set_scale_trans_type();

private:
    ManagerWidget();

    void createMainWindows(bool starting, bool rebuild);
    void deleteMainWindows();
    void connectScaleReadings(QWidget *window);
    void createSettingWidget();

    void sendFollowUpRequests();

    QPointer<MainWidget> panel;              // the side panel (main widget)
    QPointer<FloatingWidget> launcher;       // the panel's floating launcher
    SqLite *sqLite = nullptr;
    SerialThread *serialThread = nullptr;
    QPointer<QObject> syncListener;
    QPointer<QObject> fetching;
    QPointer<SettingWidget> showedSettingWidget;   // the settings window as last shown
    QTextToSpeech *textToSpeech = nullptr;
    QPointer<SettingWidget> settingWindow;   // created 1000 ms after start, or on demand
    QPointer<FastLearning> fastLearning;
    YaloLabelPrinter *printer = nullptr;
    QPointer<ScaleWidget> scaleFront;        // the scale front end
    QPointer<YaloSendInput> posLink;         // the POS hand-off
    QPointer<YaloHttpThread> httpThread;
    bool recognitionArmed = true;
    bool locked = false;
    bool otherWindowOpen = false;
    bool settingOpen = false;
    QTranslator *translator = nullptr;
    QHash<QString, QString> unitSourceMap;   // shown text -> stored word
    QHash<QString, QString> unitDisplayMap;  // stored word -> shown text
    QProcess *serviceProcess = nullptr;
    qint64 sendInputPid = 0;   // the keyboard-input program last started
    TrayIcon *trayIcon = nullptr;
    bool quitting = false;
    bool chinese = true;
    bool ttsReady = true;
    bool restoreRequested = false;
    QString restoreArchive;
    bool backupWaiting = false;        // backup: an old service has not ended yet
    bool serviceStartWaiting = false;  // backup: our service starts after it
    Speaker *speakerOverride = nullptr;    // voice: set by tests
    Speaker *engineSpeaker = nullptr;      // voice: made on first use, kept for the run
    ServiceReadiness *serviceReadiness = nullptr;   // service: made with the first start
    bool serviceRepliesConnected = false;           // service: client replies connected once
    bool floatEnabled = false;
    int mode = 0;   // the plug-in mode; system_set `pluginMode` as of start-up or the last change
    QString dbVersion;
    LabelPrint labelTemplateType0;
    LabelPrint labelTemplateType2;

    // Settings window sheets, from the "SettingWidget" object of the table.
    QString settingCommonSheet;
    QString settingSystemSheet;
    QString settingWeightSheet;
    QString settingGoodsSheet;
    QString settingFetchingSheet;
    QString settingAiSheet;
    QString settingGuideSheet;
    // Sheets of the other forms, by their top-level key.
    QString messageBoxSheet;
    QString goodsNewSheet;
    QString freshInImgSheet;
    QString freshNoImgSheet;
    QString nineKeySheet;
    QString deleteRecordSheet;
    QString showPicturesSheet;
    QString settingMenuSheet;
    QString mainWidgetSheet;
    QString softKeySheet;
    QString fastLearnSheet;
    QString commonditySheet;
    QString selectCommonditySheet;
    QString priceChangeSheet;
};
