#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "camerainfo.h"
#include "goodslabeldata.h"
#include "platterwatch.h"
#include "priceinfo.h"
#include "serialdata.h"
#include "upgradeinforetry.h"

namespace Ui {
class ScaleWidget;
}

class CandidateTilePool;
class DeleteRecord;
class NineKey;
class PickLearning;
class QPushButton;
class RelearnPoller;
class SettingMenu;
class SerialThread;
class SqLite;
class Waiting;
class WindowCover;
class YaloHttpThread;
class YaloMessageBox;

// The full-screen front end of a weighing scale (plug-in mode 1): tare,
// weight, unit price and total, automatic recognition when goods are laid on
// the platform, the candidates as tiles, and the label of the clerk's pick.
// Created and deleted by the hub; reaches it through HubInterface only. GUI
// thread only; scale readings arrive queued from the reader's thread.
//
// The members are split by concern: window, settings and events in
// scalewidget.cpp, the weighing display in scalewidgetweighing.cpp,
// recognition and tiles in scalewidgetrecognition.cpp, the pick and its
// label in scalewidgetpick.cpp, the search and the remaining slots in
// scalewidgetsearch.cpp.
class ScaleWidget : public QWidget
{
    Q_OBJECT
public:
    // Timings that tests shorten; the defaults are the window's own.
    struct Intervals
    {
        int watchdogFirstMs = 15000;      // no reading since construction
        int watchdogRetryMs = 6000;       // no reading since the last restart
        int recognitionGuardMs = 3000;    // a request blocks the next this long
        int progressPollMs = 2000;        // re-learning progress queries
        int upgradeShortMs = 60000;       // upgrade queries 1 to 5
        int upgradeMediumMs = 300000;     // upgrade queries 6 to 10
        int upgradeLongMs = 1800000;      // from the eleventh on
    };
    static Intervals &intervals();

    // startup: built at program start; the window then waits for the
    // service's start-up result before it recognises on the scale's weight.
    explicit ScaleWidget(bool startup, QWidget *parent = nullptr);
    ~ScaleWidget() override;

    // Display units per kilogram of a unit id of the weighing page.
    static float unitFactorOf(int unitId);

    // The pick's open price dialog, pre-pack window or zero-price question,
    // where the clerk may be typing, packing or answering; null when there
    // is none. A rebuild waits for it.
    QWidget *openPickDialog() const;

signals:
    // The raw weight text of every reading; every candidate tile follows it.
    void updateWeight(QString weight);

public slots:
    void reloadSettings(bool shown);
    void openSetting();

    // ---- weighing ----
    void serialData1Slot(const SerialData &data);
    void serialData2Slot(const SerialData &data);
    void peelEnterSlot(QString &str);

    // ---- recognition ----
    void softKeyRecSlot(int topMode = -1);
    void searchHttpSlot(QString &response);
    void searchTimeoutSlot();
    void initSlot(bool success);
    void getCameraSlot(QList<CameraInfo> info);
    void getAreaSlot(int x, int y, int w, int h, int area_w, int area_h);

    // ---- pick ----
    void fruitClickSlot(QString id, FLDATA data, double unitpri, double ratio, bool isBaned);
    void changePriceEnterSlot(PriceInfo info, bool isPiece, bool isZero);
    void doPressAct();
    void goodIsBanedSlot();

    // ---- search and the other slots ----
    void softKeyEditSlot(QString text);
    void keyboard_pushButton_clicked();
    void fruitRightClickSlot(QString id, QString name);
    void deleteRecordClosed(QString bh);
    void updateSacleTimeSlot(QStringList &skuList, QStringList &nameList);
    void syncDataCountSlot(int count);
    void scaleTransferNotStoredSlot(int count);
    void reminderMsgSlot(QString msg);
    void preLearnDone(int code, QString &result);
    void upgradeInfoSlot(QString &ver, QString &url, QString &mode);
    void btProgressSlot(int progress);
    void rebootSlot();
    void serialOpenFailSlot();
    void serialErrorSlot();
    // The hub started a new reader: the watchdog watches it from its first
    // wait, with its retries counted anew.
    void watchScaleReader();
    void updateProductCount();

private slots:
    // Bound to the form by object name.
    void on_pushButton_setting_clicked();
    void on_pushButton_menu_clicked();
    void on_pushButton_hide_keyboard_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_peel_clicked();
    void on_pushButton_zero_clicked();
    void on_pushButton_unit_change_clicked(bool checked);
    void on_pushButton_unit_change_perment_clicked(bool checked);
    void on_pushButton_amount_change_clicked(bool checked);
    void on_pushButton_discount_clicked(bool checked);
    void on_pushButton_pre_pack_clicked(bool checked);
    void on_pushButton_rec_clicked();
    void on_lineEdit_search_textChanged(const QString &arg1);
    void on_pushButton_feed_clicked();
    void on_pushButton_repeal_clicked();
    void on_pushButton_pause_clicked(bool checked);
    void on_pushButton_print_clicked();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // ---- window (scalewidget.cpp) ----
    void connectService();
    void connectReader();
    void reloadPermissions();
    void reloadDisplay();
    void reloadRecognition();
    void reloadLogo();
    // Dims the window while `holder` (a dialog or a busy box) is open.
    void showMask(QWidget *holder);
    void toast(const QString &text, bool wordWrap = false, int msec = 1500, int yOffset = 0);
    // A notice the clerk did not ask for right now (the service, the scale
    // transfer, the import): over this window while it is up, else where
    // the person is (the settings window, on top).
    void notice(const QString &text, bool wordWrap = false, int msec = 1500, int yOffset = 0);
    // The box, shown; it deletes itself when closed.
    YaloMessageBox *messageBox(const QString &text, int buttons, int seconds, QObject *context = nullptr,
                               std::function<void()> onEnter = {}, std::function<void()> onCancel = {});
    void showAddress();
    static bool isSet(const QString &value, bool byDefault);

    // ---- weighing (scalewidgetweighing.cpp) ----
    void reloadWeighing();
    void showReading(const SerialData &data);
    void setTareText(const QString &kg);
    void confirmTare();
    bool checkCapacity(double weight);
    QString weightText(double kg) const;
    int weightDecimals() const;   // the places a weight is shown with (the scale's setting)

    // ---- recognition (scalewidgetrecognition.cpp) ----
    void showCandidates(const QString &where, const QVariantList &binds, int page);
    void buildTiles(int n);
    void refreshPriceBoxes(int index);
    void clearTiles();
    void scrollRows(int rows);
    void lazyLoad(int value);
    int rowPitch() const;

    // ---- pick (scalewidgetpick.cpp) ----
    bool openChangeDialog(bool piece, bool withPrice);
    void prePackClosed();
    void recLearn();
    void openChangePriceFor(int type, bool isZero);
    void copyRecognitionPicture(FLDATA &record);
    QString priceUnitText(const QString &unit) const;

    // ---- search (scalewidgetsearch.cpp) ----
    void clearSearch();
    // A pick of `code` the store no longer sells (`refusal`, what the clerk
    // is told): nothing learned, nothing to undo after it.
    void refuseProductSale(const QString &code, const QString &refusal);
    // The goods on the platter are not those of the recognition shown (they
    // were lifted, or another weighing starts): no pick learns from it or
    // keeps its picture any more.
    void weighingChanged();
    // A reading of the scale: a weighing ends only when the goods on the
    // platter change (see PlatterWatch).
    void followGoods(const SerialData &data);
    QStringList filteredCodes() const;
    QStringList noLearnKeywords() const;

    SqLite *store() const;
    YaloHttpThread *service() const;
    SerialThread *reader() const;

    Ui::ScaleWidget *ui;
    WindowCover *mask = nullptr;               // goes with the last window that holds it
    QPointer<Waiting> startupWaiting;
    QPointer<Waiting> relearnWaiting;
    QPointer<DeleteRecord> deleteRecordDialog;
    QPointer<QWidget> zeroPriceQuestion;   // the pick's zero-price question while it is open
    SettingMenu *settingMenu = nullptr;
    bool ready = false;
    bool changeAllowed = false;
    bool discountAllowed = false;
    bool zeroPriceChange = true;
    bool zeroPriceTip = false;
    bool zeroRec = true;
    bool showImage = true;
    bool takePhoto = false;
    bool stable = false;
    bool resultShown = false;
    float unitFactor = 1.0f;
    QString tareText = QStringLiteral("0");
    int columns = 0;
    int nameFontSize = 0;
    int priceFontSize = 0;
    int numberFontSize = 0;
    int noticeState = 0;
    bool recognizing = false;
    qint64 requestTime = 0;
    qint64 replyTime = 0;
    int pressedButton = 0;
    QList<FLDATA> pendingCandidates;
    CandidateTilePool *tilePool = nullptr;   // child: the table's tiles, kept for the next list
    PickLearning *pickLearning = nullptr;    // child: what the latest pick taught, for its undo
    PriceInfo priceInfo;
    QString lastPrintedCode;
    QString recognitionPicture;
    qint64 shownRecognition = 0;   // the service's id of the recognition shown; 0: none
    qint64 pickRecognition = 0;    // the recognition shown at the pick's touch: what it learns from
    QString pickPicture;           // the recognition picture at the pick's touch
    quint64 pickWeighing = 0;      // weighingSerial at the pick's touch
    quint64 weighingSerial = 0;        // changes with every weighingChanged
    quint64 recognitionWeighing = 0;   // weighingSerial when the last request started
    PlatterWatch platterWatch;         // when the goods on the platter change
    int loadedBatches = 0;
    int rowCount = 0;
    bool clearingSearch = false;
    bool autoTareArmed = false;
    qint64 menuHiddenAt = 0;
    bool relearnDone = false;
    RelearnPoller *relearnPoller = nullptr;   // child: the window's one progress question
    UpgradeInfoRetry upgradeRetry;
    bool tarePending = false;
    float pendingTare = 0;
    QTimer serialWatchdog;
    int bottomHeight = 0;
    int serialRetries = 0;
    float presetTare = 0;
    double currentWeight = 0;
    double readingKg = 0;         // the last reading, also under the mask or over the capacity: a pick goes out with it
    SerialData lastReading;       // that reading whole: its stability, and what is shown when the pick goes
    bool weightInvalid = false;   // "无效重量" is shown: no weight to sell by
    QString tareUnitText;
    float tareUnitFactor = 1.0f;
    double maxWeight = 15;

    quint64 recognitionSerial = 0;   // the request whose reply the window waits for
    int recognitionGeneration = 0;   // ends the guard of an earlier request only
    bool bottomHeightKept = false;
};
