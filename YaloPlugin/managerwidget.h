#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QWidget>

#include "labelprint.h"

class QProcess;
class QTextToSpeech;
class QThread;
class QTranslator;
class SqLite;
class Speaker;
class ServiceReadiness;
class TrayIcon;
class YaloLabelPrinter;

// Plug-in mode of the run: 0 side panel, 1 scale front end, 2 side panel that
// also prints each pick. Written by the hub at the end of start-up and of a
// rebuild, and by the settings window's mode switch.
extern int g_pluginMode;
// Interface language: 0 Chinese, 1 English.
extern int g_languageIndex;

// The front end's process-wide hub: creates every long-lived object in a
// fixed order at start-up, hands them out, keeps the window-state flags the
// screens share, and tears everything down at shut-down. GUI thread only.
//
// Objects of parts that are built later come from the creation points in
// hubparts.h and are reached through their meta-objects.
class ManagerWidget : public QObject
{
    Q_OBJECT
public:
    static ManagerWidget *instance();

    void init();
    void uninit();

    // ---- accessors ----
    SqLite *getSqLite() const { return sqLite; }
    void setSqLite(SqLite *store) { sqLite = store; }
    QWidget *getMainWidget() const { return mainWidget; }
    QWidget *getFloatingWidget() const { return floatingWidget; }
    QWidget *getScaleWidget() const { return scaleWidget; }
    QThread *getSerialThread() const { return serialThread; }
    QObject *getSyncListener() const { return syncListener; }
    QObject *getFetching() const { return fetching; }
    QTextToSpeech *getTextToSpeech() const { return textToSpeech; }
    QWidget *getSettingWidget() const { return settingWidget; }
    YaloLabelPrinter *getLabelPrinter() const { return labelPrinter; }
    QObject *getSendInput() const { return sendInput; }
    QObject *getHttpThread() const { return httpThread; }
    TrayIcon *getTrayIcon() const { return trayIcon; }
    QString getDbVersion() const { return dbVersion; }
    static QString getVersion() { return QStringLiteral("3.5.0"); }
    int getPluginMode() const { return pluginMode; }
    bool isTtsReady() const { return ttsReady; }
    bool isQuitting() const { return quitting; }

    bool isRecognitionArmed() const { return recognitionArmed; }
    void setRecognitionArmed(bool armed) { recognitionArmed = armed; }
    bool isLocked() const { return locked; }
    void setLocked(bool value) { locked = value; }
    bool isOtherWindowOpen() const { return otherWindowOpen; }
    void setOtherWindowOpen(bool open) { otherWindowOpen = open; }
    bool isSettingOpen() const { return settingOpen; }
    void setFloatEnabled(bool enabled) { floatEnabled = enabled; }

    // ---- scale reader, keyboard-input program, left-over libraries ----
    void startSerialThread();
    void stopSerialThread();
    void startSendInput();
    void applyOutputDelay();
    void removeOldDll();
    void exitService();
    void newTrayIcon();
    void checkImageDir();

    // ---- style sheets, language, units, settings migration ----
    void initStyleSheet();
    QString getStyleSheet(QString name);
    void loadLanguage();
    bool isChinese() const { return chinese; }
    void checkVersion();
    void initUnitMap();
    QString unitToDisplay(const QString &unit) const;
    QString unitToSource(const QString &shown) const;

    // ---- barcode pattern and applied label templates read at start ----
    void initBarcodeFormat();
    QString legacyBarcodeFormat();
    void loadApplyLabel();
    QList<LabelPrint> readAppliedLabels();
    LabelPrint appliedLabelType0() const { return labelTemplateType0; }
    LabelPrint appliedLabelType2() const { return labelTemplateType2; }

    // ---- main windows ----
    void showMainWidget();
    void hideMainWidget(bool force);
    void showScaleWidget();
    void changePluginMode(int oldMode, int newMode);
    void reboot();
    void newSettingWidget();
    void settingWidgetClosed();
    void newFastLearning(bool styled);
    void closeFastLearning();
    void openPositionWidget();

    // ---- daily backup and restore (managerwidgetbackup.cpp) ----
    void backupToday();
    bool diskSurplusCheck(float percent);
    void setRestoreBackup(bool restore, QString archiveName);
    // Last step of uninit: restores the requested archive, if any; true when
    // the archive's files are in place.
    bool restoreBackup();

    // ---- voice announcements (managerwidgetvoice.cpp) ----
    // The speaker over the text-to-speech engine; tests set their own (not
    // owned; nullptr goes back to the engine's).
    Speaker *getSpeaker();
    void setSpeaker(Speaker *speaker);

    // ---- recognition service process and readiness (managerwidgetservice.cpp) ----
    void startService(bool restart);
    void filterAbsentProductCode();
    // The service client; set by start-up (tests set their own).
    void setHttpThread(QObject *client) { httpThread = client; }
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

    QPointer<QWidget> mainWidget;
    QPointer<QWidget> floatingWidget;
    SqLite *sqLite = nullptr;
    QThread *serialThread = nullptr;
    QPointer<QObject> syncListener;
    QPointer<QObject> fetching;
    QPointer<QWidget> showedSettingWidget;   // the settings window as last shown
    QTextToSpeech *textToSpeech = nullptr;
    QPointer<QWidget> settingWidget;         // created 1000 ms after start
    QPointer<QWidget> fastLearning;
    YaloLabelPrinter *labelPrinter = nullptr;
    QPointer<QWidget> scaleWidget;
    QPointer<QObject> sendInput;
    QPointer<QObject> httpThread;
    bool recognitionArmed = true;
    bool locked = false;
    bool otherWindowOpen = false;
    bool settingOpen = false;
    QTranslator *translator = nullptr;
    QHash<QString, QString> unitSourceMap;   // shown text -> stored word
    QHash<QString, QString> unitDisplayMap;  // stored word -> shown text
    QProcess *serviceProcess = nullptr;
    TrayIcon *trayIcon = nullptr;
    bool quitting = false;
    bool chinese = true;
    bool ttsReady = true;
    bool restoreRequested = false;
    QString restoreArchive;
    Speaker *speakerOverride = nullptr;    // voice: set by tests
    Speaker *engineSpeaker = nullptr;      // voice: made on first use, kept for the run
    ServiceReadiness *serviceReadiness = nullptr;   // service: made with the first start
    bool serviceRepliesConnected = false;           // service: client replies connected once
    bool floatEnabled = false;
    int pluginMode = 0;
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
