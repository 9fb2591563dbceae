#pragma once

// The hub as the import sees it: a store and the service client, set by the
// test. Everything else is absent.

#include "hubinterface.h"
#include "labelprint.h"

class StandInHub : public HubInterface
{
public:
    SqLite *storeSet = nullptr;
    YaloHttpThread *client = nullptr;
    bool chinese = true;

    SqLite *store() const override { return storeSet; }
    QString styleSheet(const QString &) const override { return QString(); }
    QString unitToDisplay(const QString &unit) const override { return unit; }
    QString unitToSource(const QString &shown) const override { return shown; }
    bool isChinese() const override { return chinese; }
    int pluginMode() const override { return 0; }
    Speaker *speaker() override { return nullptr; }
    YaloLabelPrinter *labelPrinter() const override { return nullptr; }
    LabelPrint appliedLabelType0() const override { return LabelPrint(); }
    LabelPrint appliedLabelType2() const override { return LabelPrint(); }
    YaloHttpThread *serviceClient() const override { return client; }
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
};
