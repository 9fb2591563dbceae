// The setup guide of the settings window on a fresh store with a stand-in
// hub: progress from `guide_set`, next/finish/clear and refused jumps, the
// rounding example, the database panel switch, the trigger rule of step 1
// and the automatic scale search against a simulated scale on a pty.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <memory>

#include "comportresolver.h"
#include "loopbackhttpserver.h"
#include "dialogprobe.h"
#include "ptypair.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "screenshot.h"
#include "serialthread.h"
#include "settingswindow.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "waiting.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

// Looks up a descendant by object name, searching recursively, and casts it to T (QWidget by
// default); the result is nullptr when no child has that name or the cast fails, so callers that
// dereference it directly rely on the form defining that name.
template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// Reads the v column of the row whose k is 'guide_set' from the db table; first row, first column,
// and an empty string when the query returns no row, because QList::value falls back to a default
// value out of range.
QString guideText(SqLite *db)
{
    return db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'guide_set'"), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString();
}

// Takes the whole 'system_set' text the same way as guideText, then hands it to SqLite::getValue
// to pick out the one key, the same extraction the tests use on the guide row.
QString systemValue(SqLite *db, const QString &key)
{
    return SqLite::getValue(
        db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
            .value(0)
            .value(0)
            .toString(),
        key);
}

// The steps shown green, as "1,2".
QString greenSteps(QWidget *w)
{
    // A step counts as green only when the container's style sheet holds a rule for that step's
    // button that begins with the green background; for example, rules for steps 1 and 2 give
    // "1,2", and an empty sheet gives an empty string.
    const QString sheet = child(w, QStringLiteral("widget_step"))->styleSheet();
    QStringList steps;
    // Scanning 1 to 5 in order keeps the result ascending, so it can be compared with a literal
    // like "1,2,3".
    for (int n = 1; n <= 5; ++n) {
        if (sheet.contains(QStringLiteral("#pushButton_step_%1{background: #43CF7C").arg(n)))
            steps << QString::number(n);
    }
    return steps.join(QLatin1Char(','));
}

// Zero-based, so page 0 is step 1 and page 4 is step 5.
int guidePage(QWidget *w)
{
    return child<QStackedWidget>(w, QStringLiteral("stackedWidget_2"))->currentIndex();
}

int toastsWith(QWidget *w, const QString &text)
{
    // Counts every ReminderLabel descendant still alive whose text matches exactly, whether or not
    // it is shown, so a test compares running totals before and after an action.
    int count = 0;
    for (ReminderLabel *label : w->findChildren<ReminderLabel *>())
        count += label->text() == text ? 1 : 0;
    return count;
}

// The window's dimming cover under a waiting box is shown.
bool coverShown(QWidget *w)
{
    // Only direct children are looked at, and the cover is recognised by its exact style sheet
    // string; isHidden is used instead of isVisible, so the check does not depend on the window
    // itself being on screen.
    for (QWidget *cover : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (cover->styleSheet() == QLatin1String("background-color:rgba(0, 0, 0,80%);") && !cover->isHidden())
            return true;
    }
    return false;
}

// The texts of the open message boxes.
QStringList openBoxTexts()
{
    QStringList texts;
    // Message boxes are top-level widgets, not children of the settings window, so the search
    // walks the application's top-level list; hidden boxes and boxes without a label_content label
    // are skipped.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<YaloMessageBox *>(top);
        auto *label = box && box->isVisible() ? box->findChild<QLabel *>(QStringLiteral("label_content")) : nullptr;
        if (label)
            texts << label->text();
    }
    return texts;
}

// A private "ports/" folder for the scale search. Plain files named COM1..COMn
// keep this machine's own /dev/ttyS* out of the search; the folder is let go
// when the test ends, however it ends.
struct SearchPorts
{
    // ok becomes false if the folder could not be made or any blocker file could not be created;
    // because of the && short-circuit, no more files are opened after the first failure, and the
    // resolver is pointed at the folder in either case.
    explicit SearchPorts(int blockedUpTo = 1)
    {
        ok = dir.isValid();
        ComPortResolver::setPortsDirectory(dir.path());
        // With the default of 1 only COM1 is blocked, so COM2 and up stay free for ptys;
        // SearchPorts(9) blocks COM1 through COM9.
        for (int n = 1; n <= blockedUpTo; ++n) {
            QFile blocker(dir.filePath(QStringLiteral("COM%1").arg(n)));
            ok = ok && blocker.open(QIODevice::WriteOnly);
        }
    }
    // The resolver is pointed away before the members are destroyed, so it never refers to the
    // folder that QTemporaryDir then removes.
    ~SearchPorts() { ComPortResolver::setPortsDirectory(QString()); }
    QString path() const { return dir.path(); }

    // Removed with its contents when the struct is destroyed, because autoRemove is on by default.
    QTemporaryDir dir;
    bool ok = false;
};

// A scale on a pseudo-terminal linked into the ports folder under a COM name.
struct PortScale
{
    // The pty pair links one end into the folder under the COM name and the other under a SIM_
    // name; the simulator is built on the second path, which requires pair to be declared, and so
    // constructed, before simulator.
    PortScale(const QString &folder, const QString &name)
        : pair(folder, name, QStringLiteral("SIM_") + name), simulator(pair.secondPath())
    {
    }
    // Short-circuit: the simulator is not started when the pty pair failed, and the caller can
    // then show pair.errorString().
    bool start() { return pair.isReady() && simulator.start(); }

    PtyPair pair;
    ScaleSimulator simulator;
};

} // namespace

// Each test gets a fresh TempStore from init; windows are built through makeWindow and torn down
// in cleanup, in that order.
class TstSettingWidgetGuide : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingStep_data();
    void openingStep();
    void nextWritesOnlyFirstUnfinished();
    void jumpAheadRefused();
    void finishAndClear();
    void roundingExample_data();
    void roundingExample();
    void refusedChoiceShowsStored_data();
    void refusedChoiceShowsStored();
    void databasePanelSwitch();
    void refusedProgressIsTold();
    void networkTriggerStaysInGuide();
    void autoConnectFindsScaleOnCom3_data();
    void autoConnectFindsScaleOnCom3();
    void autoConnectWithoutScaleCloses();
    void autoConnectAgainAfterBack();
    void autoConnectTimesOut();
    void connectionTestDuringSearch();
    void cameraSearchTellsWhyItFailed_data();
    void cameraSearchTellsWhyItFailed();
    void screenshot();

private:
    SettingWidget *makeWindow(const QString &guideSet = QStringLiteral("{}"));
    // The guide page of a shown window.
    bool openGuide(SettingWidget *w);
    std::unique_ptr<TempStore> store;
    QPointer<SettingWidget> window;
};

void TstSettingWidgetGuide::init()
{
    // A new store per test, so stored progress or refusals from one test never reach the next.
    store = std::make_unique<TempStore>();
}

void TstSettingWidgetGuide::cleanup()
{
    // Boxes go first so that none is left open over a window about to be deleted; the window is
    // deleted before the store because it works through the store's hub, and delete on the
    // QPointer's null value does nothing when a test has already deleted the window.
    closeMessageBoxes();
    delete window.data();
    store.reset();
}

SettingWidget *TstSettingWidgetGuide::makeWindow(const QString &guideSet)
{
    // The guide row is overwritten before the window is built, so the window sees this progress
    // from its first preparation on.
    store->get()->updateSqlValue(QStringLiteral("k = 'guide_set'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                                 {guideSet});
    // The window member is passed along; whatever it points to afterwards is deleted in cleanup.
    return openSettingsWindow(store->hub(), window);
}

void TstSettingWidgetGuide::openingStep_data()
{
    QTest::addColumn<QString>("guideSet");
    QTest::addColumn<QString>("green");
    QTest::addColumn<int>("page");
    // Each row gives the stored progress, the steps expected green and the zero-based page
    // expected on opening.
    QTest::newRow("nothing done") << "{}" << "" << 0;
    // Steps 1 and 2 are done and step 3 is 0, so green stops at "1,2" and the guide opens on page
    // 2, step 3, although steps 4 and 5 are marked 1.
    QTest::newRow("gap after two: later marks ignored")
        << "{step1_status:1;step2_status:1;step3_status:0;step4_status:1;step5_status:1;}" << "1,2" << 2;
    // A status of 2 counts as done for step 1 while "abc" does not, so the guide opens on page 1.
    QTest::newRow("2 counts, abc does not") << "{step1_status:2;step2_status:abc;}" << "1" << 1;
    // With nothing left to do, the opening page falls back to 0 instead of staying past the end.
    QTest::newRow("all five: stays on step 1")
        << "{step1_status:1;step2_status:1;step3_status:1;step4_status:1;step5_status:1;}" << "1,2,3,4,5" << 0;
}

void TstSettingWidgetGuide::openingStep()
{
    QFETCH(QString, guideSet);
    QFETCH(QString, green);
    QFETCH(int, page);
    SettingWidget *w = makeWindow(guideSet);
    QVERIFY(w);
    QCOMPARE(greenSteps(w), green);
    QCOMPARE(guidePage(w), page);
    // The previous button is shown exactly when the opening page is not the first one.
    QCOMPARE(!child(w, QStringLiteral("pushButton_guide_previous"))->isHidden(), page > 0);
    QVERIFY(child(w, QStringLiteral("pushButton_guide_finish"))->isHidden());
    // Chinese: the current step's button is the larger one.
    QCOMPARE(child(w, QStringLiteral("pushButton_step_%1").arg(page + 1))->styleSheet(),
             QStringLiteral("font-size: 26px;"));
    // The button after the current one is checked at 22px; on page 4 there is no step 6, so step 1
    // is checked instead.
    QCOMPARE(child(w, QStringLiteral("pushButton_step_%1").arg(page == 4 ? 1 : page + 2))->styleSheet(),
             QStringLiteral("font-size: 22px;"));
    QCOMPARE(guideText(store->get()), guideSet);   // the preparation writes nothing
}

void TstSettingWidgetGuide::nextWritesOnlyFirstUnfinished()
{
    SettingWidget *w = makeWindow(
        QStringLiteral("{step1_status:1;step2_status:1;step3_status:0;step4_status:1;step5_status:1;}"));
    QVERIFY(w);
    QCOMPARE(guidePage(w), 2);
    // From page 2, next records step 3 as done and moves on; green then shows "1,2,3", even though
    // steps 4 and 5 were already marked 1 in the store.
    w->on_pushButton_guide_next_clicked();
    QCOMPARE(guidePage(w), 3);
    QCOMPARE(greenSteps(w), QStringLiteral("1,2,3"));
    QCOMPARE(SqLite::getValue(guideText(store->get()), QStringLiteral("step3_status")), QStringLiteral("1"));

    // Back, then forward over a completed step: nothing is written.
    w->on_pushButton_guide_previous_clicked();
    // Two steps back from page 3 land on page 1, and step 2 is already done there.
    w->on_pushButton_guide_previous_clicked();
    QCOMPARE(guidePage(w), 1);
    const QString before = guideText(store->get());
    // Going forward over a step already done leaves the guide row as it was.
    w->on_pushButton_guide_next_clicked();
    QCOMPARE(guidePage(w), 2);
    QCOMPARE(guideText(store->get()), before);
    QCOMPARE(greenSteps(w), QStringLiteral("1,2,3"));
}

void TstSettingWidgetGuide::jumpAheadRefused()
{
    // With only step 1 done the guide opens on step 2, so step 4 lies beyond the first unfinished
    // step.
    SettingWidget *w = makeWindow(QStringLiteral("{step1_status:1;}"));
    QVERIFY(w);
    QCOMPARE(guidePage(w), 1);
    child<QPushButton>(w, QStringLiteral("pushButton_step_4"))->click();
    QCOMPARE(guidePage(w), 1);
    // Exactly one toast for the refused jump, and the checked step button stays on step 2 instead
    // of following the click.
    QCOMPARE(toastsWith(w, QStringLiteral("请先完成前面的设置项目")), 1);
    QVERIFY(child<QPushButton>(w, QStringLiteral("pushButton_step_2"))->isChecked());
    QVERIFY(!child<QPushButton>(w, QStringLiteral("pushButton_step_4"))->isChecked());
    // A step already reached opens without a word.
    child<QPushButton>(w, QStringLiteral("pushButton_step_1"))->click();
    QCOMPARE(guidePage(w), 0);
    QCOMPARE(toastsWith(w, QStringLiteral("请先完成前面的设置项目")), 1);
    // The preparation again (after a language change) does not connect twice.
    w->step_pushButton_init();
    child<QPushButton>(w, QStringLiteral("pushButton_step_5"))->click();
    QCOMPARE(toastsWith(w, QStringLiteral("请先完成前面的设置项目")), 2);
}

void TstSettingWidgetGuide::finishAndClear()
{
    // fetching_open is kept in the same row as the step marks, and the later expected string after
    // clearing shows it is kept there.
    SettingWidget *w = makeWindow(QStringLiteral(
        "{fetching_open:0;step1_status:1;step2_status:1;step3_status:1;step4_status:1;}"));
    QVERIFY(w);
    // Four steps done opens the last page, where finish takes the place of next.
    QCOMPARE(guidePage(w), 4);
    QVERIFY(!child(w, QStringLiteral("pushButton_guide_finish"))->isHidden());
    QVERIFY(child(w, QStringLiteral("pushButton_guide_next"))->isHidden());
    // Shown first so that the hidden state after finishing comes from finish and not from a window
    // never shown.
    w->show();
    w->on_pushButton_guide_finish_clicked();
    QCOMPARE(SqLite::getValue(guideText(store->get()), QStringLiteral("step5_status")), QStringLiteral("1"));
    QCOMPARE(greenSteps(w), QStringLiteral("1,2,3,4,5"));
    QVERIFY(!w->isVisible());   // left as by the back button
    // The hub counts the window's closes, and finishing closes it once.
    QCOMPARE(store->hub()->settingWidgetCloses, 1);

    // All done: finish writes nothing more.
    const QString done = guideText(store->get());
    // With step 5 already 1, a second finish leaves the row byte for byte as it was.
    w->on_pushButton_guide_finish_clicked();
    QCOMPARE(guideText(store->get()), done);

    w->on_pushButton_guide_clear_clicked();
    // Clearing asks first; the one open box carries the confirmation text.
    QCOMPARE(openBoxTexts(), QStringList{QStringLiteral("确认清空设置进度？")});
    QVERIFY(answerMessageBox(false));   // cancel changes nothing
    QCOMPARE(guideText(store->get()), done);

    w->on_pushButton_guide_clear_clicked();
    QVERIFY(answerMessageBox(true));
    // On confirm every step mark is set to 0, fetching_open keeps its value, and the marks' style
    // rules are removed from the sheet altogether.
    QCOMPARE(guideText(store->get()), QStringLiteral(
        "{fetching_open:0;step1_status:0;step2_status:0;step3_status:0;step4_status:0;step5_status:0;}"));
    QCOMPARE(greenSteps(w), QString());
    QCOMPARE(child(w, QStringLiteral("widget_step"))->styleSheet(), QString());
    QCOMPARE(guidePage(w), 0);
    // With no step done, even step 2 is refused and the page stays 0.
    child<QPushButton>(w, QStringLiteral("pushButton_step_2"))->click();
    QCOMPARE(guidePage(w), 0);   // nothing is completed any more
}

void TstSettingWidgetGuide::roundingExample_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");
    // The real amount is 3.141; with 0 decimals ra, rb and rd give 3 and only rc rounds up to 4.
    QTest::newRow("0 decimals, 四舍五入") << 0 << "radioButton_guide_ra" << "3";
    QTest::newRow("0 decimals, 强舍") << 0 << "radioButton_guide_rb" << "3";
    QTest::newRow("0 decimals, 强入") << 0 << "radioButton_guide_rc" << "4";
    QTest::newRow("0 decimals, 不圆整") << 0 << "radioButton_guide_rd" << "3";
    // With 2 decimals ra, rb and rd give 3.14 and rc gives 3.15, since the dropped 0.001 is
    // rounded up.
    QTest::newRow("2 decimals, 四舍五入") << 2 << "radioButton_guide_ra" << "3.14";
    QTest::newRow("2 decimals, 强舍") << 2 << "radioButton_guide_rb" << "3.14";
    QTest::newRow("2 decimals, 强入") << 2 << "radioButton_guide_rc" << "3.15";
    QTest::newRow("2 decimals, 不圆整") << 2 << "radioButton_guide_rd" << "3.14";
    // At 1 decimal rc turns 3.141 into 3.2, so rc goes up even when the dropped part is below one
    // half.
    QTest::newRow("1 decimal, 强入") << 1 << "radioButton_guide_rc" << "3.2";
}

void TstSettingWidgetGuide::roundingExample()
{
    QFETCH(int, digits);
    QFETCH(QString, button);
    QFETCH(QString, shown);
    SettingWidget *w = makeWindow(QStringLiteral("{step1_status:1;}"));
    QVERIFY(w);
    // The worked example always starts from 3.141, which the rows' expected outputs rely on.
    QCOMPARE(child<QLineEdit>(w, QStringLiteral("lineEdit_nokey_real_amount"))->text(), QStringLiteral("3.141"));
    w->guide_refresh();   // as each showing of the guide page does
    // Step 2 is where the rounding controls are; it is reachable because step 1 is done.
    child<QPushButton>(w, QStringLiteral("pushButton_step_2"))->click();
    // The combo index is the number of decimals: index 2 means two decimals.
    child<QComboBox>(w, QStringLiteral("comboBox_guide_digit"))->setCurrentIndex(digits);
    child<QRadioButton>(w, button)->click();
    QCOMPARE(child<QLineEdit>(w, QStringLiteral("lineEdit_nokey_ouput_amount"))->text(), shown);
    // Passed on to the weighing page's twins.
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_digit"))->currentIndex(), digits);
    // The twin's name is the guide's with "guide_" removed, for example radioButton_guide_rc
    // becomes radioButton_rc.
    QVERIFY(child<QRadioButton>(w, QString(button).remove(QStringLiteral("guide_")))->isChecked());
}

void TstSettingWidgetGuide::refusedChoiceShowsStored_data()
{
    QTest::addColumn<QString>("control");   // the guide's control, changed as a person would
    QTest::addColumn<int>("choice");        // the index chosen in a list (a radio button is clicked)
    QTest::addColumn<QString>("twin");      // its twin on the weighing or system page
    QTest::addColumn<QString>("row");       // the settings row the store refuses
    QTest::addColumn<int>("step");          // the guide's step showing the control
    // The choice differs from the stored default in each row, so changing the control really
    // triggers a write; -1 marks a radio button, which is clicked instead.
    QTest::newRow("decimals") << "comboBox_guide_digit" << 0 << "comboBox_digit" << "weight_set" << 2;
    QTest::newRow("rounding") << "radioButton_guide_rc" << -1 << "radioButton_rc" << "weight_set" << 2;
    QTest::newRow("trigger") << "comboBox_trigger_mode_guide" << 1 << "comboBox_trigger_mode" << "system_set" << 1;
    QTest::newRow("scale maker") << "comboBox_guide_scale_type" << 1 << "comboBox_stype" << "system_set" << 1;
    QTest::newRow("output channel") << "comboBox_guide_output_type" << 0 << "comboBox_type" << "system_set" << 3;
    QTest::newRow("suffix") << "comboBox_guide_suffix" << 2 << "comboBox_line_feed" << "system_set" << 3;
}

// A choice made in the guide that the store refuses is told once: its twin
// goes back to the stored value, and so do the guide and its worked example.
void TstSettingWidgetGuide::refusedChoiceShowsStored()
{
    QFETCH(QString, control);
    QFETCH(int, choice);
    QFETCH(QString, twin);
    QFETCH(QString, row);
    QFETCH(int, step);
    // Maps a combo to its index and a button to 1 or 0, so both kinds of control compare the same
    // way.
    auto shown = [](QWidget *widget) {
        if (auto *list = qobject_cast<QComboBox *>(widget))
            return list->currentIndex();
        return qobject_cast<QAbstractButton *>(widget)->isChecked() ? 1 : 0;
    };
    SettingWidget *w = makeWindow(QStringLiteral("{step1_status:1;step2_status:1;}"));
    QVERIFY(w);
    w->show();
    // The guide page is shown first so that later step clicks act on a live guide.
    QVERIFY(openGuide(w));
    // Steps 1 and 2 are done, so the guide allows steps 1 to 3, which covers every row's step.
    child<QPushButton>(w, QStringLiteral("pushButton_step_%1").arg(step))->click();
    QCOMPARE(guidePage(w), step - 1);
    auto *example = child<QLineEdit>(w, QStringLiteral("lineEdit_nokey_ouput_amount"));
    QWidget *guideControl = child(w, control);
    QWidget *twinControl = child(w, twin);
    QVERIFY(guideControl && twinControl);
    const QString exampleBefore = example->text();
    QCOMPARE(exampleBefore, QStringLiteral("3.14"));   // stored defaults: 2 decimals, 四舍五入
    const int guideBefore = shown(guideControl);
    const int twinBefore = shown(twinControl);
    QCOMPARE(guideBefore, twinBefore);
    // Without a real change no write would be attempted and nothing could be refused.
    QVERIFY(choice != guideBefore);

    // Writes to the named row fail from here on, while reads still return the stored text.
    QVERIFY(refuseWrites(store->get(), QStringLiteral("db"), row));
    // Made after the refusal is set up, so it records only the toasts caused by the change below.
    ToastRecorder toasts(w);
    if (auto *list = qobject_cast<QComboBox *>(guideControl))
        list->setCurrentIndex(choice);
    else
        QTest::mouseClick(qobject_cast<QAbstractButton *>(guideControl), Qt::LeftButton);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
    // The twin and the guide show the stored value.
    QCOMPARE(shown(twinControl), twinBefore);
    QCOMPARE(shown(guideControl), guideBefore);
    // The stored rounding is ra, so in the rounding row the rc click is undone on both pages as
    // well.
    QVERIFY(child<QRadioButton>(w, QStringLiteral("radioButton_ra"))->isChecked());
    QVERIFY(child<QRadioButton>(w, QStringLiteral("radioButton_guide_ra"))->isChecked());
    QCOMPARE(example->text(), exampleBefore);
}

void TstSettingWidgetGuide::databasePanelSwitch()
{
    // fetching_open:1 opens with the database button checked and the fetch panel shown.
    SettingWidget *w = makeWindow(QStringLiteral("{fetching_open:1;}"));
    QVERIFY(w);
    auto *sql = child<QPushButton>(w, QStringLiteral("pushButton_guide_sql"));
    QVERIFY(sql->isChecked());
    QVERIFY(!child(w, QStringLiteral("widget_guide_fetch"))->isHidden());
    // Each click flips the panel and writes the new state into the guide row: first 0, then 1.
    sql->click();
    QVERIFY(child(w, QStringLiteral("widget_guide_fetch"))->isHidden());
    QCOMPARE(SqLite::getValue(guideText(store->get()), QStringLiteral("fetching_open")), QStringLiteral("0"));
    sql->click();
    QCOMPARE(SqLite::getValue(guideText(store->get()), QStringLiteral("fetching_open")), QStringLiteral("1"));
    QVERIFY(!child(w, QStringLiteral("widget_guide_fetch"))->isHidden());
}

// The store refuses the guide's row: the switch and the progress stay as
// stored, and the person is told.
void TstSettingWidgetGuide::refusedProgressIsTold()
{
    SettingWidget *w = makeWindow(QStringLiteral("{fetching_open:1;step1_status:1;}"));
    QVERIFY(w);
    w->show();
    // Only the guide row is refused, so the switch, next and clear are the three writes that fail
    // below.
    QVERIFY(refuseWrites(store->get(), QStringLiteral("db"), QStringLiteral("guide_set")));
    const QString stored = guideText(store->get());
    auto *sql = child<QPushButton>(w, QStringLiteral("pushButton_guide_sql"));
    // The refused toggle puts the button and panel back to the stored state and raises one toast.
    sql->click();
    QCOMPARE(toastsWith(w, QStringLiteral("保存失败")), 1);
    QVERIFY(sql->isChecked());
    QVERIFY(!child(w, QStringLiteral("widget_guide_fetch"))->isHidden());

    QCOMPARE(guidePage(w), 1);
    // The refused next neither moves the page nor turns step 2 green, and the toast count rises to
    // 2.
    child<QPushButton>(w, QStringLiteral("pushButton_guide_next"))->click();
    QCOMPARE(toastsWith(w, QStringLiteral("保存失败")), 2);
    QCOMPARE(guidePage(w), 1);
    QCOMPARE(greenSteps(w), QStringLiteral("1"));
    QCOMPARE(guideText(store->get()), stored);

    // Clearing the progress, refused: the progress stays.
    child<QPushButton>(w, QStringLiteral("pushButton_guide_clear"))->click();
    // The clear is confirmed, so the write is really attempted and refused, which gives the third
    // toast.
    QVERIFY(answerMessageBox(true));
    QCOMPARE(toastsWith(w, QStringLiteral("保存失败")), 3);
    QCOMPARE(greenSteps(w), QStringLiteral("1"));
    QCOMPARE(guidePage(w), 1);
    QCOMPARE(guideText(store->get()), stored);
}

void TstSettingWidgetGuide::networkTriggerStaysInGuide()
{
    // Empty progress, so the guide sits on step 1, where the trigger rule applies.
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // Refreshing may open message boxes, which are closed so later box checks start empty.
    w->guide_refresh();
    closeMessageBoxes();
    auto *trigger = child<QComboBox>(w, QStringLiteral("comboBox_trigger_mode_guide"));
    auto *outputType = child<QComboBox>(w, QStringLiteral("comboBox_guide_output_type"));
    auto *suffix = child<QComboBox>(w, QStringLiteral("comboBox_guide_suffix"));
    // Trigger 1 hides the weight frame and forces the TCP output with no line ending, written at
    // once to the system row as triggerMode 1.
    trigger->setCurrentIndex(1);
    QVERIFY(child(w, QStringLiteral("frame_guide_weight"))->isHidden());
    QCOMPARE(outputType->currentText(), QStringLiteral("TCP通信输出"));
    QCOMPARE(suffix->currentText(), QStringLiteral("无回车"));
    // Among the output items only index 2 carries a nonzero value under role Qt::UserRole - 1, the
    // role the combo's standard item model uses for item flags.
    for (int i = 0; i < outputType->count(); ++i)
        QCOMPARE(outputType->itemData(i, Qt::UserRole - 1).toInt() != 0, i == 2);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_trigger_mode"))->currentIndex(), 1);
    QCOMPARE(systemValue(store->get(), QStringLiteral("triggerMode")), QStringLiteral("1"));
    // On step 1 the guide's own output choices stay in the guide.
    auto *systemSuffix = child<QComboBox>(w, QStringLiteral("comboBox_line_feed"));
    // Changing the guide's suffix on step 1 leaves the system page's suffix where it was.
    const int systemChoice = systemSuffix->currentIndex();
    suffix->setCurrentIndex(1);
    QCOMPARE(systemSuffix->currentIndex(), systemChoice);

    // Back to trigger 0: a box asks for a manual scale connection, and the weight frame, keyboard
    // output and line ending come back.
    trigger->setCurrentIndex(0);
    QVERIFY(openBoxTexts().contains(QStringLiteral("请手动连接秤。")));
    closeMessageBoxes();
    QVERIFY(!child(w, QStringLiteral("frame_guide_weight"))->isHidden());
    QCOMPARE(outputType->currentText(), QStringLiteral("键盘输出"));
    QCOMPARE(suffix->currentText(), QStringLiteral("回车"));

    // On a later step the guide's output choice reaches the system page.
    w->on_pushButton_guide_next_clicked();
    // Two next clicks move from step 1 to step 3, where the guide's suffix is written to the
    // system row as line_feed_type.
    w->on_pushButton_guide_next_clicked();
    QCOMPARE(guidePage(w), 2);
    suffix->setCurrentIndex(2);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_line_feed"))->currentIndex(), 2);
    QCOMPARE(systemValue(store->get(), QStringLiteral("line_feed_type")), QStringLiteral("2"));
}

void TstSettingWidgetGuide::autoConnectFindsScaleOnCom3_data()
{
    QTest::addColumn<bool>("storeRefuses");   // the store refuses the found connection
    QTest::newRow("stored") << false;
    QTest::newRow("store refuses") << true;
}

// The scale found is the connection from now on when the store takes it;
// one the store refuses is told once, not as found, the weighing page and
// the guide show the stored one and the reader reads that again.
void TstSettingWidgetGuide::autoConnectFindsScaleOnCom3()
{
    QFETCH(bool, storeRefuses);
    // COM1 is blocked by a plain file, so the only port that can answer in the folder is the scale
    // linked as COM3.
    SearchPorts ports;
    QVERIFY(ports.ok);
    PortScale scale(ports.path(), QStringLiteral("COM3"));
    QVERIFY2(scale.start(), qPrintable(scale.pair.errorString()));
    // The simulator keeps sending the same weight frame, so any read during the search sees 0.750.
    scale.simulator.repeat(dingjiangFrame("0.750"));

    // The hub's reader starts on another port and baud, so whatever the search finds is a real
    // change.
    SerialThread reader(QStringLiteral("DJ"), QStringLiteral("COM7"), 4800);
    store->hub()->reader = &reader;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->show();
    child<QAbstractButton>(w, QStringLiteral("pushButton_guide"))->click();
    closeMessageBoxes();
    // Clicking the guide button puts the main stack on the guide's index, the one openGuide
    // checks.
    QCOMPARE(child<QStackedWidget>(w, QStringLiteral("stackedWidget"))->currentIndex(), 5);

    const QStringList listed{QStringLiteral("comboBox_guide_scale_type"), QStringLiteral("comboBox_guide_baud_rate"),
                             QStringLiteral("comboBox_guide_serial_port"), QStringLiteral("comboBox_stype"),
                             QStringLiteral("comboBox_brate"), QStringLiteral("comboBox_port")};
    // The six combos, guide and weighing page alike, are snapshotted to show that a refused result
    // changes none of them.
    auto shownLists = [&] {
        QStringList texts;
        for (const QString &name : listed)
            texts << child<QComboBox>(w, name)->currentText();
        return texts;
    };
    const QStringList shownBefore = shownLists();
    const QString systemBefore = store->get()
                                     ->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                                      QStringLiteral("db"))
                                     .value(0)
                                     .value(0)
                                     .toString();
    if (storeRefuses)
        QVERIFY(refuseWrites(store->get(), QStringLiteral("db"), QStringLiteral("system_set")));
    ToastRecorder toasts(w);
    // Baseline of the hub's reader rebuild counter; success must leave it as is, and refusal must
    // raise it by exactly one.
    const int readerStarts = store->hub()->scaleReaderApplies;

    w->on_pushButton_auto_scale_connect_clicked();
    QVERIFY(w->waitingBox());
    // A second click during the search keeps the one box and the one search.
    w->on_pushButton_auto_scale_connect_clicked();
    QCOMPARE(w->findChildren<Waiting *>().size(), 1);

    if (storeRefuses) {
        // On refusal the box closes, one save failure toast is shown instead of success, and both
        // the combos and the system row keep their earlier values.
        QTRY_VERIFY_WITH_TIMEOUT(!w->waitingBox(), 60000);
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存失败")});
        QCOMPARE(shownLists(), shownBefore);
        QCOMPARE(store->get()
                     ->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                     .value(0)
                     .value(0)
                     .toString(),
                 systemBefore);
        // The reader is made again on the stored connection.
        QCOMPARE(store->hub()->scaleReaderApplies, readerStarts + 1);
        // The reader thread is stopped and the thread pool drained before the hub lets go of the
        // reader, since the reader is local and goes when the function returns.
        reader.setRunRet(0);
        QVERIFY(reader.wait(10000));
        QThreadPool::globalInstance()->waitForDone();
        store->hub()->reader = nullptr;
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(toastsWith(w, QStringLiteral("自动连接秤成功")), 1, 60000);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("自动连接秤成功")});
    // Success keeps the existing reader, so the rebuild counter does not move.
    QCOMPARE(store->hub()->scaleReaderApplies, readerStarts);
    QVERIFY(!w->waitingBox());
    // The found port, baud and scale type appear in the guide and in the weighing page's twins,
    // and the weighing handlers store them in the system row.
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_guide_scale_type"))->currentIndex(), 3);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_guide_baud_rate"))->currentText(), QStringLiteral("9600"));
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_guide_serial_port"))->currentText(),
             QStringLiteral("COM3"));
    // The three choices reach their twins on the weighing page.
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_stype"))->currentIndex(), 3);
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_brate"))->currentText(), QStringLiteral("9600"));
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_port"))->currentText(), QStringLiteral("COM3"));
    // The weighing page's handlers store them.
    QCOMPARE(systemValue(store->get(), QStringLiteral("cur_scale_port")), QStringLiteral("COM3"));
    QCOMPARE(systemValue(store->get(), QStringLiteral("cur_scale_baud")), QStringLiteral("9600"));
    QCOMPARE(systemValue(store->get(), QStringLiteral("cur_scale_type")),
             child<QComboBox>(w, QStringLiteral("comboBox_stype"))->itemText(3));
    // The live weight arrives on the guide page.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, QStringLiteral("label_guide_weight"))->text(),
                              QStringLiteral("0.75"), 10000);

    reader.setRunRet(0);
    QVERIFY(reader.wait(10000));
    QThreadPool::globalInstance()->waitForDone();
    store->hub()->reader = nullptr;
}

void TstSettingWidgetGuide::autoConnectWithoutScaleCloses()
{
    // COM1 to COM9 are all plain files, so the search finds no scale anywhere.
    SearchPorts ports(9);
    QVERIFY(ports.ok);
    SerialThread reader(QStringLiteral("DJ"), QStringLiteral("COM7"), 9600);
    store->hub()->reader = &reader;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    const int type = child<QComboBox>(w, QStringLiteral("comboBox_stype"))->currentIndex();
    // A waiting box of another page is open: the search starts without a second one.
    w->showWaiting(QStringLiteral("busy"), SettingWidget::Busy::PortCheck);
    Waiting *open = w->waitingBox();
    w->on_pushButton_auto_scale_connect_clicked();
    QCOMPARE(w->waitingBox(), open);
    QCOMPARE(w->findChildren<Waiting *>().size(), 1);
    // The failure toast arrives, but the box stays because the PortCheck operation still holds it.
    QTRY_COMPARE_WITH_TIMEOUT(toastsWith(w, QStringLiteral("自动连接秤失败，请手动连接秤")), 1, 30000);
    // The other page's operation still runs: its box stays until it ends.
    QCOMPARE(w->waitingBox(), open);
    // Only ending PortCheck removes the box, after which the window is enabled and the scale type
    // is unchanged.
    w->hideWaiting(SettingWidget::Busy::PortCheck);
    QVERIFY(!w->waitingBox());
    QVERIFY(w->isEnabled());
    QCOMPARE(child<QComboBox>(w, QStringLiteral("comboBox_stype"))->currentIndex(), type);
    QThreadPool::globalInstance()->waitForDone();
    store->hub()->reader = nullptr;
}

bool TstSettingWidgetGuide::openGuide(SettingWidget *w)
{
    // Opening the guide may pop up message boxes, which are closed before the stack's index is
    // checked.
    child<QAbstractButton>(w, QStringLiteral("pushButton_guide"))->click();
    closeMessageBoxes();
    return child<QStackedWidget>(w, QStringLiteral("stackedWidget"))->currentIndex() == 5;
}

void TstSettingWidgetGuide::autoConnectAgainAfterBack()
{
    SearchPorts ports;
    QVERIFY(ports.ok);
    PortScale scale(ports.path(), QStringLiteral("COM3"));
    QVERIFY2(scale.start(), qPrintable(scale.pair.errorString()));
    scale.simulator.repeat(dingjiangFrame("0.750"));

    SerialThread reader(QStringLiteral("DJ"), QStringLiteral("COM7"), 4800);
    store->hub()->reader = &reader;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // The window is shown through showSetting, which the back button later undoes.
    w->showSetting();
    QVERIFY(openGuide(w));
    auto *search = child<QPushButton>(w, QStringLiteral("pushButton_auto_scale_connect"));
    search->click();
    QVERIFY(w->waitingBox());
    // The search dims the window with the cover under its waiting box.
    QVERIFY(coverShown(w));
    // Back while the search runs, and in again: the search's result still lands.
    child<QAbstractButton>(w, QStringLiteral("pushButton_back"))->click();
    QVERIFY(!w->isVisible());
    w->showSetting();
    QVERIFY(openGuide(w));
    search->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w->waitingBox(), 60000);
    // At least one success toast, since both the first search's result and the second click may
    // report.
    QVERIFY(toastsWith(w, QStringLiteral("自动连接秤成功")) >= 1);
    // The cover goes with the box, and the found port is stored.
    QVERIFY(!coverShown(w));
    QCOMPARE(systemValue(store->get(), QStringLiteral("cur_scale_port")), QStringLiteral("COM3"));
    // And the next search starts and ends as the first.
    search->click();
    QVERIFY(w->waitingBox());
    QTRY_VERIFY_WITH_TIMEOUT(!w->waitingBox(), 60000);

    reader.setRunRet(0);
    QVERIFY(reader.wait(10000));
    QThreadPool::globalInstance()->waitForDone();
    store->hub()->reader = nullptr;
}

void TstSettingWidgetGuide::autoConnectTimesOut()
{
    SearchPorts ports;
    QVERIFY(ports.ok);
    // A port that opens and never answers keeps the search busy for minutes.
    PortScale silent(ports.path(), QStringLiteral("COM4"));
    QVERIFY2(silent.start(), qPrintable(silent.pair.errorString()));

    SerialThread reader(QStringLiteral("DJ"), QStringLiteral("COM4"), 9600);
    store->hub()->reader = &reader;
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    // Shortens the search limit so the timeout is reached within the 10 s wait below.
    w->setScaleSearchTimeout(300);
    w->show();
    QVERIFY(openGuide(w));
    child<QPushButton>(w, QStringLiteral("pushButton_auto_scale_connect"))->click();
    QVERIFY(w->waitingBox());
    QTRY_COMPARE_WITH_TIMEOUT(toastsWith(w, QStringLiteral("自动连接秤失败，请手动连接秤")), 1, 10000);
    QVERIFY(!w->waitingBox());
    // The search itself was called off.
    QTRY_VERIFY_WITH_TIMEOUT(!reader.isAutoConnecting(), 10000);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));

    store->hub()->reader = nullptr;
}

void TstSettingWidgetGuide::connectionTestDuringSearch()
{
    SearchPorts ports;
    QVERIFY(ports.ok);
    // The search runs on a port that never answers; the scale of the stored
    // settings is on a port the search does not try.
    PortScale silent(ports.path(), QStringLiteral("COM4"));
    PortScale scale(ports.path(), QStringLiteral("SCALE"));
    QVERIFY2(silent.start(), qPrintable(silent.pair.errorString()));
    QVERIFY2(scale.start(), qPrintable(scale.pair.errorString()));
    scale.simulator.repeat(dingjiangFrame("1.250"));

    StubHub *hub = store->hub();
    // Held in a unique_ptr so the hook can replace the reader while the test runs.
    std::unique_ptr<SerialThread> reader =
        std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("COM4"), 9600);
    hub->reader = reader.get();
    // The hub's rebuild of the reader: the old one stops and goes.
    hub->onApplyScaleReader = [&reader, hub] {
        reader->setRunRet(0);
        reader->wait();
        reader = std::make_unique<SerialThread>(QStringLiteral("DJ"), QStringLiteral("SCALE"), 9600);
        hub->reader = reader.get();
        reader->start();
    };
    SettingWidget *w = makeWindow();
    QVERIFY(w);
    w->show();
    QVERIFY(openGuide(w));
    child<QPushButton>(w, QStringLiteral("pushButton_auto_scale_connect"))->click();
    QVERIFY(w->waitingBox());
    // The connection test during the search makes the hub rebuild the reader exactly once.
    child<QPushButton>(w, QStringLiteral("pushButton_scale_connect_test"))->click();
    QCOMPARE(hub->scaleReaderApplies, 1);
    // The search ended with the reader it ran on, and the test went on with the new one.
    QTRY_COMPARE_WITH_TIMEOUT(toastsWith(w, QStringLiteral("自动连接秤失败，请手动连接秤")), 1, 10000);
    QVERIFY(!w->waitingBox());
    QTRY_VERIFY_WITH_TIMEOUT(toastsWith(w, QStringLiteral("秤连接成功")) == 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(w, QStringLiteral("label_guide_weight"))->text(),
                              QStringLiteral("1.25"), 10000);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));

    // A new search runs on the new reader and finds the scale of the stored settings.
    child<QPushButton>(w, QStringLiteral("pushButton_auto_scale_connect"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(toastsWith(w, QStringLiteral("自动连接秤成功")), 1, 30000);
    QVERIFY(!w->waitingBox());

    // The window is deleted while the hub still points at a live reader; then the hook, which
    // captures the local reader by reference, is cleared before that reader is destroyed.
    delete window.data();
    hub->onApplyScaleReader = nullptr;
    hub->reader = nullptr;
    reader.reset();
}

void TstSettingWidgetGuide::cameraSearchTellsWhyItFailed_data()
{
    QTest::addColumn<bool>("client");
    QTest::newRow("no service client") << false;
    QTest::newRow("service not running") << true;
}

// 搜索 on step 4 that gets no camera list says so, and why.
void TstSettingWidgetGuide::cameraSearchTellsWhyItFailed()
{
    QFETCH(bool, client);
    YaloHttpThread service;
    // The service points at a loopback port with nothing listening, so even a hooked client gets
    // no camera list.
    service.setServiceAddress(QStringLiteral("127.0.0.1"), LoopbackHttpServer::closedPort());
    store->hub()->client = client ? &service : nullptr;
    // The guard runs on any exit, including a failed QVERIFY, and because it is declared after
    // service it unhooks the hub before service is destroyed.
    const auto unhook = qScopeGuard([this] { store->hub()->client = nullptr; });
    SettingWidget *w = makeWindow(QStringLiteral("{step1_status:1;step2_status:1;step3_status:1;}"));
    QVERIFY(w);
    QVERIFY(openGuide(w));
    // Three steps done opens page 3, step 4, where the camera search button is.
    QCOMPARE(guidePage(w), 3);
    ToastRecorder toasts(w);
    child<QPushButton>(w, QStringLiteral("pushButton_guide_camera_search"))->click();
    // Both rows, no client and a client that cannot connect, expect the same failure toast.
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("摄像头搜索失败：识别服务未连接")), 20000);
}

void TstSettingWidgetGuide::screenshot()
{
    SettingWidget *w = makeWindow(QStringLiteral("{step1_status:1;}"));
    QVERIFY(w);
    // A fixed size keeps the saved images comparable from run to run.
    w->setFixedSize(1280, 1024);
    w->show();
    // With step 1 done the guide opens on step 2, so the first image shows step 2 and the second
    // shows step 1.
    child<QAbstractButton>(w, QStringLiteral("pushButton_guide"))->click();
    closeMessageBoxes();
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_guide_step2")).isEmpty());
    child<QPushButton>(w, QStringLiteral("pushButton_step_1"))->click();
    closeMessageBoxes();
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_guide_step1")).isEmpty());
}

// Creates the application object that the widgets need and runs each private slot, with init and
// cleanup around every test and once for each data row.
QTEST_MAIN(TstSettingWidgetGuide)
#include "tst_settingwidgetguide.moc"
