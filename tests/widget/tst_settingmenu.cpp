/*
 * Tests the settings panel menu against a temporary store, with a recording volume backend
 * installed as the system volume. Each test gets a fresh TempStore and PanelHub from init, and
 * cleanup uninstalls the backend and resets g_speechMode so that one row's mode cannot leak into
 * the next. The speech rows click the switch and check, after every click, the stored weight_set
 * speech value, the global mode, the switch state and whether the failure toast appeared. The
 * other tests cover the volume slider, a backend without output, the focus row and a screenshot.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "fontsetup.h"
#include "mastervolume.h"
#include "panelhub.h"
#include "refusedwrites.h"
#include "reminderlabel.h"
#include "screenshot.h"
#include "settingmenu.h"
#include "settingslider.h"
#include "sqlite.h"
#include "tempstore.h"
#include "voicebroadcast.h"

// A volume backend that remembers what it was told.
class FakeVolume : public MasterVolume
{
public:
    int level() override { return current; }
    // Records every requested percent in sets, so tests can tell how many writes reached the
    // backend and when; it reports success for each one.
    bool setLevel(int percent) override
    {
        sets << percent;
        current = percent;
        return true;
    }
    // Muting is reported as failed and changes nothing.
    bool setMuted(bool) override { return false; }

    // 40 is the level the volume test expects the slider to show at opening.
    int current = 40;
    QList<int> sets;
};

// The panel menu: the speech switch stored as `weight_set` `speech`, the
// volume row, the focus row.
class TstSettingMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void speechSwitch_data();
    void speechSwitch();
    void volume();
    void noAudioOutput();
    void focusRow_data();
    void focusRow();
    void screenshot();

private:
    QString storedSpeech() const;

    std::unique_ptr<TempStore> store;
    std::unique_ptr<PanelHub> hub;
    FakeVolume volumeBackend;
};

void TstSettingMenu::init()
{
    store = std::make_unique<TempStore>();
    hub = std::make_unique<PanelHub>(store->get());
    // The member outlives single tests, so assigning a fresh FakeVolume clears sets and puts
    // current back to 40 before each one.
    volumeBackend = FakeVolume();
    MasterVolume::setSystem(&volumeBackend);
}

void TstSettingMenu::cleanup()
{
    MasterVolume::setSystem(nullptr);
    g_speechMode = 0;
    hub.reset();
    store.reset();
}

QString TstSettingMenu::storedSpeech() const
{
    // Reads the speech key of the weight_set row from the db table; value(0) gives an empty string
    // if nothing matches.
    return store->get()
        ->selectKeyValues({QStringLiteral("speech")}, QStringLiteral("v"), QStringLiteral("k = 'weight_set'"),
                          QStringLiteral("db"))
        .value(0);
}

void TstSettingMenu::speechSwitch_data()
{
    // Each row gives the global mode at opening and the stored value after each click in turn: a
    // nonzero mode comes back on the second click (3 gives "0", then "3"), while 0 switches on as
    // 1.
    QTest::addColumn<int>("modeAtOpen");
    QTest::addColumn<QStringList>("storedAfterClicks");
    QTest::addColumn<bool>("refused");   // the store refuses the switch
    QTest::newRow("mode 3: off, then back to 3") << 3 << QStringList{"0", "3"} << false;
    QTest::newRow("mode 0: on means 1") << 0 << QStringList{"1", "0"} << false;
    QTest::newRow("mode 6 kept") << 6 << QStringList{"0", "6"} << false;
    QTest::newRow("refused: stays on") << 3 << QStringList{"3", "3"} << true;
    QTest::newRow("refused: stays off") << 0 << QStringList{"0"} << true;
}

void TstSettingMenu::speechSwitch()
{
    QFETCH(int, modeAtOpen);
    QFETCH(QStringList, storedAfterClicks);
    QFETCH(bool, refused);
    g_speechMode = modeAtOpen;
    if (refused) {
        // The opening mode is stored first, so that when the store refuses writes to weight_set,
        // the stored value still matches the mode the switch shows.
        QVERIFY(store->get()->setKeyValue(QStringLiteral("k = 'weight_set'"), QStringLiteral("speech"),
                                          QString::number(modeAtOpen)));
        QVERIFY(refuseWrites(store->get(), "db", "weight_set"));
    }
    SettingMenu menu(nullptr, false);
    menu.show();
    auto *toggle = menu.findChild<QPushButton *>(QStringLiteral("pushButton_tts"));
    QCOMPARE(toggle->isChecked(), modeAtOpen != 0);
    for (const QString &expected : storedAfterClicks) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(storedSpeech(), expected);
        QCOMPARE(g_speechMode, expected.toInt());
        QCOMPARE(toggle->isChecked(), expected != QStringLiteral("0"));
        const auto toasts = menu.findChildren<ReminderLabel *>();
        // The last toast carries the failure text exactly when writes are refused, and not
        // otherwise.
        QCOMPARE(!toasts.isEmpty() && toasts.last()->text() == QStringLiteral("保存失败"), refused);
    }
}

void TstSettingMenu::volume()
{
    volumeBackend.current = 40;
    SettingMenu menu(nullptr, false);
    auto *slider = menu.findChild<SettingSlider *>();
    QVERIFY(slider);
    QVERIFY(menu.findChild<QWidget *>(QStringLiteral("widget_volume"))->isEnabled());
    menu.resize(328, 254);
    menu.show();
    QCOMPARE(slider->value(), 40);
    // The level changes when the clerk lets go, not while dragging.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    QCOMPARE(volumeBackend.sets, QList<int>());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    QCOMPARE(volumeBackend.sets.size(), 1);
    QVERIFY(qAbs(volumeBackend.sets.first() - 75) <= 2);
    // Each opening shows the level the system has now.
    menu.hide();
    volumeBackend.current = 12;
    menu.show();
    QCOMPARE(slider->value(), 12);
}

void TstSettingMenu::noAudioOutput()
{
    NullMasterVolume none;
    MasterVolume::setSystem(&none);
    SettingMenu menu(nullptr, false);
    QVERIFY(!menu.findChild<QWidget *>(QStringLiteral("widget_volume"))->isEnabled());
    menu.show();
    QCOMPARE(menu.findChild<SettingSlider *>()->value(), 0);
}

void TstSettingMenu::focusRow_data()
{
    QTest::addColumn<bool>("hidePoint");
    QTest::newRow("side panel") << false;
    QTest::newRow("scale front end") << true;
}

void TstSettingMenu::focusRow()
{
    QFETCH(bool, hidePoint);
    // hidePoint hides the widget_point row; the position button is clicked only when the row
    // shows, and hiding emits hideSig once in both rows.
    SettingMenu menu(nullptr, hidePoint);
    QSignalSpy point(&menu, &SettingMenu::pointEventSig);
    QSignalSpy hidden(&menu, &SettingMenu::hideSig);
    menu.show();
    QCOMPARE(menu.findChild<QWidget *>(QStringLiteral("widget_point"))->isVisible(), !hidePoint);
    if (!hidePoint) {
        QTest::mouseClick(menu.findChild<QPushButton *>(QStringLiteral("pushButton_position")), Qt::LeftButton);
        QCOMPARE(point.count(), 1);
    }
    menu.hide();
    QCOMPARE(hidden.count(), 1);
}

void TstSettingMenu::screenshot()
{
    // The style table gives the menu its stylesheet, which is checked for one colour before the
    // picture is saved.
    hub->useStyleTable();
    g_speechMode = 2;
    volumeBackend.current = 65;
    SettingMenu menu(nullptr, false);
    menu.resize(328, 254);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QVERIFY(menu.styleSheet().contains(QStringLiteral("#017F5E")));
    QVERIFY(!saveScreenshot(&menu, QStringLiteral("setting_menu")).isEmpty());
}

QTEST_MAIN(TstSettingMenu)
#include "tst_settingmenu.moc"
