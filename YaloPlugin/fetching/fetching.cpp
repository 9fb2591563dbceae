#include "fetching.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtConcurrent>

#include "catalogue.h"
#include "dbtestthread.h"
#include "fetchingpresets.h"
#include "hubinterface.h"
#include "productrows.h"
#include "sqlite.h"
#include "yalohttpthread.h"

namespace {

const QString fetchConnectionName = QStringLiteral("FetchDb");

// How long shut-down waits for the worker and the connection tests.
constexpr int shutdownWaitMs = 3000;

} // namespace

// What one worker shares with the engine, which may be gone before the
// worker ends: the worker reaches the engine only through `owner`, under
// `mutex`.
struct ImportJob
{
    QMutex mutex;
    Fetching *owner = nullptr;           // null once the engine is destroyed
    std::function<void()> cancel;        // cuts the worker's open connection; empty while none is open
    std::atomic_bool stopping{false};    // set by the destructor; the worker gives up at its next row
    QSemaphore finished;                 // released once, when the worker ends
    int readTimeout = posReadTimeoutSeconds;
    quint64 import = 0;                  // the number of the import this worker runs
};

Fetching::Fetching(QObject *parent)
    : QObject(parent)
    , readTimeout(posReadTimeoutSeconds)
{
    qRegisterMetaType<QStringList>("QStringList&");
    loadPresets();

    testTimer = new QTimer(this);
    testTimer->setInterval(1000);
    connect(testTimer, &QTimer::timeout, this, &Fetching::onTestTimeout);

    refreshTimer = new QTimer(this);
    refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    connect(refreshTimer, &QTimer::timeout, this, [this] { startFetch(1); });

    qRegisterMetaType<QHash<QString, int>>();
    qRegisterMetaType<QList<QVariantList>>();
    connect(this, &Fetching::fetchFinish, this, &Fetching::onFetchFinish, Qt::QueuedConnection);

    applyTimedFetchSwitch();
}

Fetching::~Fetching()
{
    // A server that stops answering must not hold shut-down: the worker's
    // connection is cut, and whatever still runs after a few seconds is left.
    const QDeadlineTimer deadline(shutdownWaitMs);
    if (job) {
        {
            QMutexLocker lock(&job->mutex);
            job->stopping = true;
            if (job->cancel)
                job->cancel();
        }
        if (!job->finished.tryAcquire(1, qMax<qint64>(0, deadline.remainingTime())))
            qWarning() << "import: the worker has not ended; it is left to end on its own";
        QMutexLocker lock(&job->mutex);
        job->owner = nullptr;
    }
    for (const QPointer<DbTestThread> &test : qAsConst(tests)) {
        if (test && !test->wait(deadline)) {
            // Its result no longer reaches this object; it deletes itself when it ends.
            qWarning() << "import: a connection test has not ended; it is left to end on its own";
            test->setParent(nullptr);
        }
    }
}

quint64 Fetching::startFetch(int quiet)
{
    if (busy || paused) {
        if (quiet == 0)
            emit reminderMsg(busy ? tr("正在取数，请稍后再试") : tr("取数已暂停"), 0);
        return 0;
    }
    this->quiet = quiet != 0;
    busy = true;
    FetchingData source;
    if (!readDataSource(source)) {
        busy = false;
        if (quiet == 0)
            emit reminderMsg(tr("所选取数模板不存在"), 0);
        return 0;
    }
    importedSource = source;
    // The import is known by the number of its connection test.
    importTest = startTest(source, true);
    runningImport = importTest;
    return runningImport;
}

void Fetching::setPaused(bool paused)
{
    this->paused = paused;
}

quint64 Fetching::testConnection(const FetchingData &source)
{
    return startTest(source, timedFetchInForce());
}

quint64 Fetching::startTest(const FetchingData &source, bool watched)
{
    const quint64 test = ++lastTest;
    auto *thread = new DbTestThread(this);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Each result is tied to its own test; it arrives in the GUI thread. One
    // that comes after the watchdog has answered for its test is stale.
    connect(
        thread, &DbTestThread::testDbSig, this,
        [this, test](bool ok) {
            if (!expiredTests.remove(test))
                onTestResult(test, ok);
        },
        Qt::QueuedConnection);
    thread->setInfo(DbTestInfo{source.ip, source.database, source.port.toInt(), source.account, source.pwd, source.lx});
    testedSources.insert(test, source);
    tests.removeAll(nullptr);
    tests << thread;
    thread->start(QThread::InheritPriority);

    // The watchdog stays with an import's test while that one runs.
    const bool importWatched = importTest != 0 && watchedTest == importTest;
    if (watched && !importWatched) {
        watchedTest = test;
        testTimer->start();
    }
    return test;
}

void Fetching::onTestResult(quint64 test, bool ok)
{
    if (test == watchedTest) {
        testTimer->stop();
        watchedTest = 0;
    }
    const FetchingData tested = testedSources.take(test);
    if (busy && test == importTest) {
        importTest = 0;
        if (ok) {
            beginFetch();
        } else {
            busy = false;
            emit reminderMsg(tr("取数失败"), runningImport);
            importEnded();
        }
        return;
    }
    // A plain test.
    emit reminderMsg(ok ? tr("测试成功") : tr("测试失败"), test);
    emit testRes(ok, test);
    // Timed fetching imports the data source in force: a test of another
    // connection (the hand-made one while a preset is selected) that passed
    // says nothing about that one, so it starts nothing. Read after testRes:
    // a passed hand-made test is stored by the data-source page on it.
    FetchingData inForce;
    if (ok && readDataSource(inForce) && sameConnection(tested, inForce))
        applyTimedFetchSwitch();
}

void Fetching::onTestTimeout()
{
    const quint64 test = watchedTest;
    testTimer->stop();
    if (test != 0) {
        expiredTests.insert(test);
        onTestResult(test, false);
    }
}

void Fetching::beginFetch()
{
    FetchingData source;
    if (!readDataSource(source)) {
        busy = false;
        if (!quiet)
            emit reminderMsg(tr("所选取数模板不存在"), runningImport);
        importEnded();
        return;
    }
    // The data source in force now is what this cycle imports: nothing
    // applied before is owed any more.
    importedSource = source;
    owedImport = false;
    job = std::make_shared<ImportJob>();
    job->owner = this;
    job->readTimeout = readTimeout;
    job->import = runningImport;
    QtConcurrent::run(&Fetching::syncThread, source.sqls, source, job);
}

void Fetching::syncThread(QString sql, FData source, std::shared_ptr<ImportJob> job)
{
    // Released however the worker ends, as its very last step.
    struct Finished
    {
        ImportJob &job;
        ~Finished() { job.finished.release(); }
    } finished{*job};
    if (job->stopping)
        return;
    QStringList fields;
    QHash<QString, int> fieldMap;
    QList<QVariantList> values;
    QStringList skuList;
    QStringList nameList;
    bool done = false;
    bool opened = false;
    {
        QSqlDatabase database;
        opened = openFetchDatabase(database, source, job->readTimeout);
        if (opened) {
            bool cut = false;
            {
                QMutexLocker lock(&job->mutex);
                job->cancel = posReadCanceller(database);
                cut = job->stopping;
            }
            QSqlQuery query(database);
            query.setForwardOnly(true);
            query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);   // decimals as numbers
            if (!cut && execPosRead(database, query, sql)) {
                const QSqlRecord record = query.record();
                for (const char *name : {"mc", "zjf", "tp", "jzfs", "dw"})
                    fieldMap.insert(QLatin1String(name), -1);
                for (int c = 0; c < record.count(); ++c) {
                    fields << record.fieldName(c);
                    if (fieldMap.contains(record.fieldName(c)))
                        fieldMap[record.fieldName(c)] = c;
                }
                // Texts and the code are trimmed; numbers and nulls stay as they are.
                QVector<bool> trimmed(fields.size());
                for (int c = 0; c < fields.size(); ++c)
                    trimmed[c] = record.field(c).type() == QVariant::String;
                if (!fields.isEmpty())
                    trimmed[qMax(0, fields.indexOf(QStringLiteral("bh")))] = true;   // the code; the first column without "bh"
                done = !fields.isEmpty();
                while (done && query.next()) {
                    if (job->stopping) {
                        done = false;
                        break;
                    }
                    QVariantList row;
                    row.reserve(fields.size());
                    for (int c = 0; c < fields.size(); ++c) {
                        const QVariant value = query.value(c);
                        row << ((trimmed.at(c) || value.type() == QVariant::String) ? QVariant(value.toString().trimmed())
                                                                                     : value);
                    }
                    skuList << row.value(0).toString();
                    nameList << row.value(1).toString();
                    values << row;
                }
                // A result cut off (connection lost, time-out) ends the rows
                // early with an error: nothing of it is taken.
                if (done && query.lastError().isValid()) {
                    qWarning() << "import: reading the rows failed:" << query.lastError().text();
                    done = false;
                }
            }
            {
                QMutexLocker lock(&job->mutex);
                job->cancel = nullptr;
            }
            query.clear();
            endPosRead(database);
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(fetchConnectionName);

    // The engine is not destroyed while this holds the lock; what is posted
    // to it is dropped if it is destroyed before it runs.
    QMutexLocker lock(&job->mutex);
    Fetching *owner = job->owner;
    if (job->stopping || !owner)
        return;
    if (!opened || !done) {
        if (!opened)
            qDebug() << "open db fail!";
        const QString notice = opened ? tr("取数失败") : tr("数据库打开失败");
        const quint64 import = job->import;
        // The cycle ends in the GUI thread, as every other way it ends.
        QMetaObject::invokeMethod(
            owner,
            [owner, notice, import] {
                owner->busy = false;
                emit owner->reminderMsg(notice, import);
                owner->importEnded();
            },
            Qt::QueuedConnection);
    } else {
        emit owner->fetchFinish(fields, fieldMap, values, skuList, nameList);
    }
}

void Fetching::onFetchFinish(QStringList fields, QHash<QString, int> fieldMap, QList<QVariantList> values,
                             QStringList skuList, QStringList nameList)
{
    Q_UNUSED(fieldMap)
    SqLite *store = hubStore();
    if (!store) {
        busy = false;
        emit reminderMsg(tr("取数失败"), runningImport);
        importEnded();
        return;
    }

    // A price the POS gives that is no number would sell at 0.00: that
    // product is left out, so it is neither written nor new. A null price
    // is one not given (the product keeps its own).
    if (const int price = fields.indexOf(QStringLiteral("lsj")); price >= 0) {
        for (int i = values.size() - 1; i >= 0; --i) {
            const QVariant given = values.at(i).value(price);
            if (given.isNull() || isStorablePrice(given.toString()))
                continue;
            qDebug() << "import: a product whose price is no number is left out:" << skuList.value(i) << given;
            values.removeAt(i);
            if (i < skuList.size())
                skuList.removeAt(i);
            if (i < nameList.size())
                nameList.removeAt(i);
        }
    }

    // New products: the codes `pr` holds before this import, in one query.
    QSet<QString> known;
    for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("bh"), QString(), QStringLiteral("pr")))
        known.insert(row.value(0).toString());
    QStringList newCodes;
    QStringList newNames;
    for (int i = 0; i < skuList.size(); ++i) {
        const QString &code = skuList.at(i);
        if (code.isEmpty() || known.contains(code))
            continue;
        known.insert(code);
        newCodes << code;
        newNames << nameList.value(i);
    }

    const int written = values.isEmpty() ? 0 : writeProducts(fields, values);
    busy = false;
    if (written < 0) {
        emit reminderMsg(tr("取数失败"), runningImport);
        importEnded();
        return;
    }

    if (!quiet || newCodes.size() > 10) {
        quiet = true;
        emit reminderMsg(tr("已接收商品数量：") + QString::number(written), runningImport);
    }
    requestMissingPictures();
    emit syncData(newCodes, newNames);
    importEnded();
}

// Writes the rows into `pr` by their code: a new product gets the returned
// columns, a product already there gets the returned columns updated and
// keeps every other one (price group, picture, …). A null value counts as
// not returned: a new product gets the column's default, a product already
// there keeps its value. All rows or none: the number of rows written, or -1.
int Fetching::writeProducts(const QStringList &columns, const QList<QVariantList> &rows)
{
    SqLite *store = hubStore();
    QHash<QString, QString> defaults;   // column -> its default expression in the schema
    QStringList productColumns;
    for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("name,dflt_value"), QString(),
                                                            QStringLiteral("pragma_table_info('pr')"))) {
        productColumns << row.value(0).toString();
        defaults.insert(row.value(0).toString(), row.value(1).toString());
    }
    // Column names come from the POS: only names of `pr`'s own columns are
    // put into the statement.
    for (const QString &column : columns) {
        if (!productColumns.contains(column) || columns.count(column) != 1) {
            qDebug() << "import: the result column" << column << "is not a product column; nothing written";
            return -1;
        }
    }
    const int code = columns.indexOf(QStringLiteral("bh"));
    if (code < 0) {
        qDebug() << "import: the result has no column bh; nothing written";
        return -1;
    }

    QList<QVariantList> accepted;
    accepted.reserve(rows.size());
    for (const QVariantList &row : rows) {
        if (row.value(code).toString().isEmpty())
            qDebug() << "import: a product without a code is left out";
        else
            accepted << row;
    }
    completeProductRows(columns, accepted);
    const int picture = columns.indexOf(QStringLiteral("tp"));

    QStringList inserted;
    QStringList updated;
    for (const QString &column : columns) {
        const QString fallback = defaults.value(column);
        inserted << (fallback.isEmpty() ? QStringLiteral("?") : QStringLiteral("coalesce(?,%1)").arg(fallback));
        if (column != QLatin1String("bh"))
            updated << QStringLiteral("%1=coalesce(?,%1)").arg(column);
    }
    QString statement = QStringLiteral("insert into pr (%1) values (%2)")
                            .arg(columns.join(QLatin1Char(',')), inserted.join(QLatin1Char(',')));
    statement += updated.isEmpty() ? QStringLiteral(" on conflict(bh) do nothing")
                                   : QStringLiteral(" on conflict(bh) do update set ") + updated.join(QLatin1Char(','));

    QList<QPair<QString, QVariantList>> statements;
    statements.reserve(accepted.size());
    for (QVariantList row : qAsConst(accepted)) {
        if (picture >= 0 && row.at(picture).toString().isEmpty())
            row[picture] = QVariant();   // no picture found: keep the one the product has
        QVariantList binds = row;
        for (int c = 0; c < columns.size(); ++c) {
            if (c != code)
                binds << row.at(c);
        }
        statements << qMakePair(statement, binds);
    }
    if (!store->execSqlValues(statements)) {
        qDebug() << "import: writing the products failed; nothing written";
        return -1;
    }
    return accepted.size();
}

void Fetching::requestMissingPictures()
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hubStore();
    if (!hub || !store)
        return;
    QStringList names;
    for (const QList<QVariant> &row :
         store->selectSqlValue(QStringLiteral("mc"), QStringLiteral("tp = '' or tp is NULL"), QStringLiteral("pr")))
        names << row.value(0).toString();
    if (names.isEmpty() || names.first().isEmpty())
        return;
    if (YaloHttpThread *service = hub->serviceClient())
        service->requestThumbnailsByNames(names, hub->isChinese() ? QStringLiteral("zh") : QStringLiteral("en"));
}

void Fetching::applyTimedFetchSwitch()
{
    if (timedFetchInForce())
        startTimedFetch();
    else
        stopTimedFetch();
}

void Fetching::stopTimedFetch()
{
    refreshTimer->stop();
    owedImport = false;
}

void Fetching::importEnded()
{
    if (!owedImport)
        return;
    // Once: the import owed is the data source in force now, if its mode
    // is still timed.
    owedImport = false;
    if (timedFetchInForce())
        startFetch(1);
}

void Fetching::startTimedFetch()
{
    // The refresh timer's own ticks are refused while an import runs; a data
    // source applied now that the running import does not read is owed to
    // its end.
    FetchingData inForce;
    if (startFetch(1) == 0 && busy && readDataSource(inForce)
        && !(sameConnection(inForce, importedSource) && inForce.sqls == importedSource.sqls))
        owedImport = true;
    // A data source without a refresh interval ("启动时") has no timer: one
    // still running at an earlier source's interval would keep importing.
    const int interval = refreshInterval();
    if (interval > 0)
        refreshTimer->start(interval);
    else
        refreshTimer->stop();
}

void Fetching::setAutoFetch(int mode)
{
    if (mode == 1)
        startTimedFetch();
    else
        stopTimedFetch();
}

void Fetching::resetRefreshTimer(bool unchanged)
{
    if (unchanged)
        return;
    refreshTimer->stop();
    const int interval = refreshInterval();
    if (interval > 0)
        refreshTimer->start(interval);
}

void Fetching::setTestTimeout(int ms)
{
    testTimer->setInterval(ms);
}

void Fetching::setReadTimeout(int seconds)
{
    readTimeout = seconds;
}

int refreshInterval()
{
    FetchingData source;
    if (!readDataSource(source))
        return -1;
    const int code = source.frequ;
    if (code <= 5)
        return code * 60000;
    if (code == 6)
        return 600000;
    if (code == 7)
        return 1800000;
    if (code <= 10)
        return (code - 7) * 3600000;
    if (code == 11)
        return 21600000;
    return -1;
}

bool openFetchDatabase(QSqlDatabase &database, FData &source, int readTimeout)
{
    database = addPosConnection(fetchConnectionName,
                                PosConnection{source.lx, source.ip, source.port, source.database, source.account,
                                              source.pwd, readTimeout},
                                PosConnectionUse::Import);
    return openPosConnection(database, PosConnectionUse::Import);
}
