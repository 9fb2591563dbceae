#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <memory>

#include "catalogue.h"
#include "pinyininitials.h"
#include "productrows.h"
#include "tempstore.h"

// Run by hand: build/bin/bench_catalogue
//
// Saving a scale transfer is printed for 1,000, 10,000 and 100,000 products
// into a catalogue of 20,000 others. Each count is timed in turn with the
// sqlite3 shell writing the same rows in one transaction on a copy of the
// same database (our save and the shell by turns, each first in every
// other run), and the medians of both are printed with their ratio.
class BenchCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        store = std::make_unique<TempStore>();
        QList<QVariantList> rows;
        for (int i = 0; i < 20000; ++i)
            rows << QVariantList{QString::number(100000 + i), QString("商品%1").arg(i), 1.0 + i * 0.01,
                                 QStringLiteral("千克")};
        (*store)->replaceSqlValue("bh,mc,lsj,dw", rows, "pr");
    }

    void cleanupTestCase() { store.reset(); }

    // The candidates of one recognition: ten codes, one lookup each, in the
    // service's order.
    void loadCandidatesTenCodes()
    {
        QList<FLDATA> candidates;
        QBENCHMARK {
            candidates.clear();
            for (int i = 0; i < 10; ++i)
                candidates << loadCandidates("bh = ?", {QString::number(100000 + i * 1999)});
        }
        QCOMPARE(candidates.size(), 10);
    }

    void saveProductList_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("1k") << 1000;
        QTest::newRow("10k") << 10000;
        QTest::newRow("100k") << 100000;
    }

    void saveProductList()
    {
        QFETCH(int, count);
        const QList<GoodsLabelData> products = transfer(count);
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        const QString copy = store->path() + QStringLiteral("/shell.db");
        const QString script = store->path() + QStringLiteral("/transfer.sql");
        if (!shell.isEmpty()) {
            removeTransfer();
            QFile::remove(copy);
            QVERIFY(QFile::copy(store->path() + QStringLiteral("/db/pelo.db"), copy));
            writeScript(script, products);
        }
        QVector<double> saves, shells;
        auto timeSave = [&] {
            removeTransfer();
            QStringList codes, names;
            QElapsedTimer timer;
            timer.start();
            ::saveProductList(products, codes, names);
            saves << timer.nsecsElapsed() / 1e6;
            QCOMPARE(codes.size(), count);
        };
        auto runShell = [&] {
            QProcess clean;
            clean.start(shell, {copy, QStringLiteral("delete from pr where bh >= '500000';")});
            QVERIFY(clean.waitForFinished(60000));
            QProcess process;
            process.setStandardInputFile(script);
            QElapsedTimer timer;
            timer.start();
            process.start(shell, {copy});
            QVERIFY(process.waitForFinished(300000));
            shells << timer.nsecsElapsed() / 1e6;
            QCOMPARE(process.exitCode(), 0);
        };
        // Interleaved, and each goes first in every other run, so that a
        // burst of load on the machine falls on both alike.
        for (int run = 0; run < runs; ++run) {
            if (shell.isEmpty() || run % 2 == 0) {
                timeSave();
                if (!shell.isEmpty())
                    runShell();
            } else {
                runShell();
                timeSave();
            }
        }
        QCOMPARE((*store)->countSqlValue("pr", "bh", "bh >= '500000'"), count);
        const double save = median(saves);
        qInfo().noquote() << QString("saveProductList, %1 products: %2 ms (median of %3)")
                                 .arg(count).arg(save, 0, 'f', 1).arg(runs);
        if (shells.isEmpty())
            return;
        const double shellMs = median(shells);
        qInfo().noquote() << QString("sqlite3 shell, the same %1 rows in one transaction: %2 ms")
                                 .arg(count).arg(shellMs, 0, 'f', 1);
        qInfo().noquote() << QString("saveProductList / shell at %1 products: %2")
                                 .arg(count).arg(save / shellMs, 0, 'f', 2);
    }

private:
    static constexpr int runs = 11;

    static double median(QVector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    }

    // New products with codes from 500000 on, named so that their mnemonic
    // is computed.
    static QList<GoodsLabelData> transfer(int count)
    {
        QList<GoodsLabelData> products;
        products.reserve(count);
        for (int i = 0; i < count; ++i) {
            GoodsLabelData data;
            data.bh = QString::number(500000 + i);
            data.mc = QString("苹果%1").arg(i);
            data.lsj = "3.5";
            products << data;
        }
        return products;
    }

    void removeTransfer() { (*store)->deleteSqlValue("bh >= ?", "pr", {QStringLiteral("500000")}); }

    static QString literal(const QVariant &value)
    {
        if (value.isNull())
            return QStringLiteral("NULL");
        if (value.type() == QVariant::String)
            return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QLatin1String("''"))
                   + QLatin1Char('\'');
        return value.toString();
    }

    // The rows saveProductList writes (the completed mnemonic and unit), as
    // the statements the shell runs.
    static void writeScript(const QString &path, const QList<GoodsLabelData> &products)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&file);
        out.setCodec("UTF-8");
        QString columns;
        out << "BEGIN;\n";
        for (GoodsLabelData product : products) {
            product.zjf = getPinyinInitials(product.mc);
            product.dw = QStringLiteral("kg");
            QStringList values;
            for (const QVariant &value : productInsertValues(product, columns))
                values << literal(value);
            out << "insert into pr (" << columns << ") values (" << values.join(QLatin1Char(',')) << ");\n";
        }
        out << "COMMIT;\n";
    }

    std::unique_ptr<TempStore> store;
};

QTEST_GUILESS_MAIN(BenchCatalogue)
#include "bench_catalogue.moc"
