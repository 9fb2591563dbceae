// The label page of the settings window on a fresh store: the five printer
// settings written and reaching a label printer in a private CUPS, the
// active template cards kept in step with applying and the print cache,
// clearing a tab by the applied rows of the store, and the shared template
// download against a cloud on loopback (the exact token request, one
// transaction, previews named by rid, every failure leaving the templates
// as they were).

#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "../label_print/labeltemplaterows.h"
#include "cupsfixture.h"
#include "dialogprobe.h"
#include "fileprinter.h"
#include "labeledit.h"
#include "labelscenerenderer.h"
#include "labeltemplates.h"
#include "labeltemplete.h"
#include "loopbackhttpserver.h"
#include "mytablewidget.h"
#include "printercommands.h"
#include "refusedwrites.h"
#include "screenshot.h"
#include "sendinput.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "utils.h"
#include "waiting.h"
#include "yalolabelprinter.h"

namespace {

// Looks a widget up by object name anywhere below window. findChild returns nullptr when no
// descendant of type T has that name, and the callers use the result directly.
template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// Reads column v of the row in table db whose k is 'print_set'. value(0).value(0) gives an invalid
// QVariant, so an empty string, when no row comes back. The text is what SqLite::getValue is asked
// about below, e.g. "printerName:;" for a stored empty name.
QString printSet(SqLite *db)
{
    return db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'print_set'"), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString();
}

// Fills an image of the given size, saves it as PNG into an in-memory buffer and returns the bytes
// as Base64. The size is what later checks read back, e.g. a 64x48 preview must come out as a
// 64x48 file.
QString pngBase64(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Name, public and apply of every template row, by id.
QStringList templateRows(SqLite *db)
{
    // "1 order by id" is passed as the where text: the always-true 1 keeps every row and the
    // ordering rides along. Only rows with exactly four columns are formatted, e.g. "7:own c:0:1",
    // so a short row is left out rather than misread.
    QStringList rows;
    for (const QList<QVariant> &row : db->selectSqlValue(QStringLiteral("id,name,public,apply"), QStringLiteral("1 order by id"),
                                                         QStringLiteral("labelTemplete"))) {
        if (row.size() == 4)
            rows << QStringLiteral("%1:%2:%3:%4").arg(row.at(0).toString(), row.at(1).toString(),
                                                       row.at(2).toString(), row.at(3).toString());
    }
    return rows;
}

// Counts element rows whose public column equals isPublic. This tells apart the elements of shared
// (1) and own (0) templates after clears and downloads.
int itemRows(SqLite *db, int isPublic)
{
    return db->countSqlValue(QStringLiteral("labelTempleteItem"), QStringLiteral("*"), QStringLiteral("public = ?"),
                             {isPublic});
}

// Builds one entry of the cloud's list answer. Its elements sit in bq, bq is compact JSON text
// inside gs, and gs is compact JSON text inside the entry, so the download has to parse strings
// twice to reach the elements.
QJsonObject sharedTemplate(const QString &rid, const QString &name, const QString &type, const QString &picture)
{
    // A text element whose value is the template's name, so each downloaded template carries a
    // visible element.
    QJsonObject element{{"lx", "txt"}, {"size", 11}, {"v", name}, {"width", 200}, {"height", 40},
                        {"rotate", 0}, {"w_wrap", true}, {"h_wrap", false}, {"x", 8}, {"y", 8},
                        {"field", "mc"}, {"enable", true}};
    // The barcode element's scale is sent as "1.000"; the download test expects "1" in the stored
    // item row.
    QJsonObject code{{"lx", "tm"}, {"v", "barcode"}, {"width", 240}, {"height", 68}, {"x", 16}, {"y", 120},
                     {"field", "tm"}, {"tmlx", "EAN"}, {"barcodeHeight", "68"}, {"hri", 0}, {"scale", "1.000"}};
    const QJsonObject bq{{"mc", name}, {"w", "60"}, {"h", "40"}, {"x", "0"}, {"y", "0"},
                         {"el", QJsonArray{element, code}}};
    // bq goes in as a string, not as a nested object.
    const QJsonObject gs{{"bh", "2210001005159"}, {"bq", QString::fromUtf8(QJsonDocument(bq).toJson(QJsonDocument::Compact))},
                         {"lang", 1}, {"mc", name}, {"rotation", "0"}, {"source", "win"}, {"type", 0}};
    // The cloud escapes the slashes of the Base64 text.
    QString img = picture;
    // E.g. "ab/c" becomes "ab\/c"; the download test requires the stored Base64 to hold no
    // backslash, so the download must undo this.
    img.replace(QLatin1Char('/'), QStringLiteral("\\/"));
    // Width and height are strings "60" and "40"; the stored template's size column is expected to
    // read "60 * 40". lb is the template type ("0" or "2").
    return QJsonObject{{"rid", rid}, {"sbbh", "OTHER"}, {"mc", name}, {"lb", type}, {"w", "60"}, {"h", "40"},
                       {"x", "0"}, {"y", "0"}, {"lang", "1"}, {"img", img},
                       {"gs", QString::fromUtf8(QJsonDocument(gs).toJson(QJsonDocument::Compact))}};
}

// Takes the list by value and sorts it. Jobs sent back to back may reach the printer in any order,
// so batches are compared after sorting both sides.
QList<QByteArray> sorted(QList<QByteArray> jobs)
{
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// DEV-1 is the deviceId each download test writes into system_set; the paths only match when the
// download puts that id last.
const QByteArray tokenPath = "/peloapi/index.php/api/token/get/DEV-1";
const QByteArray listPath = "/peloapi/index.php/api/lab/getpublic/DEV-1";

} // namespace

// init gives each test its own store, label printer and posLink and wires the last two into the
// store's hub; the private CUPS and its FilePrinter live across the whole run.
class TstSettingWidgetLabels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void printerSettingsReachPrinter();
    void storedPrinterSettingsFill();
    void refusedPrinterSettingKeepsStored_data();
    void refusedPrinterSettingKeepsStored();
    void activeCardsFollowApply();
    void clearFindsAppliedRowsInStore();
    void clearingOwnKeepsEditedShared();
    void refusedDeleteKeepsPrinting_data();
    void refusedDeleteKeepsPrinting();
    void ownListHeightFollowsResize();
    void downloadReplacesSharedTemplates();
    void downloadGivesEachTemplateItsPreview();
    void printerThatCannotOpenIsTold();
    void downloadFailures_data();
    void downloadFailures();
    void screenshot();

private:
    // Opens the window through openSettingsWindow with the window pointer; cleanup deletes
    // whatever it points to.
    SettingWidget *makeWindow();
    // The next job the printer receives after running action.
    QByteArray nextJob(const std::function<void()> &action);
    // Returns an empty list when fewer than count jobs arrive, so a QCOMPARE against the expected
    // jobs fails on size.
    QList<QByteArray> nextJobs(int count, const std::function<void()> &action);
    void seedTemplates();

    // Temporary folder whose "label" path the FilePrinter writes its jobs under.
    QTemporaryDir folder;
    CupsFixture cups;
    // Created only when CUPS started; every test that uses it skips first when cupsRunning is
    // false.
    FilePrinter *device = nullptr;
    bool cupsRunning = false;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<YaloLabelPrinter> printer;
    std::unique_ptr<YaloSendInput> posLink;
    // A QPointer becomes null if the window is deleted elsewhere; delete of the resulting nullptr
    // in cleanup does nothing.
    QPointer<SettingWidget> window;
    QList<int> seeded;   // shared a (type 0, applied), shared b, own c (type 2, applied), own d
};

void TstSettingWidgetLabels::initTestCase()
{
    // Any request for that font family is served by WenQuanYi Micro Hei, so text renders with real
    // glyphs on machines without the named family.
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    // The suffix carries this process's pid, so two test runs at the same time get different
    // values.
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-labels-" + QByteArray::number(QCoreApplication::applicationPid()));
    // A false result leaves device null; the printer tests then skip.
    cupsRunning = cups.start();
    if (cupsRunning) {
        // Parented to the test object, so it is deleted with it after the last test.
        device = new FilePrinter(folder.filePath(QStringLiteral("label")), this);
        QVERIFY(device->listen());
        // The queue is named "label", the name the printer list must show.
        QVERIFY2(cups.addQueue(QStringLiteral("label"), device->deviceUri()), qPrintable(cups.errorString()));
    }
}

void TstSettingWidgetLabels::cleanupTestCase()
{
    cups.stop();
}

void TstSettingWidgetLabels::init()
{
    store = std::make_unique<TempStore>();
    // A label printer with an empty name and zero settings; which printer opens is decided later
    // by the page.
    printer = std::make_unique<YaloLabelPrinter>(QString(), 0, 0, 0, 0);
    posLink = std::make_unique<YaloSendInput>();
    // Both hub pointers are set before any window opens, so the window sees this test's printer
    // and posLink.
    store->hub()->printer = printer.get();
    store->hub()->posLink = posLink.get();
}

void TstSettingWidgetLabels::cleanup()
{
    // answerMessageBox returns true while it finds a box to answer; answering each left-over box
    // with false keeps a modal dialog from a failed test out of the next test.
    while (answerMessageBox(false)) {
    }
    // The window goes first, while the posLink, printer and store its hub points at still exist;
    // they are then released in reverse order of creation.
    delete window.data();
    posLink.reset();
    printer.reset();
    store.reset();
}

SettingWidget *TstSettingWidgetLabels::makeWindow()
{
    return openSettingsWindow(store->hub(), window);
}

QByteArray TstSettingWidgetLabels::nextJob(const std::function<void()> &action)
{
    // The count before the action is the index of the first job the action causes.
    const int before = device->jobCount();
    action();
    // On timeout a marker text is returned, which makes the caller's QCOMPARE show a readable
    // mismatch.
    if (!device->waitForJobs(before + 1))
        return QByteArray("no job arrived");
    return device->job(before);
}

QList<QByteArray> TstSettingWidgetLabels::nextJobs(int count, const std::function<void()> &action)
{
    const int before = device->jobCount();
    action();
    QList<QByteArray> jobs;
    if (!device->waitForJobs(before + count))
        return jobs;
    for (int i = 0; i < count; ++i)
        jobs << device->job(before + i);
    return jobs;
}

void TstSettingWidgetLabels::seedTemplates()
{
    SqLite *db = store->get();
    // Each row is {name, type, public, apply}; seeded keeps the ids in this order, so seeded.at(0)
    // is shared a and seeded.at(3) is own d.
    seeded = {addTemplateRow(db, {QStringLiteral("shared a"), 0, 1, 1}),
              addTemplateRow(db, {QStringLiteral("shared b"), 0, 1, 0}),
              addTemplateRow(db, {QStringLiteral("own c"), 2, 0, 1}),
              addTemplateRow(db, {QStringLiteral("own d"), 0, 0, 0})};
}

void TstSettingWidgetLabels::printerSettingsReachPrinter()
{
    if (!cupsRunning)
        QSKIP("no private CUPS scheduler here");
    SqLite *db = store->get();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *printers = child<QComboBox>(w, QStringLiteral("comboBox_printer"));
    // Entry 0 is the no-printer choice; the CUPS queue must be listed after it.
    QCOMPARE(printers->itemText(0), QStringLiteral("无"));
    QVERIFY(printers->findText(QStringLiteral("label")) > 0);
    // Opening the window and filling the lists leave print_set as "{}".
    QCOMPARE(printSet(db), QStringLiteral("{}"));   // the fill writes nothing

    auto *test = child<QPushButton>(w, QStringLiteral("pushButton_printer_test"));
    // With no printer chosen the test print stops at a toast.
    test->click();
    QCOMPARE(lastToast(w), QStringLiteral("请选择打印机"));

    // Choosing a printer stores its name at once.
    printers->setCurrentIndex(printers->findText(QStringLiteral("label")));
    QCOMPARE(SqLite::getValue(printSet(db), QStringLiteral("printerName")), QStringLiteral("label"));

    // Speed and density go to the open printer at once (TSPL lists).
    auto *speed = child<QComboBox>(w, QStringLiteral("comboBox_printer_speed"));
    auto *density = child<QComboBox>(w, QStringLiteral("comboBox_printer_density"));
    // The TSPL speed list has seven items, indexes 0 to 6.
    QCOMPARE(speed->count(), 7);
    // Choosing speed index 3 sends exactly PrinterCommands::speed(0, 3), mode 0 being TSPL.
    QCOMPARE(nextJob([&] { speed->setCurrentIndex(3); }), PrinterCommands::speed(0, 3));
    QCOMPARE(nextJob([&] { density->setCurrentIndex(2); }), PrinterCommands::density(0, 2));
    // The type change is stored (printerType becomes 1 below); no job is awaited for it.
    child<QComboBox>(w, QStringLiteral("comboBox_printer_type"))->setCurrentIndex(1);

    // ESC/POS: the longer lists, the chosen speed kept where it fits.
    auto *mode = child<QComboBox>(w, QStringLiteral("comboBox_printer_command"));
    // Switching to mode 1 resends both speed and density for the new command set: two jobs.
    QCOMPARE(sorted(nextJobs(2, [&] { mode->setCurrentIndex(1); })),
             sorted({PrinterCommands::speed(1, 3), PrinterCommands::density(1, 2)}));
    QCOMPARE(speed->count(), 17);
    // Index 3 exists in the 17-item list, so the speed stays.
    QCOMPARE(speed->currentIndex(), 3);
    QCOMPARE(nextJob([&] { speed->setCurrentIndex(12); }), PrinterCommands::speed(1, 12));
    // Back to TSPL: speed 12 has no TSPL item and is clamped to the last.
    QCOMPARE(sorted(nextJobs(2, [&] { mode->setCurrentIndex(0); })),
             sorted({PrinterCommands::speed(0, 6), PrinterCommands::density(0, 2)}));
    QCOMPARE(speed->count(), 7);
    QCOMPARE(speed->currentIndex(), 6);

    // Snapshot of the stored settings; the test print below must leave them byte for byte.
    const QString text = printSet(db);
    QCOMPARE(SqLite::getValue(text, QStringLiteral("printerType")), QStringLiteral("1"));
    QCOMPARE(SqLite::getValue(text, QStringLiteral("printerMode")), QStringLiteral("0"));
    QCOMPARE(SqLite::getValue(text, QStringLiteral("printerSpeed")), QStringLiteral("6"));
    QCOMPARE(SqLite::getValue(text, QStringLiteral("printerDensity")), QStringLiteral("2"));

    // A test print sends the test label and stores nothing.
    // The printer is reopened with the page's settings, then prints.
    // (Opening the printer sends its speed and density, setting them sends
    // them again; jobs sent back to back may be recorded in any order.)
    // The toast is recorded as it is shown: waiting for the jobs can outlast
    // its second and a half on a loaded machine.
    ToastRecorder toasts(w);
    // Five jobs: speed and density twice each (open, then set) and the test label itself.
    QList<QByteArray> jobs = nextJobs(5, [&] { test->click(); });
    QCOMPARE(jobs.count(PrinterCommands::speed(0, 6)), 2);
    QCOMPARE(jobs.count(PrinterCommands::density(0, 2)), 2);
    // The label job is told apart from the commands only by being over 100 bytes.
    QVERIFY(std::any_of(jobs.begin(), jobs.end(), [](const QByteArray &job) { return job.size() > 100; }));
    QCOMPARE(toasts.last(), QStringLiteral("打印指令发送成功"));
    QCOMPARE(printSet(db), text);

    // "无" is stored as no printer and closes the printer.
    printers->setCurrentIndex(0);
    // getValue finds an empty name, and the raw text keeps the key with an empty value.
    QCOMPARE(SqLite::getValue(printSet(db), QStringLiteral("printerName")), QString());
    QVERIFY(printSet(db).contains(QStringLiteral("printerName:;")));
    // Cleared so lastToast can only be the toast the density change causes.
    clearToasts(w);
    density->setCurrentIndex(3);
    QCOMPARE(lastToast(w), QStringLiteral("设置失败"));
    // With no printer open the density is still stored even though the toast reports a failure.
    QCOMPARE(SqLite::getValue(printSet(db), QStringLiteral("printerDensity")), QStringLiteral("3"));
}

void TstSettingWidgetLabels::storedPrinterSettingsFill()
{
    SqLite *db = store->get();
    // Each stored value is unusable for its list: a printer that is not listed, speed "x" and
    // density 99. The lists fall back to index 0, the type and mode take the stored indexes.
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerName"), QStringLiteral("gone")));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerType"), QStringLiteral("1")));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerMode"), QStringLiteral("2")));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerSpeed"), QStringLiteral("x")));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerDensity"), QStringLiteral("99")));
    const QString before = printSet(db);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_printer"))->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_printer_type"))->currentIndex(), 1);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_printer_command"))->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_printer_speed"))->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_printer_density"))->currentIndex(), 0);
    // Filling from bad values rewrites nothing.
    QCOMPARE(printSet(db), before);
}

void TstSettingWidgetLabels::refusedPrinterSettingKeepsStored_data()
{
    // Object name of the list whose change the store is made to refuse.
    QTest::addColumn<QString>("list");
    QTest::newRow("type") << "comboBox_printer_type";
    QTest::newRow("command set") << "comboBox_printer_command";
    QTest::newRow("speed") << "comboBox_printer_speed";
    QTest::newRow("density") << "comboBox_printer_density";
}

// A printer setting the store refuses is told, and the lists show the stored
// settings again.
void TstSettingWidgetLabels::refusedPrinterSettingKeepsStored()
{
    QFETCH(QString, list);
    SqLite *db = store->get();
    // Speed 2 is stored first so the speed list starts away from index 0 and the flip below
    // changes it.
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerSpeed"), QStringLiteral("2")));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    const QStringList lists{"comboBox_printer", "comboBox_printer_type", "comboBox_printer_command",
                            "comboBox_printer_speed", "comboBox_printer_density"};
    // Each list as "current/count", e.g. "2/7", so both the choice and the list length are
    // compared.
    auto shown = [&] {
        QStringList items;
        for (const QString &name : lists) {
            auto *box = child<QComboBox>(w, name);
            items << QStringLiteral("%1/%2").arg(box->currentIndex()).arg(box->count());
        }
        return items;
    };
    const QStringList before = shown();
    const QString row = printSet(db);

    QVERIFY(refuseWrites(db, "db", "print_set"));
    ToastRecorder toasts(w);
    auto *box = child<QComboBox>(w, list);
    QVERIFY(box->count() > 1);
    // Moves to 1 from 0 and to 0 from anything else, so the index always changes and the change
    // handler runs.
    box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
    // Exactly one toast: a refused write is reported once.
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
    QCOMPARE(shown(), before);
    QCOMPARE(printSet(db), row);
}

void TstSettingWidgetLabels::activeCardsFollowApply()
{
    seedTemplates();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // Fills the template lists and the active cards from the seeded rows.
    w->reloadLabelTemplete();
    auto *single = child<LabelTemplete>(w, QStringLiteral("widget_single_label"));
    auto *price = child<LabelTemplete>(w, QStringLiteral("widget_price_label"));
    // The single card holds the applied type-0 template (shared a), the price card the applied
    // type-2 one (own c); posLink caches the same ids per type.
    QCOMPARE(single->getLabelPrint().id, seeded.at(0));
    QCOMPARE(price->getLabelPrint().id, seeded.at(2));
    QCOMPARE(posLink->labelTemplateOfType(0).id, seeded.at(0));
    QCOMPARE(posLink->labelTemplateOfType(2).id, seeded.at(2));

    // Applying the own type-0 template: the shared card loses the applied
    // look, the single-label card and the cache take the own template.
    auto *ownGrid = child<QWidget>(w, QStringLiteral("widget_private_label"));
    auto *sharedGrid = child<QWidget>(w, QStringLiteral("widget_public_label"));
    LabelTemplete *ownD = nullptr;
    LabelTemplete *sharedA = nullptr;
    // Cards are found by template id inside each grid, since the grids hold one LabelTemplete per
    // row.
    for (LabelTemplete *card : ownGrid->findChildren<LabelTemplete *>())
        if (card->getLabelPrint().id == seeded.at(3))
            ownD = card;
    for (LabelTemplete *card : sharedGrid->findChildren<LabelTemplete *>())
        if (card->getLabelPrint().id == seeded.at(0))
            sharedA = card;
    QVERIFY(ownD && sharedA);
    QVERIFY(sharedA->isApply());
    ownD->findChild<QPushButton *>(QStringLiteral("pushButton_apply"))->click();
    QVERIFY(!sharedA->isApply());
    QCOMPARE(single->getLabelPrint().id, seeded.at(3));
    // Index 0 of a card's stack is the face showing a template; index 1 is the empty face.
    QCOMPARE(single->findChild<QStackedWidget *>()->currentIndex(), 0);
    QCOMPARE(posLink->labelTemplateOfType(0).id, seeded.at(3));
    // Applying own d cleared the apply flag of shared a, the other type-0 template, in the store.
    QCOMPARE(applyOf(store->get(), seeded.at(0)), 0);
    QCOMPARE(applyOf(store->get(), seeded.at(3)), 1);

    // Deleting a template that is not applied changes no card.
    w->removeTempleteSlot(false, 0);
    QCOMPARE(single->getLabelPrint().id, seeded.at(3));
    // The applied one of type 2 goes: its card shows the empty face.
    w->removeTempleteSlot(true, 2);
    // The card is reloaded from the store, and c's row is still there with apply 1, so the card
    // keeps its template.
    QCOMPARE(price->findChild<QStackedWidget *>()->currentIndex(), 0);   // reloaded: c is still applied in the store
    // Removing the row behind the window's back makes the next reload find no applied type-2
    // template.
    store->get()->execSqlValues({{QStringLiteral("delete from labelTemplete where id = ?"), {seeded.at(2)}}});
    w->removeTempleteSlot(true, 2);
    QCOMPARE(price->findChild<QStackedWidget *>()->currentIndex(), 1);
}

void TstSettingWidgetLabels::clearFindsAppliedRowsInStore()
{
    seedTemplates();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->reloadLabelTemplete();
    auto *single = child<LabelTemplete>(w, QStringLiteral("widget_single_label"));
    auto *price = child<LabelTemplete>(w, QStringLiteral("widget_price_label"));
    // A search that leaves the applied shared template without a card.
    child<QLineEdit>(w, QStringLiteral("lineEdit_public_label_search"))->setText(QStringLiteral("shared b"));
    child<QPushButton>(w, QStringLiteral("pushButton_public_label_search"))->click();
    QCOMPARE(child<MyTableWidget>(w, QStringLiteral("widget_public_label"))->count(), 1);

    // The shared tab is made current so the clear acts on shared templates.
    child<QPushButton>(w, QStringLiteral("pushButton_public_label_temp"))->click();
    child<QPushButton>(w, QStringLiteral("pushButton_clear_lable"))->click();
    QVERIFY(openMessageBox());
    QVERIFY(answerMessageBox(true));
    // The single card and the cache lose shared a even though it had no card, so the clear looked
    // at the store, not at the cards.
    QCOMPARE(single->findChild<QStackedWidget *>()->currentIndex(), 1);
    QVERIFY(!posLink->hasLabelTemplateType0());
    QCOMPARE(price->getLabelPrint().id, seeded.at(2));
    QVERIFY(posLink->hasLabelTemplateType2());
    // Only own rows remain, with their public and apply flags unchanged; the shared element rows
    // went too.
    QCOMPARE(templateRows(store->get()),
             (QStringList{QStringLiteral("%1:own c:0:1").arg(seeded.at(2)), QStringLiteral("%1:own d:0:0").arg(seeded.at(3))}));
    QCOMPARE(itemRows(store->get(), 1), 0);
    QCOMPARE(itemRows(store->get(), 0), 2);
}

void TstSettingWidgetLabels::clearingOwnKeepsEditedShared()
{
    seedTemplates();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->reloadLabelTemplete();
    // Shared b is edited and saved in the editor its card opens.
    LabelTemplete *sharedB = nullptr;
    for (LabelTemplete *card : child<QWidget>(w, QStringLiteral("widget_public_label"))->findChildren<LabelTemplete *>())
        if (card->getLabelPrint().id == seeded.at(1))
            sharedB = card;
    QVERIFY(sharedB);
    // The edit button opens a LabelEdit as a top-level window; it is found by scanning all
    // top-level widgets, and the last match wins.
    sharedB->findChild<QPushButton *>(QStringLiteral("pushButton_edit"))->click();
    LabelEdit *editor = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<LabelEdit *>(top))
            editor = found;
    QVERIFY(editor);
    // The spy counts save signals, so exactly one save is proven.
    QSignalSpy saved(editor, &LabelEdit::saveSig);
    child<QPushButton>(editor, QStringLiteral("pushButton_save"))->click();
    QCOMPARE(saved.count(), 1);
    editor->close();
    // The lambda shadows the namespace helper of the same name inside this test and reads shared b
    // as stored now.
    auto sharedTemplate = [this] {
        return readLabelTemplates(QStringLiteral("id = ?"), {seeded.at(1)}).value(0);
    };
    const LabelPrint edited = sharedTemplate();
    // After the save shared b holds one element.
    QCOMPARE(edited.items.size(), 1);
    LabelPrint bare = edited;
    bare.items.clear();
    const QImage printed = LabelSceneRenderer::render(edited);
    // The render differs from one without elements, so the element shows in print; the same render
    // after the clear proves it survived.
    QVERIFY(printed != LabelSceneRenderer::render(bare));

    // The own tab is cleared.
    child<QPushButton>(w, QStringLiteral("pushButton_private_label_temp"))->click();
    child<QPushButton>(w, QStringLiteral("pushButton_clear_lable"))->click();
    QVERIFY(openMessageBox());
    QVERIFY(answerMessageBox(true));
    QCOMPARE(templateRows(store->get()),
             (QStringList{QStringLiteral("%1:shared a:1:1").arg(seeded.at(0)),
                          QStringLiteral("%1:shared b:1:0").arg(seeded.at(1))}));
    QCOMPARE(itemRows(store->get(), 0), 0);
    QCOMPARE(itemRows(store->get(), 1), 2);
    // The shared template keeps its element and prints as before.
    const LabelPrint kept = sharedTemplate();
    QCOMPARE(kept.items.size(), 1);
    QCOMPARE(LabelSceneRenderer::render(kept), printed);
}

void TstSettingWidgetLabels::refusedDeleteKeepsPrinting_data()
{
    QTest::addColumn<QString>("action");   // "clear shared", "clear own" or "delete" (the applied shared a)
    QTest::newRow("clear shared tab") << "clear shared";
    QTest::newRow("clear own tab") << "clear own";
    QTest::newRow("delete applied template") << "delete";
}

// Clearing a tab or deleting a template that the store refuses is told; the
// templates, the active cards and the print cache stay, so labels of both
// types still print.
void TstSettingWidgetLabels::refusedDeleteKeepsPrinting()
{
    QFETCH(QString, action);
    seedTemplates();
    SqLite *db = store->get();
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->reloadLabelTemplete();
    auto *single = child<LabelTemplete>(w, QStringLiteral("widget_single_label"));
    auto *price = child<LabelTemplete>(w, QStringLiteral("widget_price_label"));
    // Rows before the store starts refusing; every branch must end with exactly these.
    const QStringList rows = templateRows(db);
    QVERIFY(refuseWrites(db, "labelTemplete"));

    // Stays null in the clear branches, so only the delete branch closes an editor at the end.
    QPointer<LabelEdit> editor;
    if (action.startsWith(QLatin1String("clear"))) {
        ToastRecorder toasts(w);
        const bool shared = action == QLatin1String("clear shared");
        child<QPushButton>(w, shared ? QStringLiteral("pushButton_public_label_temp")
                                     : QStringLiteral("pushButton_private_label_temp"))
            ->click();
        child<QPushButton>(w, QStringLiteral("pushButton_clear_lable"))->click();
        // Confirms the clear; the refused delete must then toast exactly once.
        QVERIFY(answerMessageBox(true));
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("删除失败")});
    } else {
        LabelTemplete *sharedA = nullptr;
        for (LabelTemplete *card : child<QWidget>(w, QStringLiteral("widget_public_label"))->findChildren<LabelTemplete *>())
            if (card->getLabelPrint().id == seeded.at(0))
                sharedA = card;
        QVERIFY(sharedA);
        sharedA->findChild<QPushButton *>(QStringLiteral("pushButton_edit"))->click();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<LabelEdit *>(top))
                editor = found;
        QVERIFY(editor);
        // Toasts are recorded on the editor, where the delete is started.
        ToastRecorder toasts(editor);
        child<QPushButton>(editor, QStringLiteral("pushButton_delete"))->click();
        QVERIFY(answerMessageBox(true));
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("删除失败")});
        // After a refused delete the editor still exists and stays open.
        QVERIFY(editor && editor->isVisible());
    }
    QCOMPARE(templateRows(db), rows);
    // Both cards keep their templates and show the template face.
    QCOMPARE(single->findChild<QStackedWidget *>()->currentIndex(), 0);
    QCOMPARE(single->getLabelPrint().id, seeded.at(0));
    QCOMPARE(price->findChild<QStackedWidget *>()->currentIndex(), 0);
    QCOMPARE(price->getLabelPrint().id, seeded.at(2));
    // What a pick prints with.
    QCOMPARE(posLink->labelTemplateOfType(0).id, seeded.at(0));
    QCOMPARE(posLink->labelTemplateOfType(2).id, seeded.at(2));
    if (editor)
        editor->close();
}

// The own list holding only its add card: the list's height follows the
// card when the window is resized.
void TstSettingWidgetLabels::ownListHeightFollowsResize()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // A fixed size makes the card height before the resize deterministic.
    w->setFixedSize(1024, 768);
    w->show();
    // Goes to the label page and then to the own tab, the list under test.
    child<QAbstractButton>(w, QStringLiteral("pushButton_label_print"))->click();
    child<QPushButton>(w, QStringLiteral("pushButton_private_label_temp"))->click();
    w->reloadLabelTemplete();
    auto *grid = child<MyTableWidget>(w, QStringLiteral("widget_private_label"));
    auto *content = child<QWidget>(w, QStringLiteral("scrollAreaWidget_private_label"));
    // The store is empty, so the grid holds only its add card; QTRY waits for layout work still
    // queued.
    QTRY_COMPARE(grid->count(), 1);
    QWidget *add = grid->widgetAt(0);
    QTRY_VERIFY(add->height() > 0 && content->height() >= add->height());
    const int before = add->height();

    // A larger window must enlarge the add card and its scroll content with it.
    w->setFixedSize(1600, 900);
    QTRY_VERIFY(add->height() > before);
    // The message shows both heights when the content lags behind the card plus 10.
    QTRY_VERIFY2(content->height() >= add->height() + 10,
                 qPrintable(QStringLiteral("%1 < %2").arg(content->height()).arg(add->height() + 10)));
}

void TstSettingWidgetLabels::downloadReplacesSharedTemplates()
{
    seedTemplates();
    SqLite *db = store->get();
    LoopbackHttpServer cloud;
    // The cloud address is the loopback server's root, so every request the download makes is
    // recorded.
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cloudAddress"),
                            cloud.url("/").toString()));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("deviceId"), QStringLiteral("DEV-1")));
    // The token holds a slash so the test can check how it is encoded in the list request.
    cloud.setReply(tokenPath, 200, R"({"ok":true,"token":"tok/1"})");
    // r-1 is usable; r_2 is type 2 with an oversized 5000x2 picture; "../evil" has a rid with a
    // path separator and must leave neither a row nor a file; r3 carries the undecodable picture
    // "!!".
    const QJsonArray data{sharedTemplate(QStringLiteral("r-1"), QStringLiteral("cloud one"), QStringLiteral("0"), pngBase64(QSize(64, 48))),
                          sharedTemplate(QStringLiteral("r_2"), QStringLiteral("cloud two"), QStringLiteral("2"), pngBase64(QSize(5000, 2))),
                          sharedTemplate(QStringLiteral("../evil"), QStringLiteral("bad rid"), QStringLiteral("0"), pngBase64(QSize(8, 8))),
                          sharedTemplate(QStringLiteral("r3"), QStringLiteral("cloud three"), QStringLiteral("0"), QStringLiteral("!!"))};
    // total says 7 while three entries are stored, so the toast can show which number is used.
    cloud.setReply(listPath, 200,
                   QJsonDocument(QJsonObject{{"ok", true}, {"total", 7}, {"data", data}}).toJson(QJsonDocument::Compact),
                   "application/json");

    // Price groups printing with a shared template (one that comes again
    // under a new id, one that does not come again) and with an own one.
    QVERIFY(db->execSqlValues({{QStringLiteral("insert into priceGroup (id, name, label_id, label_name) values "
                                               "(1, 'g1', ?, 'cloud one'), (2, 'g2', ?, 'shared b'), (3, 'g3', ?, 'own d')"),
                                {seeded.at(0), seeded.at(1), seeded.at(3)}}}));

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->reloadLabelTemplete();
    // After the confirmation the waiting box is up until the exchange ends.
    child<QPushButton>(w, QStringLiteral("pushButton_update_label_temp"))->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(w->waitingBox());
    // The count is of the templates stored, not the answer's "total".
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(w), QStringLiteral("成功更新标签模板数量：3"), 15000);
    QVERIFY(!w->waitingBox());

    // The token request: device id in the path, the MD5 of id and date.
    const QList<LoopbackHttpRequest> requests = cloud.requests();
    // Exactly two requests: one token GET and one list POST, nothing repeated.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    QCOMPARE(requests.at(0).path, tokenPath);
    // The code is the MD5 of "DEV-1" followed by today's date as eight digits yyyyMMdd.
    QCOMPARE(requests.at(0).query,
             "code=" + getMd5(QStringLiteral("DEV-1") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))).toLatin1());
    QCOMPARE(requests.at(1).method, QByteArray("POST"));
    QCOMPARE(requests.at(1).path, listPath);
    // Decoding the percent-encoding must give back the token as received.
    QCOMPARE(QUrl::fromPercentEncoding(requests.at(1).query), QStringLiteral("token=tok/1"));
    // The body is form-encoded, where + stands for a space, hence the replace before comparing.
    QCOMPARE(QUrl::fromPercentEncoding(requests.at(1).body).replace(QLatin1Char('+'), QLatin1Char(' ')),
             QStringLiteral("wr=oslx='win'"));

    // Own rows untouched; the shared rows are exactly the usable ones, none applied.
    const QStringList rows = templateRows(db);
    // Own rows keep the lowest ids because the new shared rows are inserted after them.
    QCOMPARE(rows.mid(0, 2), (QStringList{QStringLiteral("%1:own c:0:1").arg(seeded.at(2)),
                                          QStringLiteral("%1:own d:0:0").arg(seeded.at(3))}));
    QCOMPARE(rows.size(), 5);
    QVERIFY(rows.at(2).endsWith(QStringLiteral(":cloud one:1:0")));
    QVERIFY(rows.at(3).endsWith(QStringLiteral(":cloud two:1:0")));
    QVERIFY(rows.at(4).endsWith(QStringLiteral(":cloud three:1:0")));
    // Three templates with two elements each give 6 shared element rows; the own two stay.
    QCOMPARE(itemRows(db, 1), 6);
    QCOMPARE(itemRows(db, 0), 2);
    const SqlRows stored = db->selectSqlValue(QStringLiteral("rid,size,image_path,image_base64,type"),
                                              QStringLiteral("public = 1 order by id"), QStringLiteral("labelTemplete"));
    QCOMPARE(stored.at(0).at(0).toString(), QStringLiteral("r-1"));
    QCOMPARE(stored.at(0).at(1).toString(), QStringLiteral("60 * 40"));
    // The preview path is relative, under img/label_public, and named label_<rid>.png.
    QCOMPARE(stored.at(0).at(2).toString(), QStringLiteral("img/label_public/label_r-1.png"));
    QVERIFY(!stored.at(0).at(3).toString().contains(QLatin1Char('\\')));
    // The second shared row is cloud two, stored with type 2 from its lb "2".
    QCOMPARE(stored.at(1).at(4).toInt(), 2);
    // The groups follow their template to its new id, or take the default label.
    const SqlRows cloudOne = db->selectSqlValue(QStringLiteral("id"), QStringLiteral("public = 1 and name = 'cloud one'"),
                                                QStringLiteral("labelTemplete"));
    QCOMPARE(cloudOne.size(), 1);
    const SqlRows groups = db->selectSqlValue(QStringLiteral("label_id, label_name"), QStringLiteral("1 = 1 order by id"),
                                              QStringLiteral("priceGroup"));
    QCOMPARE(groups, (SqlRows{{cloudOne.at(0).at(0), QStringLiteral("cloud one")},
                              {-1, QStringLiteral("默认")},
                              {seeded.at(3), QStringLiteral("own d")}}));
    const SqlRows scale = db->selectSqlValue(QStringLiteral("scale"), QStringLiteral("public = 1 and type = 'tm'"),
                                             QStringLiteral("labelTempleteItem"));
    // The barcode's "1.000" is stored as "1".
    QCOMPARE(scale.value(0).value(0).toString(), QStringLiteral("1"));

    // Previews by rid: the small picture only (the oversized one and the
    // undecodable one are not written).
    QCOMPARE(QImage(QStringLiteral("img/label_public/label_r-1.png")).size(), QSize(64, 48));
    QVERIFY(!QFile::exists(QStringLiteral("img/label_public/label_r_2.png")));
    QVERIFY(!QFile::exists(QStringLiteral("img/label_public/label_r3.png")));
    QCOMPARE(QDir(QStringLiteral("img/label_public")).entryList(QDir::Files), QStringList{"label_r-1.png"});

    // The applied shared template went; the own applied one is back on its card.
    auto *single = child<LabelTemplete>(w, QStringLiteral("widget_single_label"));
    auto *price = child<LabelTemplete>(w, QStringLiteral("widget_price_label"));
    // Shared a went with the old shared rows, so the single card is empty and the cache has no
    // type 0; the price card keeps own c.
    QCOMPARE(single->findChild<QStackedWidget *>()->currentIndex(), 1);
    QVERIFY(!posLink->hasLabelTemplateType0());
    QCOMPARE(price->findChild<QStackedWidget *>()->currentIndex(), 0);
    QCOMPARE(posLink->labelTemplateOfType(2).id, seeded.at(2));
}

// Two shared templates with one rid keep a preview each; a preview left by
// an earlier download is not shown for a template whose picture is broken.
void TstSettingWidgetLabels::downloadGivesEachTemplateItsPreview()
{
    SqLite *db = store->get();
    LoopbackHttpServer cloud;
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cloudAddress"),
                            cloud.url("/").toString()));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("deviceId"), QStringLiteral("DEV-1")));
    cloud.setReply(tokenPath, 200, R"({"ok":true,"token":"t"})");
    // A preview left from an earlier run, whose name matches the broken entry's rid "old".
    QVERIFY(QDir().mkpath(QStringLiteral("img/label_public")));
    QVERIFY(QImage(QSize(7, 7), QImage::Format_RGB32).save(QStringLiteral("img/label_public/label_old.png")));
    const QJsonArray data{sharedTemplate(QStringLiteral("twin"), QStringLiteral("first"), QStringLiteral("0"), pngBase64(QSize(64, 48))),
                          sharedTemplate(QStringLiteral("twin"), QStringLiteral("second"), QStringLiteral("0"), pngBase64(QSize(32, 16))),
                          sharedTemplate(QStringLiteral("old"), QStringLiteral("broken"), QStringLiteral("0"), QStringLiteral("!!"))};
    cloud.setReply(listPath, 200,
                   QJsonDocument(QJsonObject{{"ok", true}, {"total", 9}, {"data", data}}).toJson(QJsonDocument::Compact),
                   "application/json");

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    ToastRecorder toasts(w);
    child<QPushButton>(w, QStringLiteral("pushButton_update_label_temp"))->click();
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.texts().isEmpty(), 15000);
    // One toast, counting all three entries, the broken one included.
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("成功更新标签模板数量：3")});

    const SqlRows rows = db->selectSqlValue(QStringLiteral("name,image_path"), QStringLiteral("public = 1 order by id"),
                                            QStringLiteral("labelTemplete"));
    QCOMPARE(rows.size(), 3);
    const QString first = rows.at(0).at(1).toString();
    const QString second = rows.at(1).at(1).toString();
    // The first twin gets label_twin.png; the second gets a different path in the same folder, so
    // neither overwrites the other.
    QCOMPARE(first, QStringLiteral("img/label_public/label_twin.png"));
    QVERIFY(second != first);
    QVERIFY(second.startsWith(QStringLiteral("img/label_public/")));
    // The sizes prove each file holds its own template's picture.
    QCOMPARE(QImage(first).size(), QSize(64, 48));
    QCOMPARE(QImage(second).size(), QSize(32, 16));
    // The broken entry's path names no existing file, so the old preview is not picked up.
    QVERIFY(!QFile::exists(rows.at(2).at(1).toString()));
}

// A printer the spooler no longer has is stored as chosen, and the person is
// told that it did not open.
void TstSettingWidgetLabels::printerThatCannotOpenIsTold()
{
    if (!cupsRunning)
        QSKIP("no private CUPS scheduler here");
    // The queue exists while the window fills its list, then goes before it is chosen, so opening
    // it fails.
    QVERIFY2(cups.addQueue(QStringLiteral("going"), device->deviceUri()), qPrintable(cups.errorString()));
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    auto *printers = child<QComboBox>(w, QStringLiteral("comboBox_printer"));
    const int going = printers->findText(QStringLiteral("going"));
    QVERIFY(going > 0);
    QVERIFY2(cups.removeQueue(QStringLiteral("going")), qPrintable(cups.errorString()));
    ToastRecorder toasts(w);
    printers->setCurrentIndex(going);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("打印机连接失败")});
    // The name is stored although the printer did not open.
    QCOMPARE(SqLite::getValue(printSet(store->get()), QStringLiteral("printerName")), QStringLiteral("going"));

    // A printer that opens says nothing.
    printers->setCurrentIndex(printers->findText(QStringLiteral("label")));
    // Still one toast: choosing the working printer added none.
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("打印机连接失败")});
}

void TstSettingWidgetLabels::downloadFailures_data()
{
    // Every failure of the exchange itself is covered by the download's own
    // test; here: what the window shows after 更新模板, and that it stays as
    // it was.
    QTest::addColumn<QString>("cloud");        // "closed": nothing listens; "" no address
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("toast");
    // How many requests the server must have received.
    QTest::addColumn<int>("requests");
    const QByteArray good = R"({"ok":true,"token":"t"})";
    // Without an address nothing is sent.
    QTest::newRow("no address") << QString() << good << QByteArray() << QStringLiteral("未配置云端地址") << 0;
    // The closed port belongs to no server, so the loopback server records none.
    QTest::newRow("cloud not listening") << QStringLiteral("closed") << good << QByteArray()
                                         << QStringLiteral("网络错误，获取token失败") << 0;
    // No reply is set for the list path, so the list request gets none of the configured answers.
    QTest::newRow("list request fails") << QStringLiteral("up") << good << QByteArray()
                                        << QStringLiteral("网络错误，标签模板更新失败") << 2;
    // The cloud's msg is the toast text.
    QTest::newRow("token refused") << QStringLiteral("up") << QByteArray(R"({"ok":false,"msg":"设备未授权"})")
                                   << QByteArray() << QStringLiteral("设备未授权") << 1;
    // A missing or empty msg gives the generic token failure.
    QTest::newRow("token refused without a reason") << QStringLiteral("up") << QByteArray(R"({"ok":false})")
                                                    << QByteArray() << QStringLiteral("获取token失败") << 1;
    QTest::newRow("token refused with an empty reason") << QStringLiteral("up") << QByteArray(R"({"ok":false,"msg":""})")
                                                        << QByteArray() << QStringLiteral("获取token失败") << 1;
    // A list answer with ok false fails even with a total.
    QTest::newRow("list refused") << QStringLiteral("up") << good << QByteArray(R"({"ok":false,"total":3})")
                                  << QStringLiteral("标签模板更新失败") << 2;
}

void TstSettingWidgetLabels::downloadFailures()
{
    QFETCH(QString, cloud);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, list);
    QFETCH(QString, toast);
    QFETCH(int, requests);
    seedTemplates();
    SqLite *db = store->get();
    LoopbackHttpServer server;
    QString address;
    // "up" takes the server's root, "closed" a port nothing listens on; any other value stores an
    // empty address.
    if (cloud == QLatin1String("up"))
        address = server.url("/").toString();
    else if (cloud == QLatin1String("closed"))
        address = QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort());
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cloudAddress"), address));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("deviceId"), QStringLiteral("DEV-1")));
    server.setReply(tokenPath, 200, token);
    // The list reply is set only when the row gives one.
    if (!list.isEmpty())
        server.setReply(listPath, 200, list);
    // Created beforehand, so the final check looks at an existing folder that must still be empty.
    QDir().mkpath(QStringLiteral("img/label_public"));

    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->reloadLabelTemplete();
    const QStringList before = templateRows(db);
    // Only the unreachable case is shown on screen, for its screenshot.
    if (cloud == QLatin1String("closed")) {
        // On screen, on its page, for the screenshot.
        w->showSetting();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        child<QAbstractButton>(w, QStringLiteral("pushButton_label_print"))->click();
    }
    // Cleared so lastToast can only be this download's toast.
    clearToasts(w);
    child<QPushButton>(w, QStringLiteral("pushButton_update_label_temp"))->click();
    QVERIFY(answerMessageBox(true));
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(w), toast, 15000);
    if (cloud == QLatin1String("closed"))
        QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_label_update_unreachable")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!w->waitingBox(), 15000);
    // QTRY, since the server may record a request after the toast shows.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), requests, 15000);
    QCOMPARE(templateRows(db), before);
    // Both shared templates keep their two element rows.
    QCOMPARE(itemRows(db, 1), 2);
    QVERIFY(QDir(QStringLiteral("img/label_public")).entryList(QDir::Files).isEmpty());
    // The applied shared template is still on its card and in the cache.
    QCOMPARE(child<LabelTemplete>(w, QStringLiteral("widget_single_label"))->getLabelPrint().id, seeded.at(0));
    QCOMPARE(posLink->labelTemplateOfType(0).id, seeded.at(0));

    // A later download shows the waiting box again.
    if (!address.isEmpty()) {
        w->updatePublicTemplete();
        QVERIFY(w->waitingBox());
        QTRY_VERIFY_WITH_TIMEOUT(!w->waitingBox(), 15000);
    }
}

void TstSettingWidgetLabels::screenshot()
{
    SqLite *db = store->get();
    // Five shared templates: the first is applied, the last is type 2; an own applied type-2
    // template follows.
    for (int i = 0; i < 5; ++i) {
        TemplateRow row{QStringLiteral("共享模板 %1").arg(i + 1), i == 4 ? 2 : 0, 1, i == 0 ? 1 : 0};
        row.imageBase64 = pngBase64(QSize(320, 240));
        addTemplateRow(db, row);
    }
    TemplateRow own{QStringLiteral("我的定价标签"), 2, 0, 1};
    own.imageBase64 = pngBase64(QSize(320, 240));
    addTemplateRow(db, own);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->showSetting();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    child<QAbstractButton>(w, QStringLiteral("pushButton_label_print"))->click();
    // When the navigation button has not switched the stack to the label page, it is set directly.
    if (child<QStackedWidget>(w, QStringLiteral("stackedWidget"))->currentWidget()->objectName() != QLatin1String("page_label_print"))
        child<QStackedWidget>(w, QStringLiteral("stackedWidget"))
            ->setCurrentWidget(child<QWidget>(w, QStringLiteral("page_label_print")));
    // Waits for all five shared cards before the first picture.
    QTRY_COMPARE(child<MyTableWidget>(w, QStringLiteral("widget_public_label"))->count(), 5);
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_label")).isEmpty());
    // Scrolled down to the active cards and the template lists.
    QWidget *cards = child<QWidget>(w, QStringLiteral("frame_label_setting"));
    // Walks up from the frame to the nearest scroll area and scrolls so the frame's top is at the
    // top of the view; mapTo needs the area's content widget to be an ancestor, which it is on
    // this path.
    for (QWidget *up = cards->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            area->verticalScrollBar()->setValue(cards->mapTo(area->widget(), QPoint(0, 0)).y());
            break;
        }
    }
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_label_templates")).isEmpty());
}

// Creates the application and runs the private slots in declaration order, with init and cleanup
// around each.
QTEST_MAIN(TstSettingWidgetLabels)
#include "tst_settingwidgetlabels.moc"
