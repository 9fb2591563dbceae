#pragma once

#include <QObject>

#include <memory>

#include "fakeyaloserver.h"
#include "fakeyaloservice.h"

// The exported functions against real gRPC servers on loopback. Declared here
// so that moc never reads the test bodies with their raw JSON strings.
class TstYaloGrpc : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void notInitBeforeInit_data();
    void notInitBeforeInit();
    void requestAndDocument_data();
    void requestAndDocument();
    void largePicture();
    void unInitKeepsClient();
    void secondInitSwitchesTarget();
    void unreachableService_data();
    void unreachableService();
    void unusableTarget_data();
    void unusableTarget();
    void unimplementedOperation_data();
    void unimplementedOperation();
    void deadlineEndsSilentCall();
    void hugeTimeoutStillWaits_data();
    void hugeTimeoutStillWaits();
    void concurrentCalls();
    void initWhileCallsRun();
    void cleanup();
    void cleanupTestCase();

private:
    FakeYaloService service;
    FakeYaloService otherService;
    std::unique_ptr<FakeYaloServer> server;
    std::unique_ptr<FakeYaloServer> otherServer;
};
