// The scale barcode format editor of the settings window on a fresh store:
// quick buttons, the pattern list, the three-slot builder and how a stored
// pattern reopens, and the POS text that follows from each.

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "barcodeoutput.h"
#include "refusedwrites.h"
#include "screenshot.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"

namespace {

// Looks up a descendant by object name, searching recursively through the whole widget tree; it
// returns null when no child of that type and name exists, so callers that dereference it assume
// the name is in the form.
template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// The name is a pattern whose %1 is filled with the slot number, so "comboBox_length_%1" with slot
// 3 looks up "comboBox_length_3".
QComboBox *slotList(QWidget *window, const char *name, int slot)
{
    return child<QComboBox>(window, QString::fromLatin1(name).arg(slot));
}

// The editor's slots as "type:length:decimals" (length from the code/PLU list
// or the length list), one per slot.
QStringList shownSlots(QWidget *w)
{
    QStringList shown;
    for (int slot = 1; slot <= 3; ++slot) {
        // The kind list's index decides which other lists are read: 1 reads the code list, 5 the
        // PLU list, and 2, 3 and 4 the length list plus a decimals list; any other kind leaves
        // length and decimals at 0.
        const int type = slotList(w, "comboBox_barcode_%1", slot)->currentIndex();
        int length = 0, decimals = 0;
        switch (type) {
        // Lengths are list index plus one, so index 4 reads as 5 digits, as in the expected
        // "1:5:0".
        case 1: length = slotList(w, "comboBox_artnum_%1", slot)->currentIndex() + 1; break;
        case 5: length = slotList(w, "comboBox_plu_%1", slot)->currentIndex() + 1; break;
        case 2: case 3: case 4:
            length = slotList(w, "comboBox_length_%1", slot)->currentIndex() + 1;
            // Decimals are the plain index of the amount (kind 2), weight (kind 3) or unit price
            // (kind 4) list; for example, index 2 on the amount list gives "2:5:2".
            decimals = slotList(w, type == 2 ? "comboBox_amount_%1" : type == 3 ? "comboBox_weight_%1"
                                                                                 : "comboBox_unitprice_%1", slot)
                           ->currentIndex();
            break;
        default: break;
        }
        // The slot's page is expected to follow its kind; a page that lags behind adds "(page N)",
        // so every comparison of shownSlots also catches a mismatch between the list and the page
        // shown.
        const auto *pages = child<QStackedWidget>(w, QStringLiteral("stackedWidget_barcode_%1").arg(slot));
        shown << QStringLiteral("%1:%2:%3").arg(type).arg(length).arg(decimals)
                     + (pages->currentIndex() == type ? QString() : QStringLiteral("(page %1)").arg(pages->currentIndex()));
    }
    return shown;
}

} // namespace

// Each test runs on a store made fresh in init, so every test starts from the defaults the first
// assertions of quickButtons check.
class TstSettingWidgetBarcode : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void quickButtons_data();
    void quickButtons();
    void builderExample();
    void customEditUnchecksButton();
    void refusedFormatKeepsStored_data();
    void refusedFormatKeepsStored();
    void customPatternReopens();
    void unknownStoredFormatKept();
    void unknownSyncedFormatKeptOnRefill();
    void posText_data();
    void posText();
    void screenshot();

private:
    SettingWidget *makeWindow();
    // Reads one key of the system_set row in table db; value(0) yields an empty string when the
    // key was never written.
    QString stored(const QString &key) const
    {
        return store->get()->selectKeyValues({key}, "v", "k = 'system_set'", "db").value(0);
    }

    std::unique_ptr<TempStore> store;
    // A guarded pointer, so cleanup only deletes a window that still exists; a window deleted
    // inside a test reads as null here.
    QPointer<SettingWidget> window;
};

void TstSettingWidgetBarcode::init()
{
    store = std::make_unique<TempStore>();
}

void TstSettingWidgetBarcode::cleanup()
{
    // The window goes before the store it was opened on; customEditUnchecksButton repeats this
    // order when it swaps stores mid-test.
    delete window.data();
    store.reset();
}

SettingWidget *TstSettingWidgetBarcode::makeWindow()
{
    return openSettingsWindow(store->hub(), window);
}

void TstSettingWidgetBarcode::quickButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QStringList>("expected");
    // Each expected slot is "type:length:decimals", so "2:5:2" is an amount of 5 digits with 2
    // decimals, the EEE.EE part of the format.
    QTest::newRow("13位:金额码") << "pushButton_a" << "1: FFWWWWWEEE.EEC" << "0" << true << true
                              << QStringList{"1:5:0", "2:5:2", "0:0:0"};
    QTest::newRow("13位:重量码") << "pushButton_b" << "2: FFWWWWWNN.NNNC" << "1" << true << true
                              << QStringList{"1:5:0", "3:5:3", "0:0:0"};
    QTest::newRow("18位:单价码+重量码") << "pushButton_e" << "6: FFWWWWWPPP.PPNN.NNNC" << "4" << true << true
                                   << QStringList{"1:5:0", "4:5:2", "3:5:3"};
    // This button turns off both the flag digits and the check digit, so the flag combo and check
    // combo fall to index 0, the weighing field is disabled and the check length label is empty.
    QTest::newRow("商品编号") << "pushButton_g" << "72: WWWWW" << "6" << false << false
                          << QStringList{"1:5:0", "0:0:0", "0:0:0"};
}

void TstSettingWidgetBarcode::quickButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, format);
    QFETCH(QString, index);
    QFETCH(bool, flag);
    QFETCH(bool, check);
    QFETCH(QStringList, expected);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // A fresh store starts on the first quick button.
    QCOMPARE(stored("barcode_format"), QStringLiteral("1: FFWWWWWEEE.EEC"));
    QCOMPARE(stored("barcode_button_index"), QStringLiteral("0"));

    // One click writes both keys: the format text and the index of the button in the quick row.
    child<QPushButton>(w, button)->click();
    QCOMPARE(stored("barcode_format"), format);
    QCOMPARE(stored("barcode_button_index"), index);
    QVERIFY(child<QPushButton>(w, button)->isChecked());
    QCOMPARE(child<QComboBox>(w, "comboBox_barcode_format")->currentText(), format);
    QCOMPARE(child<QComboBox>(w, "comboBox_F")->currentIndex(), flag ? 1 : 0);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_weighting")->isEnabled(), flag);
    QCOMPARE(child<QComboBox>(w, "comboBox_check")->currentIndex(), check ? 1 : 0);
    QCOMPARE(child<QLabel>(w, "label_checkcode_len")->text(), check ? QStringLiteral("长度：1") : QString());
    QCOMPARE(shownSlots(w), expected);
    // The reader's globals must follow the button as well, not only the widgets.
    QCOMPARE(g_barcodeHasFlag, flag);
    QCOMPARE(g_barcodeCheckDigit, check);
}

void TstSettingWidgetBarcode::builderExample()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // Slot 2 is emptied and slot 3 becomes an amount; length index 4 and amount index 2 give 5
    // digits with 2 decimals, the EEE.EE in the stored text.
    child<QComboBox>(w, "comboBox_barcode_2")->setCurrentIndex(0);
    child<QComboBox>(w, "comboBox_barcode_3")->setCurrentIndex(2);
    slotList(w, "comboBox_length_%1", 3)->setCurrentIndex(4);
    slotList(w, "comboBox_amount_%1", 3)->setCurrentIndex(2);
    QCOMPARE(stored("barcode_format"), QStringLiteral("0: FFWWWWW1OEEE.EE1C"));
    // Any slot edit switches the pattern list to entry 0, the custom one.
    QCOMPARE(child<QComboBox>(w, "comboBox_barcode_format")->currentIndex(), 0);
    QCOMPARE(shownSlots(w), (QStringList{"1:5:0", "0:0:0", "2:5:2"}));
    QCOMPARE(g_barcodeFieldKind[1], 2);   // the reader skips the empty slot
    QCOMPARE(g_barcodeFieldDecimals[1], 2);

    // Two E slots stay two segments (slot 2's amount list kept its decimals).
    child<QComboBox>(w, "comboBox_barcode_2")->setCurrentIndex(2);
    QCOMPARE(stored("barcode_format"), QStringLiteral("0: FFWWWWW1EEE.EE1EEE.EE1C"));
    QCOMPARE(g_barcodeFieldKind[2], 2);
}

void TstSettingWidgetBarcode::customEditUnchecksButton()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    child<QPushButton>(w, "pushButton_b")->click();
    QVERIFY(child<QPushButton>(w, "pushButton_b")->isChecked());
    // A count list change on slot 2 alone turns the pattern into a custom one: every quick button
    // unchecks, while barcode_button_index keeps its earlier value.
    slotList(w, "comboBox_count_%1", 2)->setCurrentIndex(1);
    QCOMPARE(stored("barcode_format"), QStringLiteral("0: FFWWWWW1NN.NNN1OC"));
    QCOMPARE(stored("barcode_button_index"), QStringLiteral("1"));   // keeps its value
    QCOMPARE(stored("barcode_count_2"), QStringLiteral("1"));
    for (const char *name : {"pushButton_a", "pushButton_b", "pushButton_g"})
        QVERIFY2(!child<QPushButton>(w, name)->isChecked(), name);

    // "0: 自定义" on a fresh store shows "0: FFC".
    delete window.data();
    store.reset();
    store = std::make_unique<TempStore>();
    w = makeWindow();
    QVERIFY(w);
    // Choosing the custom entry on untouched slots gives three empty slots.
    child<QComboBox>(w, "comboBox_barcode_format")->setCurrentIndex(0);
    QCOMPARE(stored("barcode_format"), QStringLiteral("0: FFC"));
    QCOMPARE(shownSlots(w), (QStringList{"0:0:0", "0:0:0", "0:0:0"}));
}

void TstSettingWidgetBarcode::refusedFormatKeepsStored_data()
{
    QTest::addColumn<QString>("start");    // quick button pressed before the store refuses
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");        // the item chosen in a list
    QTest::addColumn<bool>("formatOnly");  // only an edited format is refused, not the counts stored with it
    // An index of -1 marks a control that is clicked; otherwise the index is chosen in that list.
    QTest::newRow("quick button") << "pushButton_a" << "pushButton_b" << -1 << false;
    QTest::newRow("pattern list") << "pushButton_a" << "comboBox_barcode_format" << 3 << false;
    QTest::newRow("custom slot") << "pushButton_a" << "comboBox_barcode_3" << 2 << false;
    QTest::newRow("count decimals") << "pushButton_b" << "comboBox_count_2" << 1 << false;
    QTest::newRow("count decimals, format refused") << "pushButton_b" << "comboBox_count_2" << 1 << true;
}

// A format the store refuses is told, and neither shown nor used: the editor,
// the quick buttons and the POS text keep the stored one.
void TstSettingWidgetBarcode::refusedFormatKeepsStored()
{
    QFETCH(QString, start);
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(bool, formatOnly);
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // A start button is pressed first so the state captured before the refusal already has a
    // checked button to keep.
    child<QPushButton>(w, start)->click();
    const QStringList buttons{"pushButton_a", "pushButton_b", "pushButton_c", "pushButton_d",
                              "pushButton_e", "pushButton_f", "pushButton_g"};
    // Gathers everything a refused write must leave untouched: the listed format, the slots, the
    // check state of all seven buttons and the reader's globals.
    auto state = [&] {
        QStringList shown{child<QComboBox>(w, "comboBox_barcode_format")->currentText()};
        shown << shownSlots(w);
        for (const QString &name : buttons)
            shown << name + (child<QPushButton>(w, name)->isChecked() ? "+" : "-");
        shown << QString::number(g_barcodeHasFlag) << QString::number(g_barcodeCheckDigit);
        for (int i = 0; i < 3; ++i)
            shown << QStringLiteral("%1.%2").arg(g_barcodeFieldKind[i]).arg(g_barcodeFieldDecimals[i]);
        return shown;
    };
    const QStringList before = state();
    // The raw row is kept so that the end of the test can prove it was not rewritten at all.
    const QString row = store->get()->selectSqlValue("v", "k = 'system_set'", "db").value(0).value(0).toString();

    // Replacing '{' with ';' lets a key at the start of the row match like any later key; the row
    // must hold no custom format yet, or the trigger below would refuse before anything is edited.
    QVERIFY(!QString(row).replace(QLatin1Char('{'), QLatin1Char(';')).contains(QStringLiteral(";barcode_format:0: ")));
    // The trigger aborts an update of system_set only when its new text holds a custom format;
    // refuseWrites instead refuses every write to that row.
    if (formatOnly)
        QVERIFY(store->get()->execSqlValues({{QStringLiteral("create trigger refuse_edited before update on db "
                                                             "when new.k = 'system_set' "
                                                             "and instr(replace(new.v, '{', ';'), ';barcode_format:0: ') > 0 "
                                                             "begin select raise(abort, 'refused'); end"),
                                              {}}}));
    else
        QVERIFY(refuseWrites(store->get(), "db", "system_set"));
    ToastRecorder toasts(w);
    if (index < 0) {
        child<QPushButton>(w, control)->click();
    } else {
        // Choosing the index already current changes nothing and starts no write, so the row would
        // be left unrefused and the test would prove nothing.
        QVERIFY(child<QComboBox>(w, control)->currentIndex() != index);
        child<QComboBox>(w, control)->setCurrentIndex(index);
    }
    QVERIFY(toasts.contains(QStringLiteral("保存失败")));
    QCOMPARE(state(), before);
    QCOMPARE(store->get()->selectSqlValue("v", "k = 'system_set'", "db").value(0).value(0).toString(), row);
}

void TstSettingWidgetBarcode::customPatternReopens()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // The PLU index 3 gives 4 digits (UUUU); slot 3 takes length index 5 and weight index 3, which
    // is 6 digits with 3 decimals, NNN.NNN.
    child<QComboBox>(w, "comboBox_barcode_1")->setCurrentIndex(5);   // U
    slotList(w, "comboBox_plu_%1", 1)->setCurrentIndex(3);
    child<QComboBox>(w, "comboBox_barcode_2")->setCurrentIndex(0);
    child<QComboBox>(w, "comboBox_barcode_3")->setCurrentIndex(3);   // N
    slotList(w, "comboBox_length_%1", 3)->setCurrentIndex(5);
    slotList(w, "comboBox_weight_%1", 3)->setCurrentIndex(3);
    slotList(w, "comboBox_count_%1", 3)->setCurrentIndex(2);
    const QString format = stored("barcode_format");
    QCOMPARE(format, QStringLiteral("0: FFUUUU1ONNN.NNN1C"));
    const QStringList shownBefore = shownSlots(w);
    // Reopening on the same store makes the editor rebuild its slots only from what was stored.
    delete window.data();

    w = makeWindow();
    QVERIFY(w);
    QCOMPARE(stored("barcode_format"), format);
    QCOMPARE(child<QComboBox>(w, "comboBox_barcode_format")->currentIndex(), 0);
    QCOMPARE(shownSlots(w), shownBefore);
    // shownSlots does not read the count lists, so the stored count is checked here on its own.
    QCOMPARE(slotList(w, "comboBox_count_%1", 3)->currentIndex(), 2);
}

void TstSettingWidgetBarcode::unknownStoredFormatKept()
{
    // A format number the pattern list does not hold is written before the window opens; loading
    // must keep it rather than replace it.
    store->get()->setKeyValue("k = 'system_set'", "barcode_format", "99: FFWWWWWNN.NNNC");
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QCOMPARE(stored("barcode_format"), QStringLiteral("99: FFWWWWWNN.NNNC"));
    // Field 1 of the reader being kind 3 matches slot 2 shown as "3:5:3".
    QCOMPARE(g_barcodeFieldKind[1], 3);   // and it is the pattern in use
    QCOMPARE(shownSlots(w), (QStringList{"1:5:0", "3:5:3", "0:0:0"}));
}

// The window shows a listed format when a device sync stores one this list
// does not know; the rebuild at the end of the sync fills the page again
// (retranslate): the synced format is kept and used, not replaced by the
// list's empty custom entry.
void TstSettingWidgetBarcode::unknownSyncedFormatKeptOnRefill()
{
    store->get()->setKeyValue("k = 'system_set'", "barcode_format", "1: FFWWWWWEEE.EEC");
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    QVERIFY(child<QComboBox>(w, "comboBox_barcode_format")->currentIndex() != 0);
    store->get()->setKeyValue("k = 'system_set'", "barcode_format", "99: FFWWWWWNN.NNNC");
    // retranslate rebuilds the page, and QTRY_VERIFY processes events until isPageReady holds, so
    // the checks below see the refilled page.
    w->retranslate();
    QTRY_VERIFY(w->isPageReady());
    QCOMPARE(stored("barcode_format"), QStringLiteral("99: FFWWWWWNN.NNNC"));
    QCOMPARE(g_barcodeFieldKind[1], 3);
    QCOMPARE(shownSlots(w), (QStringList{"1:5:0", "3:5:3", "0:0:0"}));
}

// The POS text through the reader for patterns as the editor stores them.
// An empty slot before an N slot keeps the count decimals of that slot.
void TstSettingWidgetBarcode::posText_data()
{
    QTest::addColumn<QString>("pattern");
    // An empty entry leaves that count key unwritten, so the store's default applies.
    QTest::addColumn<QStringList>("counts");   // barcode_count_1..3
    QTest::addColumn<bool>("isPiece");
    QTest::addColumn<QString>("text");
    QTest::newRow("predefined amount") << "FFWWWWWEEE.EEC" << QStringList{"", "", ""} << false << "2210023007384\n";
    QTest::newRow("empty slot, amount") << "FFWWWWW1OEEE.EE1C" << QStringList{"", "", ""} << false
                                        << "2210023007384\n";
    QTest::newRow("empty slot, weight") << "FFWWWWW1ONN.NNN1C" << QStringList{"", "0", "1"} << false
                                        << "2210023012340\n";
    QTest::newRow("empty slot, count") << "FFWWWWW1ONN.NNN1C" << QStringList{"", "0", "1"} << true
                                       << "2210023000309\n";
    QTest::newRow("count in slot 2") << "FFWWWWW1NN.NNN1OC" << QStringList{"", "1", "0"} << true
                                     << "2210023000309\n";
}

void TstSettingWidgetBarcode::posText()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, counts);
    QFETCH(bool, isPiece);
    QFETCH(QString, text);
    SqLite *db = store->get();
    // The weight settings are written before the window opens, because loading is what hands the
    // stored settings to the reader.
    db->setKeyValue("k = 'weight_set'", "digit", "2");
    db->setKeyValue("k = 'weight_set'", "rounded", "0");
    for (int slot = 1; slot <= 3; ++slot)
        if (!counts.at(slot - 1).isEmpty())
            db->setKeyValue("k = 'system_set'", QStringLiteral("barcode_count_%1").arg(slot), counts.at(slot - 1));
    db->setKeyValue("k = 'system_set'", "barcode_format", "0: " + pattern);
    SettingWidget *w = makeWindow();   // loading hands the stored pattern to the reader
    QVERIFY(w);
    QCOMPARE(stored("barcode_format"), "0: " + pattern);

    // The same item feeds every row; isPiece decides which of its values the N field carries,
    // which is why the weight and count rows on the same pattern expect different texts.
    PriceInfo info;
    info.code = QStringLiteral("10023");
    info.price = 5.98;
    info.isPiece = isPiece;
    info.count = 3;
    QString error;
    const QString result = getInputStr(info, 1.234, 1.0, &error);
    // An error text would mean the pattern was rejected; it must stay empty for each row.
    QCOMPARE(error, QString());
    QCOMPARE(result, text);
}

void TstSettingWidgetBarcode::screenshot()
{
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // A fixed size keeps each saved picture the same size across runs.
    w->setFixedSize(1280, 1024);
    w->show();
    // Slot 2 is emptied and slot 3 is set to a weight, so the picture shows the builder with a mix
    // of empty and filled slots.
    child<QComboBox>(w, "comboBox_barcode_2")->setCurrentIndex(0);
    child<QComboBox>(w, "comboBox_barcode_3")->setCurrentIndex(3);
    // The editor's frame and the system frames with the autostart switch and the logo.
    QVERIFY(!saveScreenshot(child(w, "frame_barcode"), QStringLiteral("settingwidget_system_barcode")).isEmpty());
    QWidget *system = child(w, "frame_custom");
    QVERIFY(system);
    QVERIFY(!saveScreenshot(system, QStringLiteral("settingwidget_system_logo")).isEmpty());
    // The startup button's grandparent is taken as the frame holding the autostart switch, so the
    // picture covers more than the button.
    QVERIFY(!saveScreenshot(child(w, "pushButton_startup")->parentWidget()->parentWidget(),
                            QStringLiteral("settingwidget_system_startup")).isEmpty());
}

// QTEST_MAIN makes the QApplication the widgets need and runs each private slot, calling init and
// cleanup around every test and once per row for the data-driven ones.
QTEST_MAIN(TstSettingWidgetBarcode)
#include "tst_settingwidgetbarcode.moc"
