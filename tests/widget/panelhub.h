#pragma once

// A small stand-in of the hub for the side panel's widgets: the store, the
// real style table, a unit map, and a record of the panel show and hide
// requests. It makes itself the process's hub while it lives.

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "hubinterface.h"

class PanelHub : public HubInterface
{
public:
    explicit PanelHub(SqLite *store = nullptr)
        : db(store)
    {
        HubInterface::setInstance(this);
    }
    ~PanelHub() override { HubInterface::setInstance(nullptr); }

    // Sheets come from the program's own style table, or from `sheets` when
    // a test put an entry there.
    void useStyleTable()
    {
        QFile file(QStringLiteral(":/qss/qss.json"));
        if (file.open(QIODevice::ReadOnly))
            table = QJsonDocument::fromJson(file.readAll()).object();
    }

    SqLite *store() const override { return db; }
    QString styleSheet(const QString &name) const override
    {
        return sheets.contains(name) ? sheets.value(name) : table.value(name).toString();
    }
    QString unitToDisplay(const QString &unit) const override { return units.value(unit, unit); }
    QString unitToSource(const QString &shown) const override { return units.key(shown, shown); }
    bool isChinese() const override { return true; }
    int pluginMode() const override { return 0; }
    Speaker *speaker() override { return nullptr; }
    YaloLabelPrinter *labelPrinter() const override { return nullptr; }
    LabelPrint appliedLabelType0() const override { return LabelPrint(); }
    LabelPrint appliedLabelType2() const override { return LabelPrint(); }
    YaloHttpThread *serviceClient() const override { return nullptr; }
    SerialThread *scaleReader() const override { return nullptr; }
    Fetching *posImport() const override { return nullptr; }   // POS import
    YaloSendInput *sendInput() const override { return nullptr; }
    SyncListener *deviceSync() const override { return nullptr; }
    QWidget *mainWidget() const override { return nullptr; }
    QWidget *floatingWidget() const override { return nullptr; }
    QWidget *scaleWidget() const override { return nullptr; }
    QWidget *settingWidget() const override { return nullptr; }
    QWidget *dialogParent() const override { return nullptr; }
    bool isRecognitionArmed() const override { return armed; }
    void setRecognitionArmed(bool value) override { armed = value; }
    bool isLocked() const override { return locked; }
    void setLocked(bool value) override { locked = value; }
    bool isOtherWindowOpen() const override { return otherOpen; }
    void setOtherWindowOpen(bool open) override { otherOpen = open; }
    bool isSettingOpen() const override { return false; }
    void startSendInput() override {}
    void openPositionWidget() override {}
    void showMainWidget() override { ++showRequests; }
    void hideMainWidget(bool force) override { hideRequests << force; }
    void newSettingWidget() override {}
    void settingWidgetClosed() override {}
    void reloadMainWidgetOnShow() override {}
    void showScaleWidget() override {}
    void changePluginMode(int, int) override {}
    void setPluginMode(int) override {}
    void loadLanguage() override {}
    QString version() const override { return QStringLiteral("3.5.0"); }
    // ---- side panel ----
    QString getDbVersion() const override { return QString(); }
    QObject *getFetching() const override { return nullptr; }
    void setFloatEnabled(bool) override {}
    void newFastLearning(bool) override {}
    void filterAbsentProductCode() override {}
    void closeFastLearning() override {}
    // ---- system and weighing pages: not used by the panel ----
    void setRestoreBackup(bool, QString) override {}
    void newTrayIcon() override {}
    void applyScaleReader() override {}

    QHash<QString, QString> sheets;
    QHash<QString, QString> units;   // stored word -> shown text
    int showRequests = 0;
    QList<bool> hideRequests;        // the force argument of each request

private:
    SqLite *db;
    QJsonObject table;
    bool armed = true;
    bool locked = false;
    bool otherOpen = false;
};
