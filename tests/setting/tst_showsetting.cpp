// The display settings dialog on a fresh store: its fill, the checks of a
// save in either plug-in mode, and what a save writes to `show_setting`.

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "dialogprobe.h"
#include "screenshot.h"
#include "showsetting.h"
#include "sqlite.h"
#include "syncdata.h"
#include "synclistener.h"
#include "tempstore.h"

// Each test runs on its own fresh store. `dialog` is a guarded pointer, so it turns null once the
// dialog deletes itself; the tests use that to see that a window has closed.
class TstShowSetting : public QObject
{
    Q_OBJECT
private slots:
    // This makes a new temporary store before every test function, and before every data row, so
    // no row written by one case is seen by the next.
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup()
    {
        // Deleting through the guarded pointer removes a dialog that a failed check left open, and
        // does nothing when the dialog is already gone. This happens before the store is reset, so
        // no dialog outlives the store it was opened on.
        delete dialog.data();
        store.reset();
    }

    void opensWithStoredValues();
    void save_data();
    void save();
    void closeSavesNothing();
    void deviceSyncWhileOpen_data();
    void deviceSyncWhileOpen();
    void screenshot();

private:
    QString row() const
    {
        // This reads column `v` of the `show_setting` row in table `db`. It takes the first value
        // of the first result row, and an empty result gives an empty string.
        return store->get()->selectSqlValue("v", "k = 'show_setting'", "db").value(0).value(0).toString();
    }
    // This looks up the line edit by its object name and returns null when no child has that name.
    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(QLatin1String(name)); }

    std::unique_ptr<TempStore> store;
    QPointer<ShowSetting> dialog;
};

void TstShowSetting::opensWithStoredValues()
{
    // The stored string leaves out the `price` and `nu` keys, so those two fields must open empty.
    // `sort:1` must select the combo box's second entry.
    store->get()->updateSqlValue("k = 'show_setting'", "v = ?", "db", {QStringLiteral("{col:5;name:30;sort:1;}")});
    dialog = new ShowSetting;
    QVERIFY(dialog->isVisible());
    QCOMPARE(edit("lineEdit_col")->text(), QStringLiteral("5"));
    QCOMPARE(edit("lineEdit_name")->text(), QStringLiteral("30"));
    QCOMPARE(edit("lineEdit_price")->text(), QString());   // missing key: empty field
    QCOMPARE(edit("lineEdit_nu")->text(), QString());
    QCOMPARE(dialog->findChild<QComboBox *>("comboBox_sort")->currentText(), QStringLiteral("商品编号降序"));
}

void TstShowSetting::save_data()
{
    QTest::addColumn<int>("mode");
    // The four texts are typed, in order, into the column, name, price and number fields.
    QTest::addColumn<QStringList>("fields");   // col, name, price, nu
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("toast");        // empty: saved
    QTest::addColumn<QString>("stored");       // row afterwards
    // This is the row a fresh store holds. Every refused save must leave it exactly as it was.
    const QString fresh = QStringLiteral("{col:4;name:26;price:24;nu:16;sort:0;}");
    // A name size below 18, or one that is not a number, gets the same refusal. 18 is the smallest
    // size that is saved.
    QTest::newRow("name 17 refused") << 0 << QStringList{"4", "17", "24", "16"} << 0 << "商品名字号不能小于18" << fresh;
    QTest::newRow("name abc refused") << 0 << QStringList{"4", "abc", "24", "16"} << 0 << "商品名字号不能小于18"
                                      << fresh;
    QTest::newRow("name 18 saved") << 0 << QStringList{"4", "18", "24", "16"} << 0 << ""
                                   << "{col:4;name:18;price:24;nu:16;sort:0;}";
    // Each empty size field is stored as its default: name 26, price 24, number 16.
    QTest::newRow("empty sizes take defaults") << 0 << QStringList{"3", "", "", ""} << 1 << ""
                                               << "{col:3;name:26;price:24;nu:16;sort:1;}";
    // Only the name size is checked. A price of "x" is written unchanged.
    QTest::newRow("sizes saved as typed") << 0 << QStringList{"2", "20", "x", "12"} << 0 << ""
                                          << "{col:2;name:20;price:x;nu:12;sort:0;}";
    // Modes 0 and 2 both allow from 1 to 6 columns, so 0 and 7 are refused with the same toast.
    QTest::newRow("6 columns") << 2 << QStringList{"6", "26", "24", "16"} << 0 << ""
                               << "{col:6;name:26;price:24;nu:16;sort:0;}";
    QTest::newRow("7 columns refused") << 0 << QStringList{"7", "26", "24", "16"} << 0 << "显示列数范围：1~6" << fresh;
    QTest::newRow("0 columns refused") << 2 << QStringList{"0", "26", "24", "16"} << 0 << "显示列数范围：1~6" << fresh;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // In mode 1 the column limit follows the screen: the available width divided by 130, rounded
    // down. For example, an available width of 1920 gives 14 columns, so 14 is saved and 15 is
    // refused with a toast that names 14.
    const int most = area.width() / 130;
    QTest::newRow("scale mode, screen's most") << 1 << QStringList{QString::number(most), "26", "24", "16"} << 0
                                               << "" << QStringLiteral("{col:%1;name:26;price:24;nu:16;sort:0;}").arg(most);
    QTest::newRow("scale mode, one more refused") << 1 << QStringList{QString::number(most + 1), "26", "24", "16"}
                                                  << 0 << QStringLiteral("显示列数范围：1~%1").arg(most) << fresh;
}

void TstShowSetting::save()
{
    QFETCH(int, mode);
    QFETCH(QStringList, fields);
    QFETCH(int, sort);
    QFETCH(QString, toast);
    QFETCH(QString, stored);
    // The plug-in mode is set on the store's hub before the dialog is made.
    store->hub()->mode = mode;
    dialog = new ShowSetting;
    // The save signal counts saves. It must fire once on success and never on a refusal.
    QSignalSpy saved(dialog.data(), &ShowSetting::enterEventSig);
    const char *names[] = {"lineEdit_col", "lineEdit_name", "lineEdit_price", "lineEdit_nu"};
    for (int i = 0; i < 4; ++i)
        edit(names[i])->setText(fields.at(i));
    dialog->findChild<QComboBox *>("comboBox_sort")->setCurrentIndex(sort);
    // The click below can close the dialog, so a plain pointer is taken first for this one call.
    ShowSetting *open = dialog.data();
    open->findChild<QPushButton *>("pushButton_enter")->click();
    // The row is compared right after the click, so the write must have finished by the time the
    // click returns.
    QCOMPARE(row(), stored);
    if (toast.isEmpty()) {
        QCOMPARE(saved.count(), 1);
        // The dialog is deleted only later, so the check waits for the guarded pointer to turn
        // null.
        QTRY_VERIFY(dialog.isNull());   // closed and deleted
    } else {
        QCOMPARE(saved.count(), 0);
        // A refused save shows its toast and leaves the dialog open with the text the user typed.
        QCOMPARE(lastToast(dialog), toast);
        QVERIFY(dialog->isVisible());
        QCOMPARE(edit("lineEdit_col")->text(), fields.at(0));   // typed values kept
    }
}

void TstShowSetting::closeSavesNothing()
{
    // Both the cancel button and the button named `pushButton` must close the dialog without
    // saving, even though the column field was changed to 2.
    for (const char *button : {"pushButton_cancel", "pushButton"}) {
        dialog = new ShowSetting;
        QSignalSpy saved(dialog.data(), &ShowSetting::enterEventSig);
        edit("lineEdit_col")->setText(QStringLiteral("2"));
        dialog->findChild<QPushButton *>(QLatin1String(button))->click();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(row(), QStringLiteral("{col:4;name:26;price:24;nu:16;sort:0;}"));
    }
}

void TstShowSetting::deviceSyncWhileOpen_data()
{
    QTest::addColumn<QString>("field");   // the one field changed here, or none
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    // This is the row the other device sends. Each case below expects it to survive the save,
    // apart from the one field the user changed.
    const QString synced = QStringLiteral("{col:3;name:30;price:28;nu:18;sort:1;}");
    QTest::newRow("name changed") << "lineEdit_name" << "20" << "{col:3;name:20;price:28;nu:18;sort:1;}";
    QTest::newRow("columns changed") << "lineEdit_col" << "5" << "{col:5;name:30;price:28;nu:18;sort:1;}";
    // Clearing the number size saves its default of 16, not the synced 18.
    QTest::newRow("size cleared takes its default") << "lineEdit_nu" << ""
                                                    << "{col:3;name:30;price:28;nu:16;sort:1;}";
    QTest::newRow("nothing changed") << "" << "" << synced;
}

// A device sync stores all five keys while the dialog is open with what it
// read before; its save writes only the field changed here.
void TstShowSetting::deviceSyncWhileOpen()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    // The sync key and the peer list are what the listener needs before it accepts data from
    // 127.0.0.1.
    QVERIFY(store->get()->setKeyValue("k = 'system_set'", "sync_key", "shop key"));
    QVERIFY(store->get()->setKeyValue("k = 'system_set'", "sync_peers", "127.0.0.1"));
    QDir().mkpath("received");
    // Port 0 lets the listener take any free loopback port. Received files go into the `received`
    // folder.
    SyncListener listener(nullptr, 0, "received", QHostAddress(QHostAddress::LocalHost));
    QVERIFY(listener.isListening());
    // Giving the listener an own address other than loopback makes it treat the loopback sender as
    // another device instead of itself.
    listener.setOwnAddresses({"192.0.2.1"});   // the loopback sender is another device
    store->hub()->syncListener = &listener;
    // The guard clears the hub's pointer to this stack listener when the test ends, including when
    // a failed check returns early.
    const auto forget = qScopeGuard([this] { store->hub()->syncListener = nullptr; });
    dialog = new ShowSetting;
    // The dialog opens with the fresh defaults, before the sync arrives.
    QCOMPARE(edit("lineEdit_name")->text(), QStringLiteral("26"));

    QSignalSpy handled(&listener, &SyncListener::itemHandled);
    sendSqlData("127.0.0.1", listener.localPort(), SyncShowSetting, "{col:3;name:30;price:28;nu:18;sort:1;}");
    // The test waits up to 10 seconds for the listener to handle the item. The second argument of
    // `itemHandled` must be true, which means the item was applied.
    QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, 10000);
    QVERIFY(handled.first().at(1).toBool());

    if (!field.isEmpty())
        edit(field.toLatin1().constData())->setText(value);
    QSignalSpy saved(dialog.data(), &ShowSetting::enterEventSig);
    // The field values the dialog read before the sync are still in the form, so the expected rows
    // show that a save replaces only what was edited here.
    dialog->findChild<QPushButton *>("pushButton_enter")->click();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(row(), stored);
}

void TstShowSetting::screenshot()
{
    dialog = new ShowSetting;
    // The screenshot is taken at a fixed size of 408 by 376. `saveScreenshot` must return a
    // non-empty result.
    QCOMPARE(dialog->size(), QSize(408, 376));
    QVERIFY(!saveScreenshot(dialog, QStringLiteral("showsetting")).isEmpty());
}

QTEST_MAIN(TstShowSetting)
#include "tst_showsetting.moc"
