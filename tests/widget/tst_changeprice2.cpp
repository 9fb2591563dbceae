/*
 * Drives the ChangePrice2 dialog in a Qt Test suite by clicking its on-screen key buttons, then
 * checks what it shows, emits and writes to the store. Before each test, init creates a fresh
 * temporary store seeded with one product row and a shown 1024x768 parent widget; cleanup releases
 * both, so a setting written by one test never reaches the next. Helpers open the dialog over that
 * parent, press keys by button object name, and turn a PriceInfo into comparable text. Accepted
 * input is read from the enterSig spy (argument 0 a PriceInfo, 1 the piece flag, 2 the zero flag),
 * and refusals are read from the toast text.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "changeprice2.h"
#include "dialogprobe.h"
#include "fontsetup.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"

// The price change dialog of the scale front end: the five change types on
// what the clerk types, the refusals, the entry mode without a point key
// and its setting, the permanent price in the store, and dismissal.
class TstChangePrice2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titleAndPriceLine_data();
    void titleAndPriceLine();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void notNeedPointEntry_data();
    void notNeedPointEntry();
    void entryModeSetting_data();
    void entryModeSetting();
    void toggleSwitchesEntryMode();
    void lineEditShowsWhatIsConfirmed_data();
    void lineEditShowsWhatIsConfirmed();
    void permanentPriceIsStored();
    void failedPermanentPriceIsReported_data();
    void failedPermanentPriceIsReported();
    void zeroFlagGoesBack();
    void dismissal_data();
    void dismissal();
    void screenshots();

private:
    // Creates the dialog as a child of scale and shows it, by default for the product apple()
    // describes. Tests either delete it themselves or, after enter or dismissal, let it delete
    // itself.
    ChangePrice2 *open(int type, const PriceInfo &pick = apple());
    // Presses the keys of `keys`: digits, "." the point key, "<" back space.
    static void type(ChangePrice2 *dialog, const QString &keys);
    // Matches the row init inserts (code, name, price 6.8, unit), plus an amount text of 4.36 that
    // only the total type shows in its price line.
    static PriceInfo apple();
    // Maps a column name to the text of one PriceInfo member, so data rows that check different
    // members can share one string column.
    static QString field(const PriceInfo &info, const QString &name);
    // Looks up a child by object name and returns null when no child has that name.
    template<typename T> static T *part(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }

    // Recreated by each init, so every test starts with only the apple row; (*store)-> reaches its
    // SQL helpers and store->get() the handle that refuseWrites takes.
    std::unique_ptr<TempStore> store;
    std::unique_ptr<QWidget> scale;   // the scale window the dialog opens over
};

void TstChangePrice2::initTestCase()
{
    // Runs once, before the first test.
    FontSetup::install();
    // Without this registration QSignalSpy could not record enterSig's PriceInfo argument, and
    // value<PriceInfo>() could not read it back.
    qRegisterMetaType<PriceInfo>("PriceInfo");
}

void TstChangePrice2::init()
{
    // The columns bh, mc, lsj and dw of table pr receive the code, name, price and unit that
    // apple() also carries, so the permanent-price update finds code 00012.
    store = std::make_unique<TempStore>();
    (*store)->insertSqlValue(QStringLiteral("bh,mc,lsj,dw"), QVariantList{"00012", "苹果", 6.8, "kg"},
                             QStringLiteral("pr"));
    scale = std::make_unique<QWidget>();
    // This size is used in the centring check: ((1024 - 450) / 2, (768 - 594) / 2) = (287, 87).
    scale->resize(1024, 768);
    scale->show();
}

void TstChangePrice2::cleanup()
{
    // Resetting scale first also destroys any dialog still parented to it, before the store is
    // released.
    scale.reset();
    store.reset();
}

PriceInfo TstChangePrice2::apple()
{
    PriceInfo pick;
    pick.code = QStringLiteral("00012");
    pick.name = QStringLiteral("苹果");
    pick.price = 6.8;
    pick.unit = QStringLiteral("kg");
    pick.amountText = QStringLiteral("4.36");
    return pick;
}

ChangePrice2 *TstChangePrice2::open(int type, const PriceInfo &pick)
{
    auto *dialog = new ChangePrice2(type, pick, scale.get());
    dialog->show();
    return dialog;
}

void TstChangePrice2::type(ChangePrice2 *dialog, const QString &keys)
{
    for (QChar c : keys) {
        // "." maps to pushButton_point, "<" to pushButton_back_space, and any other character to
        // "pushButton_" plus that character, so "7" clicks pushButton_7.
        const QString name = c == QLatin1Char('.')   ? QStringLiteral("pushButton_point")
                             : c == QLatin1Char('<') ? QStringLiteral("pushButton_back_space")
                                                     : QStringLiteral("pushButton_") + c;
        auto *key = dialog->findChild<QPushButton *>(name);
        // A failing QVERIFY2 returns only from this helper, so the calling test goes on and
        // reports its own mismatch as well.
        QVERIFY2(key, qPrintable(name));
        key->click();
    }
}

QString TstChangePrice2::field(const PriceInfo &info, const QString &name)
{
    if (name == QLatin1String("price"))
        return QString::number(info.price);
    if (name == QLatin1String("discount"))
        return QString::number(info.discount);
    if (name == QLatin1String("count"))
        return QString::number(info.count);
    if (name == QLatin1String("amountText"))
        return info.amountText;
    // Joins six members with spaces; a typed total of 25 gives "25.00 25 1 件 1 1", that is
    // fixedTotalText, price, count, unit and the two flags as 1 or 0.
    if (name == QLatin1String("total"))
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(info.fixedTotalText)
            .arg(info.price)
            .arg(info.count)
            .arg(info.unit)
            .arg(info.isPiece)
            .arg(info.isFixedTotal);
    // No data row expects "?", so a misspelt column name fails the comparison.
    return QStringLiteral("?");
}

void TstChangePrice2::titleAndPriceLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("priceLine");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("toggleShown");
    // Only type 2 puts the amount text in the price line; only type 4 starts the line edit at "1"
    // and hides the mode toggle and the tips label.
    QTest::newRow("temporary") << 0 << "临时改价" << "苹果: 6.8元/kg" << "" << true;
    QTest::newRow("permanent") << 1 << "永久改价" << "苹果: 6.8元/kg" << "" << true;
    QTest::newRow("total shows the amount") << 2 << "修改总价" << "苹果: 4.36元" << "" << true;
    QTest::newRow("discount") << 3 << "折扣" << "苹果: 6.8元/kg" << "" << true;
    QTest::newRow("piece count starts at one") << 4 << "计件" << "苹果: 6.8元/kg" << "1" << false;
}

void TstChangePrice2::titleAndPriceLine()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, priceLine);
    QFETCH(QString, line);
    QFETCH(bool, toggleShown);
    ChangePrice2 *dialog = open(type);
    QCOMPARE(part<QLabel>(dialog, "label_title")->text(), title);
    QCOMPARE(part<QLabel>(dialog, "label_price")->text(), priceLine);
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), line);
    QCOMPARE(part<QPushButton>(dialog, "pushButton_not_need_point")->isVisible(), toggleShown);
    QCOMPARE(part<QLabel>(dialog, "label_tips")->isVisible(), toggleShown);
    // Centred over the scale window.
    QCOMPARE(dialog->pos(), QPoint((1024 - 450) / 2, (768 - 594) / 2));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Nothing closes the dialog in this test, so it is deleted here.
    delete dialog;
}

void TstChangePrice2::accepted_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isPiece");
    // Leading zeros are dropped ("012" gives 12), a lone "0" is accepted, and "129<5" becomes 12
    // and then 125.
    QTest::newRow("temporary price") << 0 << "12.5" << "price" << "12.5" << false;
    QTest::newRow("zero price") << 0 << "0" << "price" << "0" << false;
    QTest::newRow("leading zero") << 0 << "012" << "price" << "12" << false;
    QTest::newRow("below one") << 0 << "0.5" << "price" << "0.5" << false;
    QTest::newRow("back space") << 0 << "129<5" << "price" << "125" << false;
    QTest::newRow("permanent zero") << 1 << "0" << "price" << "0" << false;
    // For the total type the typed value becomes the price with count 1 and unit 件, and the
    // PriceInfo's own isPiece and isFixedTotal are both set, even though emitted argument 1 stays
    // false.
    QTest::newRow("total") << 2 << "25" << "total" << "25.00 25 1 件 1 1" << false;
    QTest::newRow("zero total") << 2 << "0" << "total" << "0.00 0 1 件 1 1" << false;
    // Two decimals are kept as typed: "3.99" gives fixedTotalText 3.99 and price 3.99.
    QTest::newRow("total rounded down") << 2 << "3.99" << "total" << "3.99 3.99 1 件 1 1" << false;
    QTest::newRow("no discount") << 3 << "1" << "discount" << "1" << false;
    QTest::newRow("discount") << 3 << "0.85" << "discount" << "0.85" << false;
    // The piece line starts at "1": pressing nothing confirms one piece, amount 6.8 × 1 = 6.80;
    // "<3" swaps the 1 for 3, giving 6.8 × 3 = 20.40; "2" is appended, giving 12.
    QTest::newRow("one piece at once") << 4 << "" << "amountText" << "6.80" << true;
    QTest::newRow("pieces") << 4 << "<3" << "count" << "3" << true;
    QTest::newRow("amount of three pieces") << 4 << "<3" << "amountText" << "20.40" << true;
    QTest::newRow("twelve pieces") << 4 << "2" << "count" << "12" << true;
}

void TstChangePrice2::accepted()
{
    QFETCH(int, type);
    QFETCH(QString, keys);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, isPiece);
    // The dialog deletes itself after enter; QPointer turns null once that deferred delete runs,
    // which QTRY_VERIFY waits for while spinning the event loop.
    QPointer<ChangePrice2> dialog = open(type);
    QSignalSpy entered(dialog.data(), &ChangePrice2::enterSig);
    QSignalSpy closed(dialog.data(), &ChangePrice2::closeSig);
    // this-> is needed because the fetched int named type hides the static helper of the same
    // name.
    this->type(dialog, keys);
    part<QPushButton>(dialog, "pushButton_enter")->click();
    QCOMPARE(entered.count(), 1);
    QCOMPARE(closed.count(), 0);
    const PriceInfo info = entered.first().at(0).value<PriceInfo>();
    QCOMPARE(field(info, name), value);
    QCOMPARE(entered.first().at(1).toBool(), isPiece);
    // Argument 2 stays false unless setIsZero was called, as zeroFlagGoesBack shows.
    QCOMPARE(entered.first().at(2).toBool(), false);
    QCOMPARE(info.code, QStringLiteral("00012"));
    QTRY_VERIFY(dialog.isNull());
}

void TstChangePrice2::refused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("toast");
    // Nothing typed gets one toast; a malformed number, or a zero written as "0.0", "00" or
    // "0.00", gets another, although a lone "0" price is accepted. Discount is accepted only for
    // values above 0 and up to 1.
    QTest::newRow("empty") << 0 << "" << "请输入内容";
    QTest::newRow("0.0") << 0 << "0.0" << "请输入正确的数值";
    QTest::newRow("00") << 1 << "00" << "请输入正确的数值";
    QTest::newRow("0.00") << 2 << "0.00" << "请输入正确的数值";
    QTest::newRow("not a number") << 0 << "1.2.3" << "请输入正确的数值";
    QTest::newRow("a point alone") << 0 << "." << "请输入正确的数值";
    QTest::newRow("three decimals") << 0 << "1.234" << "最多支持两位小数";
    QTest::newRow("zero discount") << 3 << "0" << "折扣范围为0~1";
    QTest::newRow("discount above one") << 3 << "1.5" << "折扣范围为0~1";
    QTest::newRow("part of a piece") << 4 << "<1.5" << "请输入正确的数值";
    // No sale has 0 pieces: refused as the panel's piece count is.
    QTest::newRow("zero pieces") << 4 << "<0" << "请输入正确的数值";
    QTest::newRow("piece count emptied") << 4 << "<" << "请输入内容";
}

void TstChangePrice2::refused()
{
    QFETCH(int, type);
    QFETCH(QString, keys);
    QFETCH(QString, toast);
    ChangePrice2 *dialog = open(type);
    QSignalSpy entered(dialog, &ChangePrice2::enterSig);
    this->type(dialog, keys);
    // The text is captured before enter, so the later check proves a refusal leaves the line
    // untouched.
    const QString shown = part<QLineEdit>(dialog, "lineEdit")->text();
    part<QPushButton>(dialog, "pushButton_enter")->click();
    QCOMPARE(lastToast(dialog), toast);
    QCOMPARE(entered.count(), 0);
    // The dialog stays open with what was typed.
    QVERIFY(dialog->isVisible());
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), shown);
    delete dialog;
}

void TstChangePrice2::notNeedPointEntry_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // Only "nothing typed" and "zero cannot be confirmed" carry a toast: those two are refused,
    // and every other row expects the emitted price.
    QTest::addColumn<QString>("toast");   // empty: accepted
    QTest::addColumn<double>("price");
    // In this mode digits fill from the hundredths: "5" shows 0.05, "1250" 12.50, and the point
    // key, labelled "00", turns "12" into 1200, shown as 12.00. "125<" drops the 5 and shows 0.12.
    // Unlike the normal mode, 0 is refused here.
    QTest::newRow("nothing typed") << "" << "0.00" << "请输入正确的数值" << 0.0;
    QTest::newRow("one digit is hundredths") << "5" << "0.05" << "" << 0.05;
    QTest::newRow("two digits") << "50" << "0.50" << "" << 0.5;
    QTest::newRow("point key adds two zeros") << "12." << "12.00" << "" << 12.0;
    QTest::newRow("1250") << "1250" << "12.50" << "" << 12.5;
    QTest::newRow("zero cannot be confirmed") << "0" << "0.00" << "请输入正确的数值" << 0.0;
    QTest::newRow("back space") << "125<" << "0.12" << "" << 0.12;
}

void TstChangePrice2::notNeedPointEntry()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, toast);
    QFETCH(double, price);
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isNotNeedPoint"), QStringLiteral("1"));
    ChangePrice2 *dialog = open(0);
    QCOMPARE(part<QPushButton>(dialog, "pushButton_point")->text(), QStringLiteral("00"));
    QSignalSpy entered(dialog, &ChangePrice2::enterSig);
    type(dialog, keys);
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), shown);
    part<QPushButton>(dialog, "pushButton_enter")->click();
    if (toast.isEmpty()) {
        QCOMPARE(entered.count(), 1);
        QCOMPARE(entered.first().at(0).value<PriceInfo>().price, price);
    } else {
        QCOMPARE(lastToast(dialog), toast);
        QCOMPARE(entered.count(), 0);
        delete dialog;
    }
}

void TstChangePrice2::entryModeSetting_data()
{
    QTest::addColumn<QString>("stored");   // "-": no key
    QTest::addColumn<bool>("on");
    // "-" skips writing the key. Of the stored values in these rows, only 1 and 2 turn the mode
    // on; a missing key, an empty value, "0" and "yes" leave it off.
    QTest::newRow("missing") << "-" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("any other integer") << "2" << true;
    QTest::newRow("not an integer") << "yes" << false;
}

void TstChangePrice2::entryModeSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    if (stored != QLatin1String("-"))
        (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isNotNeedPoint"), stored);
    ChangePrice2 *dialog = open(0);
    QCOMPARE(part<QPushButton>(dialog, "pushButton_not_need_point")->isChecked(), on);
    QCOMPARE(part<QPushButton>(dialog, "pushButton_point")->text(), on ? QStringLiteral("00") : QStringLiteral("."));
    // With the mode on, the line starts at 0.00 rather than empty.
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), on ? QStringLiteral("0.00") : QString());
    delete dialog;

    // The piece count never uses the mode.
    dialog = open(4);
    QVERIFY(!part<QPushButton>(dialog, "pushButton_not_need_point")->isChecked());
    QCOMPARE(part<QPushButton>(dialog, "pushButton_point")->text(), QStringLiteral("."));
    delete dialog;
}

void TstChangePrice2::toggleSwitchesEntryMode()
{
    ChangePrice2 *dialog = open(0);
    auto *toggle = part<QPushButton>(dialog, "pushButton_not_need_point");
    auto *line = part<QLineEdit>(dialog, "lineEdit");
    // Reads the isNotNeedPoint value from column v of table db where k is system_set; value(0) is
    // an empty string when no row comes back.
    const auto stored = [this] {
        return (*store)->selectKeyValues({QStringLiteral("isNotNeedPoint")}, QStringLiteral("v"),
                                         QStringLiteral("k = 'system_set'"), QStringLiteral("db")).value(0);
    };
    type(dialog, QStringLiteral("125"));
    QCOMPARE(line->text(), QStringLiteral("125"));
    // On: the typed digits are read again as hundredths, and stored at once.
    toggle->click();
    // 125 read as hundredths is 1.25; the next "0" appends, 1250 gives 12.50.
    QCOMPARE(line->text(), QStringLiteral("1.25"));
    QCOMPARE(part<QPushButton>(dialog, "pushButton_point")->text(), QStringLiteral("00"));
    QCOMPARE(stored(), QStringLiteral("1"));
    type(dialog, QStringLiteral("0"));
    QCOMPARE(line->text(), QStringLiteral("12.50"));
    // Off: what was typed is discarded.
    toggle->click();
    QCOMPARE(line->text(), QString());
    QCOMPARE(part<QPushButton>(dialog, "pushButton_point")->text(), QStringLiteral("."));
    QCOMPARE(stored(), QStringLiteral("0"));
    type(dialog, QStringLiteral("7"));
    QCOMPARE(line->text(), QStringLiteral("7"));
    delete dialog;

    // The next dialog opens in the stored mode.
    dialog = open(1);
    QVERIFY(!part<QPushButton>(dialog, "pushButton_not_need_point")->isChecked());

    delete dialog;

    // A switch the store refuses is told and leaves the entry as it was.
    dialog = open(0);
    // From here on, writes to the system_set row of db fail, so the switch below cannot be saved.
    QVERIFY(refuseWrites(store->get(), "db", "system_set"));
    type(dialog, QStringLiteral("125"));
    part<QPushButton>(dialog, "pushButton_not_need_point")->click();
    QVERIFY(!part<QPushButton>(dialog, "pushButton_not_need_point")->isChecked());
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), QStringLiteral("125"));
    QCOMPARE(part<QPushButton>(dialog, "pushButton_point")->text(), QStringLiteral("."));
    QCOMPARE(stored(), QStringLiteral("0"));
    // The failure toast is looked up as the last ReminderLabel child of the dialog.
    const auto toasts = dialog->findChildren<ReminderLabel *>();
    QVERIFY(!toasts.isEmpty());
    QCOMPARE(toasts.last()->text(), QStringLiteral("保存失败"));
    delete dialog;
}

void TstChangePrice2::lineEditShowsWhatIsConfirmed_data()
{
    QTest::addColumn<bool>("notNeedPoint");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // The line takes at most ten characters and ignores any key that would go past them. In
    // hundredths mode, nine digits plus the point make ten ("1234567.89"). The point key after
    // "12345678" would give 1234567800, shown as "12345678.00" with eleven characters, so it is
    // ignored and the line stays "123456.78".
    QTest::newRow("ten characters") << false << "1234567890" << "1234567890";
    QTest::newRow("keys past ten are not taken") << false << "123456789012" << "1234567890";
    QTest::newRow("back space after a full line") << false << "123456789012<" << "123456789";
    QTest::newRow("hundredths: ten characters") << true << "123456789" << "1234567.89";
    QTest::newRow("hundredths: keys past ten are not taken") << true << "1234567890" << "1234567.89";
    QTest::newRow("hundredths: point key past ten") << true << "12345678." << "123456.78";
}

void TstChangePrice2::lineEditShowsWhatIsConfirmed()
{
    QFETCH(bool, notNeedPoint);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    (*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isNotNeedPoint"),
                          notNeedPoint ? QStringLiteral("1") : QStringLiteral("0"));
    ChangePrice2 *dialog = open(0);
    QSignalSpy entered(dialog, &ChangePrice2::enterSig);
    type(dialog, keys);
    QCOMPARE(part<QLineEdit>(dialog, "lineEdit")->text(), shown);
    part<QPushButton>(dialog, "pushButton_enter")->click();
    QCOMPARE(entered.count(), 1);
    // The confirmed price equals the shown text read as a number, so nothing cut off by the limit
    // reaches the PriceInfo.
    QCOMPARE(entered.first().at(0).value<PriceInfo>().price, shown.toDouble());
}

void TstChangePrice2::permanentPriceIsStored()
{
    // Another product whose code is the same number written otherwise.
    (*store)->insertSqlValue(QStringLiteral("bh,mc,lsj,dw"), QVariantList{"12", "梨", 3.5, "kg"},
                             QStringLiteral("pr"));
    // Type 1 writes the confirmed price to the lsj column of the matching pr row.
    ChangePrice2 *dialog = open(1);
    QSignalSpy entered(dialog, &ChangePrice2::enterSig);
    type(dialog, QStringLiteral("1234567.89"));
    part<QPushButton>(dialog, "pushButton_enter")->click();
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.first().at(0).value<PriceInfo>().price, 1234567.89);
    // The store keeps the price the clerk confirmed, not a rounded one.
    const SqlRows rows = (*store)->selectSqlValue(QStringLiteral("lsj"), QStringLiteral("bh = '00012'"),
                                                  QStringLiteral("pr"));
    QCOMPARE(rows.value(0).value(0).toDouble(), 1234567.89);
    // The "12" row keeps 3.5, so the update matched the code text 00012 exactly and not the number
    // it spells.
    QCOMPARE((*store)->selectSqlValue(QStringLiteral("lsj"), QStringLiteral("bh = '12'"), QStringLiteral("pr"))
                 .value(0).value(0).toDouble(),
             3.5);
}

void TstChangePrice2::failedPermanentPriceIsReported_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("tableGone");
    // A code with no row and a missing table both lead to the save-failure toast, no enterSig, and
    // a dialog left open.
    QTest::newRow("no such product") << "99999" << false;
    QTest::newRow("the update fails") << "00012" << true;
}

void TstChangePrice2::failedPermanentPriceIsReported()
{
    QFETCH(QString, code);
    QFETCH(bool, tableGone);
    if (tableGone)
        QVERIFY((*store)->execSqlValues({{QStringLiteral("alter table pr rename to pr_away"), {}}}));
    PriceInfo pick = apple();
    pick.code = code;
    ChangePrice2 *dialog = open(1, pick);
    QSignalSpy entered(dialog, &ChangePrice2::enterSig);
    type(dialog, QStringLiteral("9.9"));
    part<QPushButton>(dialog, "pushButton_enter")->click();
    QCOMPARE(lastToast(dialog), QStringLiteral("价格保存失败"));
    QCOMPARE(entered.count(), 0);
    QVERIFY(dialog->isVisible());
    delete dialog;
}

void TstChangePrice2::zeroFlagGoesBack()
{
    PriceInfo pick = apple();
    pick.price = 0;
    ChangePrice2 *dialog = open(0, pick);
    // setIsZero is called after construction on a pick whose price is 0; the flag then travels out
    // as enterSig argument 2.
    dialog->setIsZero();
    QSignalSpy entered(dialog, &ChangePrice2::enterSig);
    type(dialog, QStringLiteral("3"));
    part<QPushButton>(dialog, "pushButton_enter")->click();
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.first().at(2).toBool(), true);
}

void TstChangePrice2::dismissal_data()
{
    QTest::addColumn<QString>("button");
    // Both close buttons emit closeSig once and never enterSig, even with "5" typed, and the
    // dialog then deletes itself.
    QTest::newRow("X") << "pushButton_close";
    QTest::newRow("退出") << "pushButton_exit";
}

void TstChangePrice2::dismissal()
{
    QFETCH(QString, button);
    QPointer<ChangePrice2> dialog = open(0);
    QSignalSpy entered(dialog.data(), &ChangePrice2::enterSig);
    QSignalSpy closed(dialog.data(), &ChangePrice2::closeSig);
    type(dialog, QStringLiteral("5"));
    dialog->findChild<QPushButton *>(button)->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(entered.count(), 0);
    QTRY_VERIFY(dialog.isNull());
}

void TstChangePrice2::screenshots()
{
    ChangePrice2 *dialog = open(0);
    // The fixed 450x594 size is the one the centring arithmetic in titleAndPriceLine relies on.
    QCOMPARE(dialog->size(), QSize(450, 594));
    type(dialog, QStringLiteral("12.5"));
    // A non-empty result from saveScreenshot counts as a saved image, here of the temporary type
    // with "12.5" typed.
    QVERIFY(!saveScreenshot(dialog, QStringLiteral("changeprice2_temporary")).isEmpty());
    delete dialog;
    dialog = open(4);
    QVERIFY(!saveScreenshot(dialog, QStringLiteral("changeprice2_piece")).isEmpty());
    delete dialog;
}

// QTEST_MAIN builds the application object the widgets need and runs every private slot, with init
// and cleanup around each test.
QTEST_MAIN(TstChangePrice2)
#include "tst_changeprice2.moc"
