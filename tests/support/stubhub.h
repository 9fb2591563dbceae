#pragma once

// A small stand-in of the hub for tests of the code below it: every answer is
// a public member a test sets. While it lives it is HubInterface::instance();
// the hub it replaced comes back when it goes. Header-only: only tests that
// link the front end use it.

#include <QFile>
#include <functional>
#include <QHash>
#include <QList>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "hubinterface.h"

class StubHub : public HubInterface
{
public:
    StubHub()
        : previous(HubInterface::instance())
    {
        HubInterface::setInstance(this);
    }

    ~StubHub() override
    {
        if (HubInterface::instance() == this)
            HubInterface::setInstance(previous);
    }

    StubHub(const StubHub &) = delete;
    StubHub &operator=(const StubHub &) = delete;

    // ---- what a test sets (the hub's defaults before start-up) ----
    SqLite *sqLite = nullptr;
    QHash<QString, QString> styleSheets;      // by top-level key of the style table
    QHash<QString, QString> shownUnits;       // stored word -> shown text; others show as stored
    bool chinese = true;
    int mode = 0;
    Speaker *speakerObject = nullptr;
    YaloLabelPrinter *printer = nullptr;
    LabelPrint labelType0;
    LabelPrint labelType2;
    YaloHttpThread *client = nullptr;
    SerialThread *reader = nullptr;
    Fetching *fetching = nullptr;   // POS import
    YaloSendInput *posLink = nullptr;
    SyncListener *syncListener = nullptr;
    QPointer<QWidget> panel;
    QPointer<QWidget> launcher;
    QPointer<QWidget> scaleFront;
    QPointer<QWidget> settings;
    bool recognitionArmed = true;
    bool locked = false;
    bool otherWindowOpen = false;
    bool settingOpen = false;

    // Fills styleSheets from the style table (:/qss/qss.json) by its
    // top-level keys, the settings window's pages as "Setting<Page>".
    void loadStyleTable()
    {
        QFile file(QStringLiteral(":/qss/qss.json"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
            if (it.value().isString())
                styleSheets.insert(it.key(), it.value().toString());
        }
        const QJsonObject pages = root.value(QStringLiteral("SettingWidget")).toObject();
        for (auto it = pages.constBegin(); it != pages.constEnd(); ++it) {
            QString page = it.key();
            page[0] = page.at(0).toUpper();
            styleSheets.insert(QStringLiteral("Setting") + page, it.value().toString());
        }
    }

    // ---- what a test reads: the hub actions asked for ----
    int sendInputStarts = 0;
    int positionWidgetOpens = 0;
    int mainWidgetShows = 0;
    QList<bool> mainWidgetHides;              // the force argument of each request
    int settingWidgetOpens = 0;
    int settingWidgetCloses = 0;
    int scaleWidgetShows = 0;
    QList<QPair<int, int>> pluginModeChanges;   // (old, new) of each rebuild asked for
    int languageLoads = 0;
    QString versionText = QStringLiteral("3.5.0");
    // ---- system and weighing pages ----
    QList<QPair<bool, QString>> restoreRequests;   // (restore, archive) of each request
    int trayIconRebuilds = 0;
    int scaleReaderApplies = 0;
    std::function<void()> onApplyScaleReader;   // a test's rebuild of the reader

    // ---- HubInterface ----
    SqLite *store() const override { return sqLite; }
    QString styleSheet(const QString &name) const override { return styleSheets.value(name); }
    QString unitToDisplay(const QString &unit) const override { return shownUnits.value(unit, unit); }
    QString unitToSource(const QString &shown) const override
    {
        const QString stored = shownUnits.key(shown);
        return stored.isEmpty() ? shown : stored;
    }
    bool isChinese() const override { return chinese; }
    int pluginMode() const override { return mode; }
    Speaker *speaker() override { return speakerObject; }
    YaloLabelPrinter *labelPrinter() const override { return printer; }
    LabelPrint appliedLabelType0() const override { return labelType0; }
    LabelPrint appliedLabelType2() const override { return labelType2; }
    YaloHttpThread *serviceClient() const override { return client; }
    SerialThread *scaleReader() const override { return reader; }
    Fetching *posImport() const override { return fetching; }   // POS import
    YaloSendInput *sendInput() const override { return posLink; }
    SyncListener *deviceSync() const override { return syncListener; }

    QWidget *mainWidget() const override { return panel; }
    QWidget *floatingWidget() const override { return launcher; }
    QWidget *scaleWidget() const override { return scaleFront; }
    QWidget *settingWidget() const override { return settings; }
    QWidget *dialogParent() const override { return mode == 1 ? scaleFront.data() : panel.data(); }

    bool isRecognitionArmed() const override { return recognitionArmed; }
    void setRecognitionArmed(bool armed) override { recognitionArmed = armed; }
    bool isLocked() const override { return locked; }
    void setLocked(bool value) override { locked = value; }
    bool isOtherWindowOpen() const override { return otherWindowOpen; }
    void setOtherWindowOpen(bool open) override { otherWindowOpen = open; }
    bool isSettingOpen() const override { return settingOpen; }

    void startSendInput() override { ++sendInputStarts; }
    void openPositionWidget() override { ++positionWidgetOpens; }
    void showMainWidget() override { ++mainWidgetShows; }
    void hideMainWidget(bool force) override { mainWidgetHides << force; }
    void newSettingWidget() override { ++settingWidgetOpens; }

    void settingWidgetClosed() override
    {
        ++settingWidgetCloses;
        otherWindowOpen = false;
    }
    void showScaleWidget() override { ++scaleWidgetShows; }
    int mainWidgetReloads = 0;
    void reloadMainWidgetOnShow() override { ++mainWidgetReloads; }
    void changePluginMode(int oldMode, int newMode) override
    {
        pluginModeChanges.append({oldMode, newMode});
        mode = newMode;
    }
    void setPluginMode(int newMode) override { mode = newMode; }
    void loadLanguage() override { ++languageLoads; }
    QString version() const override { return versionText; }
    void setRestoreBackup(bool restore, QString archiveName) override { restoreRequests.append({restore, archiveName}); }
    void newTrayIcon() override { ++trayIconRebuilds; }
    void applyScaleReader() override
    {
        ++scaleReaderApplies;
        if (onApplyScaleReader)
            onApplyScaleReader();
    }

    // ---- side panel ----
    QString dbVersionText;                    // empty: the program's first run
    QObject *fetchingPart = nullptr;
    bool floatEnabled = false;
    QString getDbVersion() const override { return dbVersionText; }
    QObject *getFetching() const override { return fetchingPart; }
    void setFloatEnabled(bool enabled) override { floatEnabled = enabled; }

    // ---- AI page (the panel opens fast learning and filters codes too) ----
    QList<bool> fastLearningOpens;            // the styled argument of each request
    int absentCodeFilters = 0;
    void newFastLearning(bool styled) override { fastLearningOpens << styled; }
    void filterAbsentProductCode() override { ++absentCodeFilters; }
    // ---- AI page ----
    int fastLearningCloses = 0;
    void closeFastLearning() override { ++fastLearningCloses; }

private:
    HubInterface *previous;
};
