#pragma once

#include <QList>
#include <QString>

#include "labelprint.h"

class Fetching;
class QObject;
class QWidget;
class SerialThread;
class SqLite;
class Speaker;
class SyncListener;
class YaloHttpThread;
class YaloLabelPrinter;
class YaloSendInput;

// What the code below the hub (widgets, utils/, goods_data/, thread/, the
// screens and their helpers) uses of the hub. The hub (ManagerWidget)
// implements it; a test sets a small stand-in of its own, so that a widget is
// testable without a hub. Only the hub's own files include managerwidget.h.
class HubInterface
{
public:
    virtual ~HubInterface() = default;

    // The hub of this process, or the stand-in a test set; nullptr before
    // either exists.
    static HubInterface *instance();
    // Sets the process-wide hub (the hub at its creation, a test's stand-in);
    // nullptr forgets it.
    static void setInstance(HubInterface *hub);

    // ---- what the screens read ----
    virtual SqLite *store() const = 0;
    // A form's style sheet by its top-level key in the style table.
    virtual QString styleSheet(const QString &name) const = 0;
    // Unit words: stored word -> shown text and back.
    virtual QString unitToDisplay(const QString &unit) const = 0;
    virtual QString unitToSource(const QString &shown) const = 0;
    virtual bool isChinese() const = 0;
    // 0 side panel, 1 scale front end, 2 side panel that also prints each pick.
    virtual int pluginMode() const = 0;
    virtual Speaker *speaker() = 0;
    virtual YaloLabelPrinter *labelPrinter() const = 0;
    // The label templates applied for weighed (type 0) and piece (type 2) goods.
    virtual LabelPrint appliedLabelType0() const = 0;
    virtual LabelPrint appliedLabelType2() const = 0;
    // The long-lived objects below the hub; nullptr while not running.
    virtual YaloHttpThread *serviceClient() const = 0;
    virtual SerialThread *scaleReader() const = 0;
    // ---- POS import (product and data-source pages) ----
    virtual Fetching *posImport() const = 0;
    virtual YaloSendInput *sendInput() const = 0;
    // The device-sync listener; nullptr while not running.
    virtual SyncListener *deviceSync() const = 0;

    // ---- windows dialogs take as parent ----
    virtual QWidget *mainWidget() const = 0;       // side panel
    virtual QWidget *floatingWidget() const = 0;   // side panel's launcher
    virtual QWidget *scaleWidget() const = 0;      // scale front end
    virtual QWidget *settingWidget() const = 0;
    // The window a dialog of the current mode opens over: the scale front
    // end in mode 1, the side panel otherwise (nullptr when neither exists).
    virtual QWidget *dialogParent() const = 0;

    // ---- window-state flags the screens share ----
    virtual bool isRecognitionArmed() const = 0;
    virtual void setRecognitionArmed(bool armed) = 0;
    virtual bool isLocked() const = 0;
    virtual void setLocked(bool locked) = 0;
    virtual bool isOtherWindowOpen() const = 0;
    virtual void setOtherWindowOpen(bool open) = 0;
    // The settings window is open (entered, password given where one is set).
    virtual bool isSettingOpen() const = 0;

    // ---- hub actions the screens start ----
    virtual void startSendInput() = 0;
    virtual void openPositionWidget() = 0;
    virtual void showMainWidget() = 0;    // the panel or the scale front end, by mode
    // Hides the side panel and shows its launcher (or ends the loop when the
    // launcher is off); without force nothing happens while the panel is
    // locked on top or another window is open.
    virtual void hideMainWidget(bool force) = 0;
    virtual void newSettingWidget() = 0;  // opens the settings window

    // ---- settings window ----
    // The settings window was left: the other-window and settings flags clear.
    virtual void settingWidgetClosed() = 0;
    // The side panel applies the stored settings again at its next showing.
    virtual void reloadMainWidgetOnShow() = 0;
    virtual void showScaleWidget() = 0;
    // Rebuilds the main windows for a change into or out of mode 1.
    virtual void changePluginMode(int oldMode, int newMode) = 0;
    // A change between modes 0 and 2: the windows stay, the mode holds at once.
    virtual void setPluginMode(int mode) = 0;
    // Installs the translator of the stored `language`.
    virtual void loadLanguage() = 0;
    virtual QString version() const = 0;

    // ---- side panel ----
    // The database version read at start; empty on the program's first run.
    virtual QString getDbVersion() const = 0;
    // The POS import (a Fetching); nullptr while not running.
    virtual QObject *getFetching() const = 0;
    // Whether hiding the panel shows its floating launcher.
    virtual void setFloatEnabled(bool enabled) = 0;
    virtual void newFastLearning(bool styled) = 0;
    // Asks the service to drop learned codes that the catalogue no longer has.
    virtual void filterAbsentProductCode() = 0;
    // The fast learning window is leaving: the hub forgets and closes it.
    virtual void closeFastLearning() = 0;
    // ---- system and weighing pages of the settings window ----
    // The shut-down puts the named daily backup back before the restart.
    virtual void setRestoreBackup(bool restore, QString archiveName) = 0;
    // Rebuilds the tray icon from the stored logo and title.
    virtual void newTrayIcon() = 0;
    // Sets the scale reader up anew from the stored scale settings for the
    // trigger the device runs: under the weight trigger it reads the scale,
    // under a network one it is held stopped (its port may be the POS's).
    // The one place that starts and stops it: at a start, from the pages
    // that change the trigger or the scale, and at the end of a sync.
    virtual void applyScaleReader() = 0;
};

// The hub's local store; nullptr while there is no hub or it has no store.
SqLite *hubStore();
