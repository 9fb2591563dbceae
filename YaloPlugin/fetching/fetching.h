#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>

#include "fetchingdata.h"
#include "posconnection.h"

class QTimer;
class DbTestThread;
struct ImportJob;

// Brings the shop's product master data from the POS program's database into
// the product table `pr`: on the refresh timer or by hand, it tests the
// connection on a thread of its own, runs the data source's statement on the
// global thread pool on a read-only connection, and writes the rows in the
// GUI thread. One instance, made by the hub at start-up.
class Fetching : public QObject
{
    Q_OBJECT
public:
    explicit Fetching(QObject *parent = nullptr);
    // Cuts the worker's connection and waits a few seconds for it and the
    // running connection tests; whatever still runs then is left to end on
    // its own and no longer touches the engine.
    ~Fetching() override;

    // Starts an import cycle unless one is under way or imports are paused;
    // `quiet` 0 announces the number of products received. The import's
    // number, which its notices carry; 0 when it did not start (under way,
    // paused, no data source): an import asked for by hand (`quiet` 0) then
    // gets the reason as a notice of no operation.
    quint64 startFetch(int quiet);
    void setPaused(bool paused);
    // A connection test; its result comes as testRes (and its notice) with
    // the number returned here.
    quint64 testConnection(const FetchingData &source);
    // 1 switches timed fetching on, anything else off.
    void setAutoFetch(int mode);
    void resetRefreshTimer(bool unchanged);
    // Imports the data source in force and keeps the refresh timer at its
    // interval. Asked while an import of another source runs, the import is
    // owed: the data source then in force is imported once the running one
    // ends, whichever way it ends, if its mode is still timed.
    void startTimedFetch();
    // The watchdog of a connection test, 1000 ms unless set (a loaded test
    // machine needs longer).
    void setTestTimeout(int ms);
    // How long an import waits for a POS server that stops answering,
    // in seconds; posReadTimeoutSeconds unless set.
    void setReadTimeout(int seconds);

signals:
    // A notice for the person; `operation` is the number of the import or
    // test that it ends, 0 when it ends none that was asked for.
    void reminderMsg(QString msg, quint64 operation);
    void testRes(bool succ, quint64 test);
    void syncData(QStringList &skuList, QStringList &nameList);
    // From the worker: the result's column names in order, the index of
    // "mc", "zjf", "tp", "jzfs" and "dw" (-1 when missing), the rows as lists
    // of values, and per row its first and second value as text (code, name).
    void fetchFinish(QStringList fields, QHash<QString, int> fieldMap, QList<QVariantList> values,
                     QStringList skuList, QStringList nameList);

private:
    quint64 startTest(const FetchingData &source, bool watched);
    // The worker: runs on the global thread pool and reaches the engine only
    // through `job`, so that it may outlive it.
    static void syncThread(QString sql, FData source, std::shared_ptr<ImportJob> job);
    void onTestResult(quint64 test, bool ok);
    void onTestTimeout();
    void beginFetch();
    void onFetchFinish(QStringList fields, QHash<QString, int> fieldMap, QList<QVariantList> values,
                       QStringList skuList, QStringList nameList);
    void applyTimedFetchSwitch();
    void stopTimedFetch();
    // Every import cycle ends here, in the GUI thread, after its notice.
    void importEnded();
    int writeProducts(const QStringList &columns, const QList<QVariantList> &rows);
    void requestMissingPictures();

    std::atomic_bool busy{false};       // an import cycle is under way
    QTimer *testTimer = nullptr;        // watchdog of a connection test, 1000 ms
    QTimer *refreshTimer = nullptr;     // timed fetching
    bool paused = false;
    bool quiet = true;
    bool owedImport = false;            // timed fetching of another source was applied while an import ran
    FetchingData importedSource;        // what the running import reads
    int readTimeout;                    // seconds, for the worker's connection

    quint64 lastTest = 0;               // tests are numbered from 1
    quint64 importTest = 0;             // the test that belongs to the running import; 0 when none
    quint64 runningImport = 0;          // the number of the import under way; 0 when none
    quint64 watchedTest = 0;            // the test testTimer watches; 0 when none
    QSet<quint64> expiredTests;         // answered by the watchdog: their own result comes too late
    QHash<quint64, FetchingData> testedSources;   // what each test in flight tests
    QList<QPointer<DbTestThread>> tests;
    std::shared_ptr<ImportJob> job;     // the last worker's; its stop flag is set by the destructor
};

// The refresh interval of the data source in force, in milliseconds; -1 for
// none (frequency code above 11, or the selected preset is gone).
int refreshInterval();
// Opens the connection "FetchDb" (of the calling thread) to the data source,
// read-only, its reads waiting `readTimeout` seconds for a stalled server;
// false when it does not open.
bool openFetchDatabase(QSqlDatabase &database, FData &source, int readTimeout = posReadTimeoutSeconds);
