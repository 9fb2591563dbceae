#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "hubinterface.h"

// The hub as the sync code sees it: a store, the style table, and nothing
// else running.
class HubStandIn : public HubInterface
{
public:
    explicit HubStandIn(SqLite *store) : sqlite(store) { HubInterface::setInstance(this); }
    ~HubStandIn() override { HubInterface::setInstance(nullptr); }

    SqLite *store() const override { return sqlite; }
    QString styleSheet(const QString &name) const override
    {
        QFile table(QStringLiteral(":/qss/qss.json"));
        if (!table.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(table.readAll()).object().value(name).toString();
    }
    QString unitToDisplay(const QString &unit) const override { return unit; }
    QString unitToSource(const QString &shown) const override { return shown; }
    bool isChinese() const override { return true; }
    int pluginMode() const override { return 0; }
    Speaker *speaker() override { return nullptr; }
    YaloLabelPrinter *labelPrinter() const override { return nullptr; }
    LabelPrint appliedLabelType0() const override { return {}; }
    LabelPrint appliedLabelType2() const override { return {}; }
    YaloHttpThread *serviceClient() const override { return nullptr; }
    SerialThread *scaleReader() const override { return nullptr; }
    YaloSendInput *sendInput() const override { return nullptr; }
    QWidget *mainWidget() const override { return nullptr; }
    QWidget *floatingWidget() const override { return nullptr; }
    QWidget *scaleWidget() const override { return nullptr; }
    QWidget *settingWidget() const override { return nullptr; }
    QWidget *dialogParent() const override { return nullptr; }
    bool isRecognitionArmed() const override { return false; }
    void setRecognitionArmed(bool) override {}
    bool isLocked() const override { return false; }
    void setLocked(bool) override {}
    bool isOtherWindowOpen() const override { return false; }
    void setOtherWindowOpen(bool) override {}
    void startSendInput() override {}
    void openPositionWidget() override {}
    void showMainWidget() override {}
    void newSettingWidget() override {}

private:
    SqLite *sqlite;
};
