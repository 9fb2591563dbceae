#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>

#include "camerainfo.h"
#include "goodslabeldata.h"
#include "platterwatch.h"
#include "priceinfo.h"
#include "serialdata.h"
#include "upgradeinforetry.h"

namespace Ui {
class MainWidget;
}

class CandidateTilePool;
class FunctionMenu;
class NineKey;
class PickLearning;
class QAbstractButton;
class QPushButton;
class QTimer;
class RelearnPoller;
class SettingMenu;
class SoftKey;
class Waiting;

// Times of the last recognition request and reply, milliseconds since the
// epoch, for the log lines.
extern qint64 g_recRequestTime;
extern qint64 g_recReplyTime;

// The side panel beside the shop's POS program (plug-in modes 0 and 2): a
// frameless, always-on-top tool window with the weight, the candidate tiles
// of a recognition, the picked product and the panel's buttons. The hub makes
// one and shows, hides and rebuilds it. GUI thread only.
//
// The class is split by subject over several files: the window itself
// (mainwidget.cpp), the recognition cycle (mainwidgetrecognition.cpp), the
// pick with its price change (mainwidgetpick.cpp), settings, layout and
// buttons (mainwidgetlayout.cpp), weighing (mainwidgetweighing.cpp), the
// product search (mainwidgetsearch.cpp) and the notices
// (mainwidgetnotices.cpp).
class MainWidget : public QWidget
{
    Q_OBJECT
public:
    // startingUp: built at program start, disabled under the start-up
    // overlay until the service's initialisation result arrives. rebuilt:
    // replaces a panel destroyed by a rebuild (nothing depends on it).
    MainWidget(bool startingUp, bool rebuilt, QWidget *parent = nullptr);
    ~MainWidget() override;

    // ---- window ----
    void loadLogoAndTitle();
    void applyStartupPlacement();

    // ---- recognition cycle ----
    // Loads the products a condition selects (values bound from `binds`) and
    // shows them as tiles on page `page` of the result stack; with `order`
    // (codes by rank) the products come in that order.
    void showCandidates(const QString &where, int page, const QVariantList &binds = {},
                        const QStringList &order = {});
    // Adds up to `count` tiles (all when negative) from the front of `candidates`.
    void showMoreTiles(int count);
    void loadRecognitionSettings();
    // The request the panel waits for; 0 before the first.
    quint64 pendingRecognition() const { return recognitionRequest; }
    // The question for the program's upgrade while the service has none.
    const UpgradeInfoRetry &upgradeQuestion() const { return upgradeRetry; }

    // ---- pick and hand-off ----
    void doPressAct();
    // The panel after the POS got the pick: the product shown, announced, learned.
    void pickHandedOver();
    void learnPick();
    // mode 0: an ordinary pick, 1: a product priced 0. True when the price
    // change dialog opened; the pick then goes on in priceEntered.
    bool openPriceChange(int mode);
    const PriceInfo &currentPick() const { return pick; }
    // A pick is being handed over, or waits to be sent again after a failed
    // hand-off: its outcome is told on the panel, which therefore stays up.
    bool holdsPick() const { return handOffUnderWay || retryHeld; }
    // A notice the clerk did not ask for right now, told where it is seen:
    // over the panel while it is up, else over the window in front or on
    // top, over what the clerk looks at then (the launcher, the POS).
    void notice(const QString &text, bool wordWrap, int msec, int yOffset = 0);

    // ---- settings, layout and buttons ----
    void loadPanelSettings();
    void loadDisplaySettings();
    void setReloadOnShow(bool reload);
    void initMainButtons();
    void bindMainButton(QAbstractButton *button);
    void createFunctionMenu();
    void hideSoftKey();
    bool isPopupOpen() const;
    // The pick's open price dialog, piece-count keypad or zero-price
    // question, where the clerk may be typing or answering; null when there
    // is none. A rebuild waits for it.
    QWidget *openPickDialog() const;

    // ---- weighing ----
    void updateWeightDisplay(const SerialData &data);
    bool isInvalidWeight(double kg);
    // The decimal places a weight is shown with (the scale's setting).
    static int weightDecimals();
    void showTare(QString kgText);
    void loadWeightSettings();
    void setScaleRange(int index);
    void setWeightUnit(int unitId, const QString &decimalType);
    void showFirstTileAmount(int index);
    void setTareInputUnit(int unitId);
    double currentTare() const;

signals:
    void updateWeight(QString weight);

public slots:
    // ---- window ----
    void initSlot(bool success);
    void rebootSlot();

    // ---- recognition cycle ----
    void softKeyRecSlot(int topMode);
    void serialData2Slot(const SerialData &data);
    void recSigSlot(int topMode);
    void on_pushButton_rec_clicked();
    void searchHttpSlot(const QString &reply);
    void getCameraSlot(QList<CameraInfo> list);

    // ---- pick and hand-off ----
    void tileClicked(QString code, FLDATA data, double unitPrice, double ratio, bool isBaned);
    void pieceCountEntered(QString &text);
    void priceEntered(QString &price, int flag);

    // ---- price change and discount ----
    void pushButton_price_clicked(bool checked);
    void pushButtton_discount_clicked(bool checked);
    void pushButton_price_disabled();
    void pushButton_discount_disabled();

    // ---- settings, layout and buttons ----
    void applyMainButtons(QList<QString> texts);
    void setLocked(bool locked);
    void on_pushButton_function_clicked();
    void on_pushButton_show_key_clicked();
    void on_pushButton_menu_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_repeal_clicked();
    void on_lineEdit_textChanged(QString text);
    void on_pushButton_back_clicked();
    void pushButton_lock_clicked(bool checked);
    void pushButton_hide_clicked();
    void pushButton_fast_learning_clicked();
    void pushButton_point_clicked();
    void pushButton_setting_clicked();

    // ---- weighing ----
    void serialData1Slot(const SerialData &data);
    void pushButton_peel_clicked();
    void pushButton_zero_clicked();
    void tareEnteredSlot(QString &value);
    void scaleWatchdogSlot();
    void scaleErrorSlot();

    // ---- product search ----
    void softKeyEditSlot(QString &text);
    void openLearningRecords(QString id, QString name);

    // ---- notices, prompts and settings access ----
    void fetchSyncDataSlot();
    void getAreaSlot(int x, int y, int w, int h, int areaW, int areaH);
    void btProgressSlot(int progress);
    void syncDataCountSlot(int count);
    void scaleTransferNotStoredSlot(int count);
    // A notice of the import engine; it ends the hand import's busy box only
    // when it ends that import.
    void reminderMsgSlot(const QString &text, quint64 operation);
    void delistedNoticeSlot();
    void on_pushButton_pause_clicked(bool checked);
    void pushButton_fetch_hand_clicked();
    void openSetting();
    void upgradeInfoSlot(QString &version, QString &url, QString &mode);
    void preLearnDone(int code, QString &result);
    void updateSacleTimeSlot(QStringList &skuList, QStringList &nameList);
    void showNoCandidates();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // ---- recognition cycle ----
    // A recognition reply tagged with the request it answers.
    void recognitionReplySlot(quint64 request, const QString &reply);
    // The goods on the platter are not those of the recognition shown (they
    // were lifted, or another weighing starts): no pick learns from it or
    // keeps its picture any more.
    void weighingChanged();
    // Other goods are laid or the goods moved: besides the recognition, a
    // held pick is dropped. Lifting alone keeps it, so that its failure
    // stays in view (the panel is not hidden while a pick is held).
    void nextWeighingStarts();
    // A reading of the scale (or of the POS): a weighing ends only when the
    // goods on the platter change (see PlatterWatch).
    void followGoods(const SerialData &data);

    // ---- pick and hand-off ----
    void openPieceCountKeypad();
    // Whatever makes a new choice (new tiles, 改价/折扣 armed, another
    // weighing) drops a held pick, also one whose failure is still to come.
    void dropHeldPick();
    // A permanent price for the pick's product; false when the store did not take it.
    bool storePermanentPrice(double price);
    // The price change dialog's flags for openPriceChange's `mode`; 0: no
    // dialog opens, the pick goes out at once.
    int priceChangeFlags(int mode) const;
    // A pick of `code` the store no longer sells (`refusal`, what the clerk
    // is told): nothing held, nothing learned, nothing to undo after it.
    void refuseProductSale(const QString &code, const QString &refusal);

    // ---- settings, layout and buttons ----
    void panelMoved(QPoint delta);
    void panelMoveFinished(QPoint delta);
    void windowSizeChanged(int dx, int dy);
    void windowSizeChangedFinish();
    void resetWindowSize();
    void refitTiles();
    void scrollValueChanged(int value);
    // The keyboard's page keys follow where the candidate tiles are scrolled.
    void showPagePosition();
    void pageStep(int step);
    void clearTiles();
    void softKeyHidden();
    void openButtonChooser();

    // ---- notices, prompts and settings access ----
    void passwordEntered(QString &text);
    void openSettingWindow(bool afterPassword);

    // ---- window ----
    Ui::MainWidget *ui;
    SoftKey *softKey = nullptr;              // child: the search keyboard, a window under the panel
    SettingMenu *settingMenu = nullptr;      // child: the panel menu
    QTimer *scaleWatchdog = nullptr;         // child: single shot, scale link watchdog
    QPointer<Waiting> startWaiting;          // the start-up overlay while the service starts
    bool startingUp = false;
    bool rebuilt = false;
    bool panelReady = false;                 // weight triggers and import notices may appear
    bool reloadOnShow = true;                // the next Show applies the settings again
    bool recognitionBusy = false;            // a recognition request is out
    bool recognitionDone = false;            // the item on the platform was handled
    bool popupOpen = false;                  // a question box of the panel is open
    QPointer<QWidget> recordsDialog;         // learning records opened from a tile
    PriceInfo pick;                          // the current pick
    double lastWeight = 0.0;                 // kilograms, the last reading
    bool weightInvalid = false;              // "无效重量" is shown: no weight to sell by
    float displayFactor = 1.0f;              // display units per kilogram

    // ---- recognition cycle ----
    bool isPhoto = false;                    // ask for the recognition picture; a pick keeps it
    bool isImage = true;                     // tiles with pictures
    bool zeroRecognition = true;             // the next recognition needs the platform emptied first
    QString recognitionPicture;              // file name in the service's temporary folder
    qint64 shownRecognition = 0;             // the service's id of the recognition shown; 0: none
    QString lastPickedCode;
    QList<FLDATA> candidates;                // records of the last query not yet tiles
    CandidateTilePool *tilePool = nullptr;   // child: the grid's tiles, kept for the next list
    PickLearning *pickLearning = nullptr;    // child: what the latest pick taught, for its undo
    int tileRowCount = 0;
    int tilePage = 0;
    int tileColumns = 4;                     // the defaults of `show_setting` until it is read
    int nameFontSize = 26;
    int priceFontSize = 24;
    int numberFontSize = 16;
    bool hasCandidates = false;
    QTimer *busyTimer = nullptr;             // child: clears recognitionBusy 3000 ms after a request
    QTimer *requestDelay = nullptr;          // child: the `rec_sleep` wait before a request
    int delayedTop = 0;                      // candidates asked for by the waiting request
    quint64 recognitionRequest = 0;          // the service client's number of the panel's last request
    quint64 weighingSerial = 0;              // changes with every weighingChanged
    quint64 recognitionWeighing = 0;         // weighingSerial when the last request started
    PlatterWatch platterWatch;               // when the goods on the platter change

    // ---- pick and hand-off ----
    QPointer<NineKey> pieceKeypad;
    QPointer<QWidget> zeroPriceQuestion;   // the pick's zero-price question while it is open
    bool handOffUnderWay = false;            // a pick waits for the keyboard-input program
    bool retryHeld = false;                  // `pick` was not handed over: a touch of its code sends it again
    quint64 holdSerial = 0;                  // changes with whatever drops a held pick (new tiles, a weighing)
    bool pickPriceTyped = false;             // the clerk typed the pick's price: a retry keeps it
    qint64 pickRecognition = 0;              // the recognition shown at the pick's touch: what it learns from
    QString pickPicture;                     // the recognition picture at the pick's touch
    quint64 pickWeighing = 0;                // weighingSerial at the pick's touch

    // ---- settings, layout and buttons ----
    QList<QPushButton *> mainButtons;        // pushButton_peel, pushButton_zero, pushButton_price
    FunctionMenu *functionMenu = nullptr;    // child
    qint64 functionMenuHiddenAt = 0;
    qint64 settingMenuHiddenAt = 0;
    int pressedButton = 0;                   // 0 none, 1 left, 2 right
    bool movable = true;
    bool priceChangeEnabled = false;
    bool totalPriceMode = false;
    bool isZeroPriceChange = true;
    bool isZeroPriceTip = false;
    bool scrollEcho = false;                 // guards the two scroll bars against echo

    // ---- weighing ----
    bool isStable = false;
    bool stableConfirmed = false;
    qint64 weightToastState = 0;             // 0 may show, 1 showing, 2 shown and expired
    float tareInputFactor = 1.0f;
    QString tareInputUnitText;
    float presetTare = 0.0f;                 // kilograms
    QString tareText = QStringLiteral("0");  // kilograms
    bool pendingTare = false;
    float pendingTareValue = 0.0f;
    bool clearTareAfterPick = false;
    double maxWeight = 15.0;                 // kilograms
    int watchdogRetries = 0;

    // ---- price change and discount ----
    bool priceChangeArmed = false;
    bool discountArmed = false;

    // ---- notices, prompts and settings access ----
    QPointer<Waiting> relearnWaiting;
    bool relearnFinished = false;
    bool relearnDisabled = false;             // the panel is disabled for the relearning
    RelearnPoller *relearnPoller = nullptr;   // child: the panel's one progress question
    QPointer<Waiting> fetchWaiting;
    quint64 fetchOperation = 0;               // the hand import fetchWaiting waits for
    UpgradeInfoRetry upgradeRetry;
    int cameraArea[6] = {0, 0, 0, 0, 0, 0};

    // ---- settings, weighing, search and notices: helpers ----
public:
    // The product search condition for `text` with its values in `binds`
    // (`exactNumeric`: a text starting with a digit compares codes as
    // numbers; `sort` 0 ascending, 1 descending by code, other: no order).
    static QString searchCondition(const QString &text, bool exactNumeric, int sort, QVariantList &binds);
    // The program that installs an upgrade from a url; the platform updater
    // unless replaced (tests record the call instead).
    void setUpdater(std::function<bool(const QString &url)> updater);
    // The scale watchdog's first wait and its wait between retries, in ms
    // (15000 and 6000); a running watchdog starts again with `firstMs`.
    void setWatchdogIntervals(int firstMs, int retryMs);
    // The hub started a new reader: the watchdog watches it from its first
    // wait, with its retries counted anew.
    void watchScaleReader();

private:
    static QStringList mainButtonFunctions();
    int minimumPanelWidth() const;
    void runUpdater(const QString &url);
    std::function<bool(const QString &url)> startUpdater;
    int watchdogFirstMs = 15000;
    int watchdogRetryMs = 6000;
};
